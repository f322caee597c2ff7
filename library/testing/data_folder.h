// A data folder of the test's own for window tests over application tables: the program installed
// on a fresh temporary folder (installed_program.h) with the application tables' files there, the
// level "CENTER" and a current group with the dictionaries' right. Tests that need more rights set
// them after setUp(); a test of an upper layer hands its installation parts to setUp().
//
// A test that includes it links yarven_testing_installation and the window test driver.
#pragma once

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testdata {

// Field values of a record: {"S5:KOD", "1"}, ...
using Values = std::vector<std::pair<std::string, std::string>>;

inline rt::TableCopy& table(const std::string& label)
{
    return data::threadTable(data::tableNumber(label));
}

inline std::string fieldText(rt::TableCopy& t, const std::string& field)
{
    std::string v;
    t.record().text(field, v);
    return std::string(rt::clip(v));
}

class DataFolder : protected InstalledProgram {
public:
    void setUp(std::vector<lib::InstallationPart> parts = {})
    {
        install("data", std::move(parts));
        data::SETPATH(folder, "BASE");
        data::SETPATH(folder, "DICT");
        glo::process().LEVEL = "CENTER";
        glo::currentGroup().DICT = "1";
    }
    void tearDown()
    {
        uninstall();
        glo::process().LEVEL.clear();
        glo::currentGroup() = {};
    }

    // Runs body on a program thread of its own to its end. A body that waits on a worker (a server
    // call) leaves the scheduler idle before it ends: the driver's end would cancel it there.
    static void onThread(std::function<void()> body)
    {
        auto ended = std::make_shared<bool>(false);
        lib::WindowDriver driver;
        driver.start([ended, body = std::move(body)] {
            struct MarkEnded {
                std::shared_ptr<bool> ended;
                ~MarkEnded() { *ended = true; }
            } mark{ended};
            body();
        });
        EXPECT_TRUE(driver.runUntil([&ended] { return *ended; }, 60000)) << "the program thread did not end";
    }

    // Adds the records (each a list of field values) to the table.
    static void seed(const std::string& label, const std::vector<Values>& records)
    {
        onThread([label, records] { seedHere(label, records); });
    }
    // The same, written on the calling program thread (one of a driver whose windows are still open).
    static void seedHere(const std::string& label, const std::vector<Values>& records)
    {
        data::TableDirectory("", label, 1, 0);
        rt::TableCopy& t = table(label);
        for (const Values& values : records) {
            t.record().clear();
            for (const auto& [field, value] : values)
                ASSERT_TRUE(t.record().setText(field, value)) << field;
            ASSERT_EQ(t.add(), 0) << label;
        }
        data::TableDirectory("", label, 0, 0);
    }

    // The stored records in the key's order, each as "v1|v2|..." of the fields asked for.
    static std::vector<std::string> stored(const std::string& label, const std::string& key,
                                           const std::vector<std::string>& fields)
    {
        auto out = std::make_shared<std::vector<std::string>>();
        onThread([=] { *out = storedHere(label, key, fields); });
        return *out;
    }
    // The same, read on the calling program thread (one of a driver whose windows are still open).
    static std::vector<std::string> storedHere(const std::string& label, const std::string& key,
                                               const std::vector<std::string>& fields)
    {
        std::vector<std::string> out;
        data::TableDirectory("", label, 1, 0);
        rt::TableCopy& t = table(label);
        t.setStart(t.description().keyIndex(key));
        while (t.next() == 0) {
            std::string row;
            for (std::size_t i = 0; i < fields.size(); ++i)
                row += (i ? "|" : "") + fieldText(t, fields[i]);
            out.push_back(row);
        }
        data::TableDirectory("", label, 0, 0);
        return out;
    }

    using InstalledProgram::folder;
};

} // namespace testdata
