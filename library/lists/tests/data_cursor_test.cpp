/*
 * Checks how DataCursor reads a directory table of five seeded records, memory table 0 and the
 * one-record group _BEGIN_. Open takes the source with its base filter and order and returns its
 * kind, Reopen begins a reading that may narrow the filter or change the order, and Next returns 0
 * for each row until NoRecord. FPOS and VPOS of a row let ResetTo or Reget come back to it later.
 * The bodies run inside withBindings, which binds the table's fields and installs the handle
 * resolver and memory buffer that the cursor relies on.
 */
#include "library/lists/data_cursor.h"

#include "data/directory/record_binding.h"
#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/testing/data_folder.h"
#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

// The formula engine's handle resolution as the cursor meets it: the memory table _MEMORY_ and
// the group _BEGIN_ are handles, any other name goes to the table directory.
void resolveStandIn(std::string_view given)
{
    data::CurrentTable& c = data::currentTable();
    // The record is shared, so it is cleared first; otherwise a label or kind from an earlier
    // lookup could pass for this one.
    c = {};
    const std::string name(rt::clip(given));
    if (name == "_MEMORY_" || name == "_BEGIN_") {
        c.LABEL1 = name;
        // The prefix is what filters and orders put before a field number, as in M_1 for the first
        // text of a memory row.
        c.PRE1 = name == "_MEMORY_" ? "M_" : "B_";
        c.VID1 = name == "_MEMORY_" ? 2 : 3;
        return;
    }
    data::TableDirectory("HAND", name);
}

// One buffer serves whatever table number is asked for. The cursor puts the current row here,
// where both the Filtr procedure and the tests read it.
MemoryRow memoryBuffer;
MemoryRow* memoryBufferOf(int)
{
    return &memoryBuffer;
}

// Reads every row forward: the S6:KOD14/S6:KOD pairs (a table) or the first texts (memory).
std::vector<std::string> readAll(DataCursor& c, bool backwards = false)
{
    std::vector<std::string> out;
    while (c.Next(backwards) == 0) {
        if (c.TYP == 1)
            out.push_back(c.memoryRow->text[0]);
        else
            out.push_back(std::to_string(c.REC->integer(0)) + "/" + std::to_string(c.REC->integer(1)));
        // Keeps a cursor that never reports its end from hanging the test; five rows are the most
        // expected here.
        if (out.size() > 100)
            break;
    }
    return out;
}

class DataCursorTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        std::vector<testdata::Values> records;
        // 7/3 is seeded last on purpose: file order then differs from the order by KOD14 and KOD,
        // and a test can tell which one was followed.
        for (auto [kod14, kod] : {std::pair{7, 1}, {7, 2}, {8, 1}, {8, 2}, {7, 3}})
            records.push_back({{"S6:KOD14", std::to_string(kod14)}, {"S6:KOD", std::to_string(kod)}});
        seed("S6NSKAT", records);
    }
    void TearDown() override { tearDown(); }

    // Runs body on a program thread with the table's fields and the stand-ins bound.
    static void withBindings(std::function<void()> body)
    {
        onThread([body] {
            rt::Bindings& scope = rt::currentBindings();
            // A memory-table filter over the first text: "M_1<>'x'" keeps the rows that are not x.
            scope.bindProcedure("Filtr", 1, [](std::span<const std::string> p) -> std::string {
                if (p[0] == "M_1<>'x'")
                    return memoryBuffer.text[0] != "x" ? "1" : "";
                // Other filters are real expressions over the bound S6: fields, tested against the
                // record now in the buffer.
                return rt::Expression::compile(p[0]).test(rt::currentBindings()) ? "1" : "";
            });
            auto binding = data::makeRecordBinding(testdata::table("S6NSKAT").record());
            data::bindRecordFields(*binding, "S6:");
            setMemoryBuffer(&memoryBufferOf);
            setHandleResolver(&resolveStandIn);
            // A failed ASSERT inside body leaves only body, so the resolver, buffer and field
            // bindings below are still taken down.
            body();
            setHandleResolver(nullptr);
            setMemoryBuffer(nullptr);
            data::unbindRecordFields(*binding);
        });
    }
};

struct FilterCase {
    const char* name;
    const char* base;
    const char* given;
    const char* order;
    std::vector<std::string> rows;
};

TEST_F(DataCursorTest, FiltersJoinSoThatTheGivenOneOnlyNarrows)
{
    const FilterCase cases[] = {
        {"blank filters read every row", "", " ", "", {"7/1", "7/2", "8/1", "8/2", "7/3"}},
        {"a placeholder counts as blank", "<LookUpFilter>", "", "", {"7/1", "7/2", "8/1", "8/2", "7/3"}},
        {"the base filter alone", "S6:KOD14=8", "", "", {"8/1", "8/2"}},
        {"(A or B) and C", "S6:KOD=1 or S6:KOD=2", "S6:KOD14=7", "", {"7/1", "7/2"}},
        {"in a given order", "", "S6:KOD14=7", "-S6:KOD", {"7/3", "7/2", "7/1"}},
        {"the file order", "", "", "", {"7/1", "7/2", "8/1", "8/2", "7/3"}},
    };
    for (const FilterCase& k : cases) {
        withBindings([&] {
            DataCursor c;
            // The base filter goes to Open and the narrowing one to Reopen; the name in small
            // letters must find the table too.
            ASSERT_EQ(c.Open("s6nskat", "", k.base, ""), 2) << k.name;
            EXPECT_EQ(c.Reopen(k.given, k.order), 0) << k.name << ": " << ERR();
            EXPECT_EQ(readAll(c), k.rows) << k.name;
            c.Close();
        });
    }
    withBindings([] {
        DataCursor c;
        c.Open("S6NSKAT", "", "S6:KOD=1 or S6:KOD=2", "");
        c.Reopen("S6:KOD14=7", "");
        // The brackets matter because "and" normally binds tighter than "or": without them 8/1
        // would pass through S6:KOD=1 alone.
        EXPECT_EQ(c.FLTR, "(S6:KOD=1 or S6:KOD=2) and (S6:KOD14=7)");
    });
}

TEST_F(DataCursorTest, FewerRecordsThanCountsTheWholeTableAndLeavesReadingToReopen)
{
    withBindings([] {
        DataCursor c;
        ASSERT_EQ(c.Open("S6NSKAT", "", "S6:KOD14=8", ""), 2);
        ASSERT_EQ(c.Reopen("", ""), 0);
        // One record is read first so that the count is taken in the middle of a reading.
        EXPECT_EQ(c.Next(false), 0);
        // The base filter does not count: the table holds five records.
        EXPECT_TRUE(c.fewerRecordsThan(6));
        // The limit itself is not enough: five records are fewer than 6 but not fewer than 5.
        EXPECT_FALSE(c.fewerRecordsThan(5));
        EXPECT_FALSE(c.fewerRecordsThan(2));
        ASSERT_EQ(c.Reopen("", ""), 0);
        EXPECT_EQ(readAll(c), (std::vector<std::string>{"8/1", "8/2"}));
        c.Close();
        memoryTable(0).clear();
        memoryTable(0).append(MemoryRow{});
        ASSERT_EQ(c.Open("_MEMORY_", "", "", ""), 1);
        EXPECT_TRUE(c.fewerRecordsThan(2));
        EXPECT_FALSE(c.fewerRecordsThan(1));
        c.Close();
        memoryTable(0).clear();
    });
}

TEST_F(DataCursorTest, KindsOfSources)
{
    withBindings([] {
        DataCursor c;
        EXPECT_EQ(c.Open("S6NSKAT", "select * from S6NSKAT", "", ""), 2);
        // A select given along with a table from the directory is not kept; the source still
        // counts as a table.
        EXPECT_TRUE(c.SSQL.empty());
        c.Close();
        EXPECT_EQ(c.Open("_MEMORY_", "", "", ""), 1);
        c.Close();
        EXPECT_EQ(c.Open("_BEGIN_", "", "", ""), 0);
        EXPECT_EQ(c.Reopen("", ""), 0);
        // The group yields exactly one record, and the next call reports the end.
        EXPECT_EQ(c.Next(false), 0);
        EXPECT_EQ(c.Next(false), DataCursor::NoRecord);
        c.Close();
        // Cleared so that the text checked below can only come from the Open that fails.
        setERR("");
        EXPECT_EQ(c.Open("NoSuch", "", "", ""), -1);
        EXPECT_EQ(ERR(), "Er-NoSuch");
        // After a failed Open the cursor can still be asked for a row and simply reports that
        // there is none.
        EXPECT_EQ(c.Next(false), DataCursor::NoRecord);
    });
}

TEST_F(DataCursorTest, AMemoryTableReadBackwardsFromItsLastPassingRow)
{
    withBindings([] {
        MemoryTable& q = memoryTable(0);
        q.clear();
        for (const char* t : {"c", "a", "b", "x"}) {
            MemoryRow r;
            r.text[0] = t;
            q.append(r);
        }
        DataCursor c;
        ASSERT_EQ(c.Open("_MEMORY_", "", "M_1<>'x'", ""), 1);
        ASSERT_EQ(c.Reopen("", ""), 0);
        // Backwards reading starts at the end, where the filter drops x, so b comes first.
        EXPECT_EQ(readAll(c, true), (std::vector<std::string>{"b", "a", "c"}));
        ASSERT_EQ(c.Reopen("", "+M_1"), 0);
        EXPECT_EQ(readAll(c), (std::vector<std::string>{"a", "b", "c"}));
        // Coming back to a kept row in either direction.
        ASSERT_EQ(c.Reopen("", ""), 0);
        ASSERT_EQ(c.Next(false), 0);
        ASSERT_EQ(c.Next(false), 0);
        // The blank order leaves the rows as +M_1 arranged them, a, b, c, so the second one read
        // is b.
        const std::string kept = c.FPOS;
        ASSERT_EQ(c.Next(false), 0);
        for (bool backwards : {false, true}) {
            c.ResetTo(kept, "", backwards);
            ASSERT_EQ(c.Next(backwards), 0);
            EXPECT_EQ(memoryBuffer.text[0], "b");
        }
        c.Reget("1", "");
        EXPECT_EQ(memoryBuffer.text[0], "a");
        // The table has four rows, so 9 points past its end and the buffer is emptied instead of
        // keeping the last row.
        c.Reget("9", "");
        EXPECT_EQ(memoryBuffer.text[0], "");
        c.Close();
        q.clear();
    });
}

TEST_F(DataCursorTest, ATableComesBackToAKeptRecord)
{
    withBindings([] {
        DataCursor c;
        ASSERT_EQ(c.Open("S6NSKAT", "", "", "-S6:KOD14,+S6:KOD"), 2);
        ASSERT_EQ(c.Reopen("", ""), 0);
        ASSERT_EQ(c.Next(false), 0);
        ASSERT_EQ(c.Next(false), 0);
        // The order given to Open applies here and reads 8/1, 8/2, 7/1, 7/2, 7/3, so the kept
        // record is 8/2.
        const std::string fpos = c.FPOS, vpos = c.VPOS;
        ASSERT_EQ(c.Next(false), 0);
        ASSERT_EQ(c.Reopen("", ""), 0);
        EXPECT_EQ(readAll(c, true), (std::vector<std::string>{"7/3", "7/2", "7/1", "8/2", "8/1"}));
        for (bool backwards : {false, true}) {
            c.ResetTo(fpos, vpos, backwards);
            // The first Next after ResetTo gives the kept record itself, not its neighbour, in
            // either direction.
            ASSERT_EQ(c.Next(backwards), 0);
            EXPECT_EQ(c.REC->integer(1), 2) << backwards;
        }
        ASSERT_EQ(c.Next(false), 0);
        c.Reget(fpos, vpos);
        EXPECT_EQ(c.REC->integer(0), 8);
        EXPECT_EQ(c.REC->integer(1), 2);
        c.Reget("", "");
        // Empty positions clear the record, so both fields would read as zero rather than as 8/2.
        EXPECT_EQ(c.REC->integer(0), 0);
        c.Close();
    });
}

TEST_F(DataCursorTest, CloseLeavesTheTableAsItWas)
{
    withBindings([] {
        rt::TableCopy& t = testdata::table("S6NSKAT");
        // Not open before: only closed again.
        {
            DataCursor c;
            ASSERT_EQ(c.Open("S6NSKAT", "", "", ""), 2);
            c.Reopen("S6:KOD14=8", "");
            // Counting the rows also proves that the cursor really moved the table before Close
            // has to restore it.
            EXPECT_EQ(readAll(c).size(), 2u);
            c.Close();
            EXPECT_FALSE(t.isOpen());
        }
        // Open and read up to 7/2 before: the buffer and the reading go on from there.
        data::TableDirectory("", "S6NSKAT", 1, 0);
        ASSERT_EQ(t.setStart(0), 0);
        ASSERT_EQ(t.next(), 0);
        ASSERT_EQ(t.next(), 0);
        {
            DataCursor c;
            ASSERT_EQ(c.Open("S6NSKAT", "", "", "-S6:KOD14"), 2);
            c.Reopen("", "");
            // Reading all five records in another order moves both the buffer and the position,
            // which Close must then put back to 7/2.
            EXPECT_EQ(readAll(c).size(), 5u);
            c.Close();
        }
        EXPECT_TRUE(t.isOpen());
        EXPECT_EQ(t.record().integer(0), 7);
        EXPECT_EQ(t.record().integer(1), 2);
        ASSERT_EQ(t.next(), 0);
        // setStart(0) follows the key and not the file: after 7/2 comes 7/3, where file order
        // would give 8/1.
        EXPECT_EQ(t.record().integer(1), 3);
        data::TableDirectory("", "S6NSKAT", 0, 0);
    });
}

} // namespace
} // namespace lib
