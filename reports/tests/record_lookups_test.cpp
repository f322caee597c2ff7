// GetVNT, GetREC and LookVNT over tables of a data folder, a library table and the memory tables,
// run as formulas on a program thread.
#include "reports/record_lookups.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "reports/tests/lookups_fixture.h"
#include "reports/vocabulary.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <optional>

namespace reports {
namespace {

class RecordLookupsTest : public testing::LookupsTest {
protected:
    void SetUp() override
    {
        LookupsTest::SetUp();
        seed("AA12", {{{"AA12:ID", "a"}, {"AA12:IDO", "o1"}}, {{"AA12:ID", "b"}, {"AA12:IDO", "o2"}}});
        std::vector<testdata::Values> records;
        for (auto [id, ido] : {std::pair{"r1", "o1"}, {"r2", "o2"}, {"r3", "o1"}, {"r4", "o1"}, {"r5", "o2"}})
            records.push_back({{"AA131:ID", id}, {"AA131:IDO", ido}, {"AA131:IDU", id}});
        seed("AA131", records);
    }
};

// The rows of a memory table, each as its first texts joined by "," (a table's text field comes
// over with its blanks).
std::string rows(int table, int texts)
{
    const lib::MemoryTable& t = lib::memoryTable(table);
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        out += i ? ";" : "";
        for (int f = 0; f < texts; ++f)
            out += (f ? "," : "") + std::string(rt::clip(t.row(i).text[f]));
    }
    return out;
}

struct Case {
    std::string formula;
    std::optional<std::string> result; // none: the value is not checked
};

TEST_F(RecordLookupsTest, TheCasesInOneRun)
{
    withFormulas([] {
        BindAllTables("1");
        testdata::table("AA12").record().setText("AA12:IDO", "o1");
        lib::JobState& job = lib::jobState();
        job.COUNT = 7;
        job.ABSPOS = 9;
        job.TST = 1;
        formulaState().B[0] = "0";
        const Case cases[] = {
            // Counting the records that match the current AA12 record; COUNT is given back.
            {"GetVNT('AA131,CALC', '', 'AA131:IDO=AA12:IDO', '', '', 'B_1:=B_1+1', '', '', '')", ""},
            {"B_1", "3"},
            {"COUNT & '/' & ABSPOS", "7/9"},
            // Copying into a memory table: the listed fields into its first fields, in order.
            {"GetVNT('AA131', 'AA131:ID,AA131:IDO', 'AA131:IDO=''o2''', '+AA131:ID', 'M_', '', '', '', '')",
             "2"},
            {"GetVNT('M_', '', '', '', 'M_', '', '', '', '')", ""},
            {"ERR", "Er GetVNT - сам в себя!"},
            // From a memory table: field 2 into M1_1, then the list after the fields are taken.
            {"GetVNT('_MEMORY_', '2', '', '', 'M1_', 'M1_2:=COUNT', '', '', '')", "2"},
            // A text: field and record separators, records skipped and a stop condition, with
            // ABSPOS counting the records read.
            {"GetVNT('AA131', 'AA131:ID,AA131:IDO', 'AA131:IDO=''o1''', '+AA131:ID', ';,|', '', '', '', '')",
             "r1;o1|r3;o1|r4;o1"},
            {"GetVNT('AA131', 'AA131:ID,AA131:IDO', '', '+AA131:ID', ',,,/', 'B_5:=B_5 & ABSPOS', '', "
             "'AA131:IDO=''o1''', 'AA131:ID=''r4''')",
             "r1,o1/r3,o1"},
            {"B_5", "13"},
            // LOOK: a stop condition true on the first record leaves the record cleared.
            {"SetVal('AA131', 'AA131:ID', 'прежний')", std::nullopt},
            {"GetVNT('AA131,LOOK', '', '', '', '', '', '', '', '1')", ""},
            {"'[' & clip(AA131:ID) & ']'", "[]"},
            // The record found stays in the buffer after the cursor gave the table back.
            {"GetVNT('AA131,LOOK', '', 'AA131:IDO=''o2''', '-AA131:ID', '', '', '', '', '')", "1"},
            {"clip(AA131:ID)", "r5"},
            {"GetVNT('AA131,GET', '', 'AA131:IDO=''нет''')", ""},
            {"'[' & clip(AA131:ID) & ']'", "[]"},
            // A GetVNT inside another's list: the outer counters come back after the inner scan.
            {"GetVNT('AA12,CALC', '', '', '+AA12:ID', '', 'B_3:=GetVNT(''AA131,CALC''); B_2:=B_2 & COUNT & "
             "''/'' & ABSPOS & '';''')",
             ""},
            {"B_2", "1/1;2/2;"},
            // The find-one forms and the lookup flag of the job's record.
            {"GetREC('AA131', 'AA131:IDO=''o2''', '+AA131:ID')", "1"},
            {"clip(AA131:ID) & '/' & TST", "r2/1"},
            {"LookVNT('AA131', 'AA131:IDO=''нет''', '')", ""},
            {"TST", "0"},
            {"GetREC('AA131', 'AA131:IDO=''o1''', '-AA131:ID')", ""},
            {"clip(AA131:ID)", "r4"},
            // "SET": the order is a program, run once the cursor is open.
            {"GetVNT('AA131,CALC,SET', '', '', 'B_7:=''ran''')", ""},
            {"B_7", "ran"},
            // A group has one record, delivered once.
            {"GetVNT('B_', 'B_1,B_5', '', '', '|,~', '', '', '', '')", "3|13"},
            {"GetVNT('_BEGIN_,CALC', '', '', '', '', 'B_6:=B_6 & ''+''')", ""},
            {"B_6", "+"},
            // A name that is no data handle.
            {"GetVNT('НЕТ')", ""},
            {"ERR", "Er-НЕТ"},
        };
        for (const Case& c : cases) {
            const std::string value = eval(c.formula);
            if (c.result) {
                EXPECT_EQ(value, *c.result) << c.formula << " " << rt::currentBindings().errorText();
            }
        }
        EXPECT_EQ(rows(0, 2), "r2,o2;r5,o2");
        EXPECT_EQ(rows(1, 2), "o2,1;o2,2");
    });
}

// A scan reads of each record the fields its formulas name; one that reads the whole record or
// calls a function that may read any field sees every field. Afterwards the buffer holds the
// record read last, whole, as a scan reading every field leaves it.
TEST_F(RecordLookupsTest, TheFieldsAScanReads)
{
    withFormulas([] {
        BindAllTables("1");
        const Case cases[] = {
            {"GetVNT('AA131,CALC', '', '', '+AA131:ID', '', 'B_4:=B_4 & clip(AA131:IDU)')", ""},
            {"B_4", "r1r2r3r4r5"},
            {"clip(AA131:ID) & '/' & clip(AA131:IDO) & '/' & clip(AA131:IDU)", "r5/o2/r5"},
            {"GetVNT('AA131', 'AA131:IDU', 'AA131:IDO=''o1''', '-AA131:ID', ';,|', '', '', '', '')",
             "r4|r3|r1"},
            {"clip(AA131:ID) & '/' & clip(AA131:IDO)", "r1/o1"},
            {"GetVNT('AA131,CALC', '', 'AA131:IDO=''o2''', '+AA131:ID', '', 'B_5:=B_5 & "
             "sub(AA131:RECORD,1,2)')",
             ""},
            {"B_5", "r2r5"},
            {"GetVNT('AA131,CALC', '', 'AA131:IDO=''o1''', '+AA131:ID', '', 'B_6:=B_6 & "
             "CALC(''clip(AA131:ID)'')')",
             ""},
            {"B_6", "r1r3r4"},
            {"GetVNT('AA131,CALC', '', '', '+AA131:ID', '', 'B_7:=B_7 & clip(AA131:IDU)', '', "
             "'AA131:IDO=''o2''', "
             "'AA131:IDU=''r4''')",
             ""},
            {"B_7", "r2"},
            {"clip(AA131:ID) & '/' & clip(AA131:IDO)", "r4/o1"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(eval(c.formula), *c.result) << c.formula << " " << rt::currentBindings().errorText();
    });
}

TEST_F(RecordLookupsTest, ALibraryTableAsTextWithTheDefaultSeparators)
{
    lib::libraryTableFileName(lib::ZOBJ) = folder + "app.S\\!ZOBJ";
    withFormulas([] {
        BindAllTables("1");
        ASSERT_EQ(lib::LibraryTableDirectory("", "ZOBJ", 1), "ZOBJ");
        rt::TableCopy& objects = lib::libraryThreadTable(lib::ZOBJ);
        for (auto [name, description] : {std::pair{"PIC", "картинка"}, {"DOC", "документ"}}) {
            objects.record().clear();
            lib::setField(objects, "ZOBJ:NAME", name);
            lib::setField(objects, "ZOBJ:DSC", description);
            ASSERT_EQ(objects.add(), 0);
        }
        lib::LibraryTableDirectory("", "ZOBJ", 0);
        EXPECT_EQ(eval("GetVNT('ZOBJ', 'ZOBJ:NAME,ZOBJ:DSC', '', '+ZOBJ:NAME')"),
                  "DOC\tдокумент\r\nPIC\tкартинка");
    });
}

TEST_F(RecordLookupsTest, RefusedInTheEditorsTestModeThree)
{
    withFormulas([] {
        lib::setTestMode(3);
        EXPECT_EQ(eval("GetVNT('AA131', '', '', '', 'M_', '', '', '', '')"), "Runtime only. или TESt1 !");
        lib::setTestMode(0);
        EXPECT_EQ(lib::memoryTable(0).size(), 0u);
    });
}

} // namespace
} // namespace reports
