// The text a marking gives the formula, and that text put into a select over a real SQLite
// database through the SQLite ODBC driver.
#include "library/sql/ado_recordset.h"
#include "library/sql/marking_result.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/tests/sql_test_support.h"

#include <gtest/gtest.h>

namespace lib::sql {
namespace {

struct LiteralCase {
    const char* value;
    int type;
    const char* literal;
};

TEST(KeyLiteral, WritesEachTypeAsItsLiteral)
{
    // A value of a numeric type is written bare only when it reads as a plain number, such as -1.5
    // or 1e3; anything else is quoted as text, so it cannot become part of the statement. A
    // timestamp holding just a date gets the time 00:00:00.
    const LiteralCase cases[] = {
        {"a", columnType::VarChar, "'a'"},
        {"o'k", columnType::WChar, "'o''k'"},
        {"12", columnType::Integer, "12"},
        {"-1.5", columnType::Double, "-1.5"},
        {"1) or (1=1", columnType::Integer, "'1) or (1=1'"},
        {"--1", columnType::Integer, "'--1'"},
        {"nan", columnType::Double, "'nan'"},
        {"1e3", columnType::Double, "1e3"},
        {"2024-03-05", columnType::DbDate, "{d '2024-03-05'}"},
        {"2024-03-05", columnType::DbTimeStamp, "{ts '2024-03-05 00:00:00'}"},
        {"2024-03-05 10:11:12", columnType::DbTimeStamp, "{ts '2024-03-05 10:11:12'}"},
    };
    for (const LiteralCase& c : cases)
        EXPECT_EQ(keyLiteral(c.value, c.type), c.literal) << c.value;
}

TEST(MarkingResult, MarkedOrInvertedKeysAfterTheResultColumn)
{
    EXPECT_EQ(markingResult("KOD", {"a", "b"}, columnType::VarChar, false), " KOD in ('a','b')");
    EXPECT_EQ(markingResult("KOD", {"a", "b"}, columnType::VarChar, true), " KOD not in ('a','b')");
    EXPECT_EQ(markingResult("", {"1"}, columnType::Integer, false), " in (1)");
    // With no keys the result is empty even when inverted and with a column named, so "in ()",
    // which many servers reject, is not produced.
    EXPECT_EQ(markingResult("KOD", {}, columnType::VarChar, true), "");
}

TEST(MarkingResult, DateKeysSelectTheirRows)
{
    sqltest::SqliteFile db;
    db.exec("create table T(D date, N varchar(10));"
            "insert into T values ('2024-01-01', 'a'), ('2024-01-02', 'b'), ('2024-01-03', 'c');");
    sqltest::runOnThread([&] {
        AdoRecordset rs;
        rs.SetParameters("",
                         "select N from T where" +
                             markingResult("D", {"2024-01-01", "2024-01-03"}, columnType::DbDate, false) +
                             " order by N",
                         "", db.connectionString());
        // The condition reads where D in ({d '2024-01-01'},{d '2024-01-03'}); the blank that
        // starts the marking result separates it from "where". Open returns the number of rows,
        // here 2.
        ASSERT_EQ(rs.Open(""), 2) << rs.commandText();
        std::string names;
        // Next returns 0 while there is a row, and it is called before the first value is read.
        while (rs.Next() == 0)
            names += rs.recordset().value(0);
        // The row b is left out, and the order by fixes the sequence of the other two.
        EXPECT_EQ(names, "ac");
        rs.Close();
    });
}

} // namespace
} // namespace lib::sql
