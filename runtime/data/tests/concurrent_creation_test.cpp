// Two stations (two processes) that open the same data folder at the same moment, while its files or
// tables do not exist yet: the one that comes second waits for the first one's creation and uses
// what it made, never an error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/whole_data_file.h"

namespace rt {
namespace {

// What one station does at its start: the tables of the file in one go, as the first start makes
// them, then a table that is made when it is first opened; and one record of its own in each.
// 0, or the error number of the first step that failed.
int stationStart(const std::string& file, int id)
{
    const auto people = testing::peopleTable();
    const auto other = testing::peopleTable("OTHER");
    const auto later = testing::peopleTable("LATER");
    DataSession s;
    if (const int e = createTables(s, file, {{&people, {}}, {&other, {}}}))
        return e;
    TableCopy a(people, s), b(other, s), c(later, s);
    for (TableCopy* t : {&a, &b, &c})
        if (const int e = t->open(file))
            return e;
    DataTransaction tr(s, {&a, &b, &c}, 5);
    if (tr.error())
        return tr.error();
    for (TableCopy* t : {&a, &b, &c}) {
        t->record().clear();
        t->record().setInteger(0, id);
        t->record().setText(1, "Станция " + std::to_string(id));
        if (const int e = t->add())
            return e;
    }
    return tr.commit();
}

// Each table a station starts with holds the records of every station that started.
void expectRecords(const std::string& file, std::int64_t records)
{
    for (const char* name : {"PEOPLE", "OTHER", "LATER"}) {
        const auto d = testing::peopleTable(name);
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.openExisting(file), 0) << name;
        EXPECT_EQ(t.count().value(), records) << name;
    }
}

struct Start {
    const char* name;
    std::function<void(const std::string& file)> before; // what the folder holds when both start
};

class ConcurrentCreation : public ::testing::TestWithParam<Start> {};

TEST_P(ConcurrentCreation, TheSecondStationWaitsAndUsesWhatTheFirstMade)
{
    // The two starts meet in a few milliseconds; enough rounds to meet inside each other's creation.
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::TempFolder folder;
        setDataWorkFolder(folder.path().string());
        const std::string file = folder.file("LPU_MT.TPS");
        GetParam().before(file);
        for (int status : testing::twoStationsAtOnce([&](int n) { return stationStart(file, n); }))
            EXPECT_EQ(status, 0) << dataErrorText(status);
        setDataWorkFolder({});
        ASSERT_EQ(checkDataFile(file), 0);
        expectRecords(file, 2);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentCreation,
                         ::testing::Values(Start{"FreshFolder", [](const std::string&) {}},
                                           Start{"FileWithoutItsTables",
                                                 [](const std::string& file) {
                                                     const auto d = testing::peopleTable("VERSIA");
                                                     DataSession s;
                                                     ASSERT_EQ(createTables(s, file, {{&d, {}}}), 0);
                                                 }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another station makes the file between a station's first look, which finds nothing, and its look by
// name: the station opens the file the other one made and keeps its records, whether it would have
// made the file itself or only opens one that exists.
TEST(ConcurrentCreation, AFileMadeByAnotherStationRightAfterTheFirstLookIsOpened)
{
    const auto people = testing::peopleTable();
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "made when missing" : "opened when there");
        testing::TempFolder folder;
        setDataWorkFolder(folder.path().string());
        const std::string file = folder.file("LPU_MT.TPS");
        int made = 0;
        setAttachSeam({[&](const std::string& path) {
            Record first(people);
            first.clear();
            first.setInteger(0, 7);
            EXPECT_EQ(makeWholeDataFile(path, {{&people, {}}}, {{"PEOPLE", first}}), 0);
            ++made;
        }});
        {
            DataSession s;
            TableCopy t(people, s);
            EXPECT_EQ(create ? t.open(file) : t.openExisting(file), 0);
            EXPECT_EQ(testing::records(t), 1);
        }
        setAttachSeam({});
        setDataWorkFolder({});
        EXPECT_EQ(made, 1);
    }
}

// The second station comes while the first one's creation is under way (its transaction holds the
// file): it waits, and goes on with the tables the first one made once that one commits.
TEST(ConcurrentCreation, ASecondStationDuringTheFirstOnesCreationWaitsForIt)
{
    testing::TempFolder folder;
    setDataWorkFolder(folder.path().string());
    const std::string file = folder.file("LPU_MT.TPS");
    int held[2], commit[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(commit), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        const auto versia = testing::peopleTable("VERSIA");
        const auto people = testing::peopleTable();
        const auto other = testing::peopleTable("OTHER");
        DataSession s;
        TableCopy v(versia, s);
        if (v.open(file) || s.begin({&v}, 5) || createTables(s, file, {{&people, {}}, {&other, {}}}))
            ::_exit(1);
        char x = 1;
        (void)!::write(held[1], &x, 1);
        (void)!::read(commit[0], &x, 1);
        ::_exit(s.commit());
    }
    char x = 0;
    ASSERT_EQ(::read(held[0], &x, 1), 1);
    const pid_t second = ::fork();
    if (second == 0)
        ::_exit(stationStart(file, 2));
    // The second station is at the file by now; the first one commits while it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)!::write(commit[1], &x, 1);
    for (pid_t pid : {first, second}) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << (pid == first ? "first: " : "second: ") << dataErrorText(WEXITSTATUS(status));
    }
    for (int fd : {held[0], held[1], commit[0], commit[1]})
        ::close(fd);
    setDataWorkFolder({});
    expectRecords(file, 1);
}

} // namespace
} // namespace rt
