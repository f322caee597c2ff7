// The tidying of the periods of device use in statements leaves the table exactly as the walk record
// by record does: the same rows in the same places, the same values and revisions, the same counts
// and progress steps, over periods drawn at random (devices spelt in two letter cases among them)
// and over a closing that meets another period's key, where only the walk can tell the outcome.
#include "shell/exchange/device_use_cleanup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "data/application_tables.h"
#include "data/tables/AA156.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/data/tests/data_test_support.h"

namespace shell {
namespace {

struct UsePeriod {
    std::string device;
    std::int64_t start, end, days;
    const char* marked;
    const char* reason;
};

// Every stored row of the file's AA156 in file order, its number and revision first, as texts.
std::vector<std::string> storedPeriodRows(const std::string& path)
{
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM AA156 ORDER BY rowid", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            row += std::string(t ? t : "") + "|";
        }
        out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

struct TidyOutcome {
    CleanupCounts counts;
    int steps = 0;
    std::vector<std::string> rows;
    bool inStatements = false;
};

// The periods stored in a base of their own, tidied in statements or by the walk.
TidyOutcome tidyIn(const std::string& path, const std::vector<UsePeriod>& periods, bool walk)
{
    TidyOutcome out;
    rt::DataSession session;
    rt::TableCopy reader(*data::tableByLabel("AA156"), session), writer(*data::tableByLabel("A156"), session);
    EXPECT_EQ(reader.create(path), 0);
    EXPECT_EQ(writer.open(path), 0);
    {
        rt::DataTransaction tr(session, {&reader}, 5);
        for (const UsePeriod& p : periods) {
            rt::Record& r = reader.record();
            r.clear();
            r.setText(AA156::IDMT.index, p.device);
            r.setInteger(AA156::DT.index, p.start);
            r.setInteger(AA156::DK.index, p.end);
            r.setInteger(AA156::NSM.index, p.days);
            r.setText(AA156::RNR.index, p.marked);
            r.setText(AA156::PRICHINA.index, p.reason);
            reader.add(); // a period of the same key as an earlier one is refused and left out
        }
        EXPECT_EQ(tr.commit(), 0);
    }
    if (!walk) {
        // Whether the statements take it, in a transaction rolled back.
        rt::DataTransaction tr(session, {&reader, &writer}, 5);
        rt::PeriodChanges changes;
        out.inStatements = rt::TableTransfer(reader).tidyPeriods(
                               {AA156::KMDT.index, AA156::IDMT.index, AA156::DT.index, AA156::DK.index,
                                AA156::NSM.index, AA156::RNR.index, AA156::PRICHINA.index},
                               &changes) == 0;
    }
    {
        rt::DataTransaction tr(session, {&reader, &writer}, 5);
        const auto step = [&out] { ++out.steps; };
        out.counts = walk ? walkDeviceUse(reader, writer, step) : tidyDeviceUse(reader, writer, step);
        EXPECT_EQ(tr.commit(), 0);
    }
    reader.close();
    writer.close();
    out.rows = storedPeriodRows(path);
    return out;
}

void expectSameOutcome(const TidyOutcome& statements, const TidyOutcome& walked)
{
    EXPECT_EQ(statements.counts.deleted, walked.counts.deleted);
    EXPECT_EQ(statements.counts.closed, walked.counts.closed);
    EXPECT_EQ(statements.counts.unwritten, walked.counts.unwritten);
    EXPECT_EQ(statements.counts.readError, walked.counts.readError);
    EXPECT_EQ(statements.steps, walked.steps);
    EXPECT_EQ(statements.rows, walked.rows);
}

TEST(DeviceUseCleanup, StatementsLeaveWhatTheWalkLeaves)
{
    const char* const marks[] = {"", "", "Н", "н"};
    const char* const reasons[] = {"ремонт", "поверка", ""};
    int inStatements = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        std::vector<UsePeriod> periods;
        for (int d = 0; d < 40; ++d) {
            // Some devices are spelt in two letter cases: they share one run of the key.
            const std::string device = (d % 7 == 0 && below(2) ? "м" : "М") + std::to_string(d % 30);
            for (int n = below(6); n > 0; --n) {
                const std::int64_t start = 80000 + below(30);
                periods.push_back({device, start, below(3) ? start + below(20) - 4 : 0, below(3),
                                   marks[below(4)], reasons[below(3)]});
            }
        }
        rt::testing::TempFolder folder;
        const TidyOutcome statements = tidyIn(folder.file("A.TPS"), periods, false);
        const TidyOutcome walked = tidyIn(folder.file("B.TPS"), periods, true);
        expectSameOutcome(statements, walked);
        EXPECT_GT(walked.counts.deleted, 0);
        EXPECT_GT(walked.counts.closed, 0);
        inStatements += statements.inStatements;
    }
    EXPECT_GT(inStatements, 0);
}

// The open marked period closes on its own first day with no days, which is the key of the period
// after it: the walk's write is refused, as it is when that period has gone first.
TEST(DeviceUseCleanup, AClosingThatMeetsAnotherKeyIsTheWalks)
{
    const std::vector<UsePeriod> periods = {
        {"M", 80010, 0, 0, "Н", "ремонт"}, {"M", 80010, 80010, 0, "", ""}, {"M", 80010, 80020, 0, "", ""}};
    rt::testing::TempFolder folder;
    const TidyOutcome statements = tidyIn(folder.file("A.TPS"), periods, false);
    const TidyOutcome walked = tidyIn(folder.file("B.TPS"), periods, true);
    expectSameOutcome(statements, walked);
    EXPECT_FALSE(statements.inStatements);
    EXPECT_EQ(walked.counts.unwritten, 1);
}

} // namespace
} // namespace shell
