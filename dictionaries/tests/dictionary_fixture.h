// A data folder of the test's own with the dictionary tables, the integrity routines working
// through the checked steps, the level "CENTER" and a user whose group holds every right.
#pragma once

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "library/warnings/held_error.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dicttest {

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

class DictionaryFixture {
public:
    void setUp()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yarven-dict-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        data::MainProgramEnd();
        data::clearTableFileNames();
        rt::setDataWorkFolder(folder);
        data::SETPATH(folder, "BASE");
        data::SETPATH(folder, "DICT");
        lib::installCheckedOpen();
        lib::takeHeldFileError();
        data::setCheckedSteps(&lib::CheckedPut, &lib::CheckedDelete);
        glo::process().LEVEL = "CENTER";
        glo::currentGroup() = {};
        glo::currentGroup().DICT = "1";
        glo::currentGroup().CL = "1";
        glo::currentGroup().SERT = "1";
    }
    void tearDown()
    {
        glo::process().LEVEL.clear();
        glo::currentGroup() = {};
        data::setCheckedSteps(nullptr, nullptr);
        data::setCheckedOpen(nullptr);
        data::MainProgramEnd();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Runs body on a program thread of its own to its end.
    static void onThread(std::function<void()> body)
    {
        lib::WindowDriver driver;
        driver.start(std::move(body));
    }

    // Adds the records (each a list of field values) to the table.
    static void seed(const std::string& label, const std::vector<Values>& records)
    {
        onThread([label, records] {
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = table(label);
            for (const Values& values : records) {
                t.record().clear();
                for (const auto& [field, value] : values)
                    ASSERT_TRUE(t.record().setText(field, value)) << field;
                ASSERT_EQ(t.add(), 0) << label;
            }
            data::TableDirectory("", label, 0, 0);
        });
    }

    // The stored records in the key's order, each as "v1|v2|..." of the fields asked for.
    static std::vector<std::string> stored(const std::string& label, const std::string& key,
                                           const std::vector<std::string>& fields)
    {
        auto out = std::make_shared<std::vector<std::string>>();
        onThread([=] {
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = table(label);
            t.setStart(t.description().keyIndex(key));
            while (t.next() == 0) {
                std::string row;
                for (std::size_t i = 0; i < fields.size(); ++i)
                    row += (i ? "|" : "") + fieldText(t, fields[i]);
                out->push_back(row);
            }
            data::TableDirectory("", label, 0, 0);
        });
        return *out;
    }

    std::string folder;
};

// What a procedure left behind on its thread: GLO:RESPONSE and fields of the record buffer.
struct Outcome {
    long response = -1;
    std::map<std::string, std::string> fields;
};

// Calls a procedure as a caller on its own thread does: the request and the record buffer set first.
inline std::function<void()> call(std::shared_ptr<Outcome> out, std::function<void()> procedure, long request,
                                  std::string label = {}, Values buffer = {},
                                  std::vector<std::string> read = {})
{
    return [=] {
        if (!label.empty()) {
            data::TableDirectory("", label, 1, 0);
            table(label).record().clear();
            for (const auto& [field, value] : buffer)
                table(label).record().setText(field, value);
        }
        glo::thread().REQUEST = request;
        procedure();
        out->response = glo::thread().RESPONSE;
        if (!label.empty()) {
            for (const std::string& f : read)
                out->fields[f] = fieldText(table(label), f);
            data::TableDirectory("", label, 0, 0);
        }
    };
}

} // namespace dicttest
