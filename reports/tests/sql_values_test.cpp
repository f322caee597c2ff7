// GetSQL over a SQLite database through the SQLite ODBC driver, run as formulas on a program
// thread.
#include "reports/sql_values.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/memtables/memory_table.h"
#include "library/sql/tests/sql_test_support.h"
#include "reports/tests/lookups_fixture.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

class SqlValuesTest : public testing::LookupsTest {
protected:
    void SetUp() override
    {
        LookupsTest::SetUp();
        db.exec("create table T(KOD integer, NAME varchar(20), NOTE varchar(20));"
                "insert into T values (1, 'Бета', 'б');"
                "insert into T values (2, 'альфа', null);"
                "insert into T values (3, 'гамма', 'г');");
    }
    // GetSQL's call with the test's database as the connection.
    std::string call(const std::string& kind, const std::string& command, const std::string& columns,
                     const std::string& target) const
    {
        return "GetSQL(" + lib::textLiteral(kind) + ", " + lib::textLiteral(command) + ", " +
               lib::textLiteral(columns) + ", " + lib::textLiteral(db.connectionString()) + ", " +
               lib::textLiteral(target) + ")";
    }
    sqltest::SqliteFile db;
};

TEST_F(SqlValuesTest, TheFormsOfTheResult)
{
    const std::string ordered = "select KOD, NAME, NOTE from T order by KOD";
    struct Case {
        std::string formula;
        std::string result;
    };
    const Case cases[] = {
        // One text: TAB between columns (or the columns given), CR LF between rows; a null is ''.
        {call("TXT", ordered, "", ""), "1\tБета\tб\r\n2\tальфа\t\r\n3\tгамма\tг"},
        {call("", "select NAME from T where KOD > 1 order by KOD", " | ", ""), "альфа\r\nгамма"},
        {call("", "select KOD, NAME from T where KOD = 1", " - ", ""), "1 - Бета"},
        {call("", "select KOD, NAME from T where KOD = 1", "<Columns>", ""), "1\tБета"},
        {call("TAB", "T", "", ""), "1\tБета\tб\r\n2\tальфа\t\r\n3\tгамма\tг"},
        // Every row into the temporary strings, then the program (cut to 19 characters).
        {call("TXT", ordered, "calc", "B_4:=B_4&T_('1','')  and more"), "3"},
        {"B_4 & '/' & T_('1', '') & '/' & T_('2', '') & '/' & T_('3', '')", "123/3/гамма/г"},
        // Into a memory table: the listed fields, or those beginning with the prefix.
        {call("TXT", ordered, "M_3,2", "M_"), "3"},
        {call("TXT", "select KOD, KOD * 10, KOD * 100 from T", "", "_MEM1_, M1_I"), "3"},
        // Nothing to read.
        {call("TXT", "select * from T where KOD > 5", "", ""), ""},
        {call("TXT", "select * from T where KOD > 5", "CALC", "B_4:='x'"), ""},
        {call("TXT", "select * from НЕТ", "", ""), ""},
        {"B_4", "123"},
    };
    withFormulas([&] {
        for (const Case& c : cases)
            EXPECT_EQ(eval(c.formula), c.result) << c.formula;
        const lib::MemoryTable& m = lib::memoryTable(0);
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m.row(2).text[2] + "|" + m.row(2).text[1], "3|гамма");
        const lib::MemoryTable& m1 = lib::memoryTable(1);
        ASSERT_EQ(m1.size(), 3u);
        EXPECT_EQ(m1.row(1).integer[0], 2);
        EXPECT_EQ(m1.row(1).integer[1], 20);
        EXPECT_EQ(m1.row(1).integer[2], 200);
        EXPECT_EQ(m1.row(1).text[0], "");
    });
}

TEST_F(SqlValuesTest, TheEditorsTestModes)
{
    withFormulas([&] {
        lib::setTestMode(3);
        EXPECT_EQ(eval(call("TXT", "select KOD from T", "", "")), "");
        // Mode 1 lets the recordset open, then refuses what follows.
        lib::setTestMode(1);
        EXPECT_EQ(eval(call("TXT", "select KOD from T", "", "")), "Runtime only !");
        lib::setTestMode(0);
    });
}

} // namespace
} // namespace reports
