// A data folder of the test's own for the dictionary shape's tests, with the checked steps and the
// level "CENTER".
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
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shapetest {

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

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yarven-shape-XXXXXX").string();
        folder_ = std::string(mkdtemp(pattern.data())) + "/";
        data::MainProgramEnd();
        data::clearTableFileNames();
        rt::setDataWorkFolder(folder_);
        data::SETPATH(folder_, "BASE");
        data::SETPATH(folder_, "DICT");
        lib::installCheckedOpen();
        data::setCheckedSteps(&lib::CheckedPut, &lib::CheckedDelete);
        glo::process().LEVEL = "CENTER";
        glo::currentGroup() = {};
        glo::currentGroup().DICT = "1";
    }
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        glo::currentGroup() = {};
        data::setCheckedSteps(nullptr, nullptr);
        data::setCheckedOpen(nullptr);
        data::MainProgramEnd();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    static void onThread(std::function<void()> body)
    {
        lib::WindowDriver driver;
        driver.start(std::move(body));
    }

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

    // The stored records in the key's order, each "v1|v2|..." of the fields asked for.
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

    std::string folder_;
};

} // namespace shapetest
