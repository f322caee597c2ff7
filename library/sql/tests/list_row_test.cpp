// FS_ over the row an SQL list names, read from a real SQLite database through the SQLite ODBC
// driver.
#include "library/sql/ado_recordset.h"
#include "library/sql/list_row.h"
#include "library/sql/tests/sql_test_support.h"

#include <gtest/gtest.h>

namespace lib::sql {
namespace {

TEST(ListRow, FsGivesTheColumnQuotedOrBare)
{
    sqltest::SqliteFile db;
    db.exec("create table T(KOD integer, NAME varchar(10), D date); insert into T values (7, 'o''k', "
            "'2024-01-02');");
    sqltest::runOnThread([&] {
        // With no list row set, a column name gives an empty text.
        EXPECT_EQ(FS_("NAME", ""), "");
        AdoRecordset rs;
        rs.SetParameters("", "select * from T", "", db.connectionString());
        ASSERT_EQ(rs.Open(""), 1);
        // setListRow returns the row set before, which must be kept to be put back.
        const Recordset* before = setListRow(&rs.recordset());
        EXPECT_EQ(before, nullptr);
        struct Case {
            const char* column;
            const char* bare;
            const char* value;
        };
        // A column is named in either case or by its number from 1, so "2" is NAME. Unknown names
        // and the numbers 0 and 4 give an empty text.
        for (const Case& c : {Case{"NAME", "", "'o''k'"}, Case{"name", "1", "o'k"}, Case{"2", "", "'o''k'"},
                              Case{"KOD", "", "7"}, Case{"1", "1", "7"}, Case{"D", "", "'2024-01-02'"},
                              Case{"NOSUCH", "", ""}, Case{"4", "", ""}, Case{"0", "1", ""}})
            EXPECT_EQ(FS_(c.column, c.bare), c.value) << c.column << "," << c.bare;
        // The list row points into rs, so it must be replaced before rs closes and goes out of
        // scope.
        setListRow(before);
        EXPECT_EQ(FS_("NAME", "1"), "");
        rs.Close();
    });
}

} // namespace
} // namespace lib::sql
