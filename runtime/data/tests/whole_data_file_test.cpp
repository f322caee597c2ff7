// Data files made whole before they get their name, and files left half made completed in place:
// what each finds in the folder, and what the file holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

class WholeDataFile : public ::testing::Test {
protected:
    void SetUp() override { setDataWorkFolder(folder.path().string()); }
    void TearDown() override
    {
        setDataFileStepProbe({});
        setDataWorkFolder({});
    }
    // The version table's first record, and a table of records besides.
    std::vector<RecordInFile> version(const char* text) const
    {
        Record r(versia);
        r.clear();
        r.setInteger(0, 1);
        r.setText(1, text);
        return {{"VERSION", r}};
    }
    std::vector<TableInFile> tables() const { return {{&versia, "VERSION"}, {&people, {}}}; }
    // The names of the records of the version table, in file order; nothing when it cannot be read.
    std::vector<std::string> versions()
    {
        DataSession s;
        TableCopy t(versia, s);
        std::vector<std::string> out;
        if (t.openExisting(file, "VERSION", OpenMode::ReadOnly) != 0)
            return {"(no table)"};
        t.setStart();
        while (t.next() == 0)
            out.emplace_back(clip(t.record().text(1)));
        return out;
    }
    std::optional<std::int64_t> peopleRecords()
    {
        DataSession s;
        TableCopy t(people, s);
        if (t.openExisting(file) != 0)
            return std::nullopt;
        return testing::records(t);
    }

    testing::TempFolder folder;
    std::string file = folder.file("LPU_MT.TPS");
    TableDescription versia = testing::peopleTable("VERSION");
    TableDescription people = testing::peopleTable();
};

TEST_F(WholeDataFile, ANewFileHoldsItsTablesAndRecordsAndTheFirstOneMadeStays)
{
    std::vector<std::string> steps;
    setDataFileStepProbe([&](std::string_view step, const std::string& path) {
        EXPECT_EQ(path, file);
        // Until it is named, nothing is at its place.
        EXPECT_EQ(std::filesystem::exists(file), step == "named") << step;
        steps.emplace_back(step);
    });
    ASSERT_EQ(makeWholeDataFile(file, tables(), version("1.91")), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"built", "written", "named"}));
    setDataFileStepProbe({});
    EXPECT_EQ(checkDataFile(file), 0);
    EXPECT_EQ(versions(), std::vector<std::string>{"1.91"});
    EXPECT_EQ(peopleRecords(), 0);
    // Another station's file made meanwhile is the one used: the second one is dropped whole.
    ASSERT_EQ(makeWholeDataFile(file, tables(), version("2.00")), 0);
    EXPECT_EQ(versions(), std::vector<std::string>{"1.91"});
    // A folder that is not there: the error, and nothing made.
    DataError err;
    EXPECT_NE(makeWholeDataFile(folder.file("none/LPU_MT.TPS"), tables(), version("1.91"), &err), 0);
    EXPECT_NE(err.code, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("none")));
}

struct Left {
    const char* name;
    std::function<void(const std::string& file, const TableDescription& versia,
                       const TableDescription& people)>
        make;
    int error;                             // of completeDataFile
    std::vector<std::string> versionsThen; // what the version table holds afterwards
    std::optional<std::int64_t> peopleThen;
};

class CompleteDataFile : public WholeDataFile, public ::testing::WithParamInterface<Left> {};

TEST_P(CompleteDataFile, CompletesOnlyAFileWithoutAnyRecord)
{
    GetParam().make(file, versia, people);
    EXPECT_EQ(completeDataFile(file, tables(), version("1.91")), GetParam().error);
    EXPECT_EQ(versions(), GetParam().versionsThen);
    EXPECT_EQ(peopleRecords(), GetParam().peopleThen);
}

void addPerson(const std::string& file, const TableDescription& people)
{
    DataSession s;
    TableCopy t(people, s);
    ASSERT_EQ(t.open(file), 0);
    t.record().clear();
    t.record().setInteger(0, 7);
    ASSERT_EQ(t.add(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompleteDataFile,
    ::testing::Values(
        Left{"MarkOnly",
             [](const std::string& file, const TableDescription&, const TableDescription&) {
                 DataSession s;
                 ASSERT_EQ(createTables(s, file, {}), 0);
             },
             0,
             {"1.91"},
             0},
        Left{"EmptyTables",
             [](const std::string& file, const TableDescription& versia, const TableDescription& people) {
                 DataSession s;
                 ASSERT_EQ(createTables(s, file, {{&versia, "VERSION"}, {&people, {}}}), 0);
             },
             0,
             {"1.91"},
             0},
        Left{"ARecordWithoutVersionTable",
             [](const std::string& file, const TableDescription&, const TableDescription& people) {
                 addPerson(file, people);
             },
             0,
             {"(no table)"},
             1},
        Left{"ARecordAndAnEmptyVersionTable",
             [](const std::string& file, const TableDescription& versia, const TableDescription& people) {
                 DataSession s;
                 ASSERT_EQ(createTables(s, file, {{&versia, "VERSION"}}), 0);
                 addPerson(file, people);
             },
             0,
             {},
             1},
        Left{"NotADataFile",
             [](const std::string& file, const TableDescription&, const TableDescription&) {
                 testing::writeBytes(file, "not a data file of this system, but text");
             },
             DataErr::BadDataFile,
             {"(no table)"},
             std::nullopt},
        Left{"NoFile",
             [](const std::string&, const TableDescription&, const TableDescription&) {},
             DataErr::FileNotFound,
             {"(no table)"},
             std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Two stations completing the same file at once: one completes it, the other finds its record and
// leaves it; the version is there once.
TEST_F(WholeDataFile, TwoStationsCompletingAtOnceWriteTheVersionOnce)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(file);
        {
            DataSession s;
            ASSERT_EQ(createTables(s, file, {{&versia, "VERSION"}}), 0);
        }
        for (int status : testing::twoStationsAtOnce(
                 [&](int) { return completeDataFile(file, tables(), version("1.91")); }))
            EXPECT_EQ(status, 0);
        EXPECT_EQ(versions(), std::vector<std::string>{"1.91"});
    }
}

} // namespace
} // namespace rt
