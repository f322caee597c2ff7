// AdoRecordset and the cursor of a result read whole, over real SQLite databases through the
// SQLite ODBC driver.
#include "library/dialogs/job_state.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/tests/sql_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lib::sql {
namespace {

using sqltest::runOnThread;
using sqltest::SqliteFile;

// Each test starts from the same three rows, chosen so that the orders differ: by KOD the names
// run Бета, альфа, гамма, while by NAME they run альфа, Бета, гамма. Row 3 alone has a null date.
// The recordset work runs inside runOnThread, while the database file belongs to the fixture and
// so can be changed or counted from outside the cursor.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("create table T(KOD integer, NAME varchar(20), DT date);"
                "insert into T values (1, 'Бета', '2024-01-02');"
                "insert into T values (2, 'альфа', '2024-01-01');"
                "insert into T values (3, 'гамма', null);");
    }
    // Names of the rows from the current one to the end.
    static std::vector<std::string> namesFromHere(AdoRecordset& rs)
    {
        // The first Next after an Open, Sort or Filter delivers the row the cursor stands on
        // instead of skipping it, so the list starts with the current row. A nonzero code ends the
        // loop, be it 33 for the end or an error.
        std::vector<std::string> names;
        while (rs.Next() == 0)
            names.emplace_back(rs.recordset().value(1));
        return names;
    }
    SqliteFile db;
};

TEST_F(RecordsetTest, NextOverThreeRowsThenThirtyThree)
{
    runOnThread([&] {
        AdoRecordset rs;
        rs.SetParameters("", "select * from T order by KOD", "", db.connectionString());
        ASSERT_EQ(rs.Open(""), 3) << ERR();
        EXPECT_EQ(rs.FIELDSCOUNT, 3);
        std::vector<long> codes, positions;
        // One call more than there are rows: the fourth gives 33 and leaves POS at 3, the last row
        // delivered.
        for (int i = 0; i < 4; ++i) {
            codes.push_back(rs.Next());
            positions.push_back(rs.POS);
        }
        EXPECT_EQ(codes, (std::vector<long>{0, 0, 0, 33}));
        EXPECT_EQ(positions, (std::vector<long>{1, 2, 3, 3}));
        rs.Close();
        EXPECT_EQ(rs.CNN, 0);
    });
}

TEST_F(RecordsetTest, QuestionMarksBecomeBlanksOrTheDefaultFilter)
{
    runOnThread([&] {
        AdoRecordset rs;
        // With no default filter each question mark turns into one blank, so "1=1?and" becomes
        // "1=1 and" and the closing mark leaves a trailing blank.
        rs.SetParameters("TXT", "select * from T where 1=1?and KOD > 0?", "", db.connectionString());
        EXPECT_EQ(rs.Open(""), 3) << ERR();
        EXPECT_EQ(rs.commandText(), "select * from T where 1=1 and KOD > 0 ");
        rs.SetParameters("TXT", "select * from T where ? order by KOD", "", db.connectionString());
        // The default filter replaces the mark with a blank on either side of it. Together with
        // the blanks already around the mark this makes the double blanks in the expected text.
        rs.DFLTR = "KOD >= 2";
        EXPECT_EQ(rs.Open(""), 2) << ERR();
        EXPECT_EQ(rs.commandText(), "select * from T where  KOD >= 2  order by KOD");
        rs.Close();
    });
}

TEST_F(RecordsetTest, TheKindChoosesTheTriple)
{
    struct Case {
        const char* kind;
        const char* triple;
    };
    // The kind is read without regard to case or a leading blank, an empty kind counts as "txt",
    // and a kind that is already a triple is kept as it stands. SetParameters settles this by
    // itself, with no connection and no Open.
    for (const Case& c : {Case{"", "1,3,1"}, Case{"txt", "1,3,1"}, Case{"tab", "1,3,2"}, Case{" SP", "1,3,4"},
                          Case{"3,1,1", "3,1,1"}}) {
        AdoRecordset rs;
        rs.SetParameters(c.kind, "T", "", "");
        EXPECT_EQ(rs.CURT, c.triple) << c.kind;
        EXPECT_EQ(rs.CURL, "3");
    }
    runOnThread([&] {
        AdoRecordset rs;
        // For the kind "tab" the command is a bare table name, which Open turns into a select of
        // the whole table.
        rs.SetParameters("tab", "T", "", db.connectionString());
        EXPECT_EQ(rs.Open(""), 3) << ERR();
        EXPECT_EQ(rs.commandText(), "SELECT * FROM T");
        rs.Close();
    });
}

TEST_F(RecordsetTest, SortsDescendingAndAscendingInTheCollation)
{
    runOnThread([&] {
        AdoRecordset rs;
        rs.SetParameters("", "select * from T", "", db.connectionString());
        ASSERT_EQ(rs.Open(""), 3);
        // A sort that succeeds returns the row count, here 3, and a failing one a negative code
        // with the sort text in ERR().
        EXPECT_EQ(rs.Sort("KOD desc"), 3);
        EXPECT_EQ(namesFromHere(rs), (std::vector<std::string>{"гамма", "альфа", "Бета"}));
        // After the last row a sort starts again from the first.
        EXPECT_EQ(rs.Sort("NAME asc"), 3);
        // By character codes the capital Б comes before the small а, which would put Бета first.
        // The collation compares letters before case, so альфа leads.
        EXPECT_EQ(namesFromHere(rs), (std::vector<std::string>{"альфа", "Бета", "гамма"}));
        EXPECT_LT(rs.Sort("NOSUCH desc"), 0);
        EXPECT_EQ(ERR(), "Er SORT=NOSUCH desc");
        // No row to stand on: the position code and the sort in force.
        rs.SetParameters("", "select * from T where KOD > 10", "", db.connectionString());
        // An empty result is no failure of Open, which gives 0 rows. The sort after it does fail,
        // since there is no current row.
        ASSERT_EQ(rs.Open(""), 0);
        EXPECT_LT(rs.Sort("KOD desc"), 0);
        EXPECT_EQ(ERR(), "Er SORT=KOD desc");
        EXPECT_EQ(rs.Next(), 33);
        rs.Close();
    });
}

TEST_F(RecordsetTest, AFilterThatMatchesNothingGivesANegativeCode)
{
    runOnThread([&] {
        AdoRecordset rs;
        // The third parameter is a filter in force from the Open on: KOD > 1 leaves two of the
        // three rows.
        rs.SetParameters("", "select * from T order by KOD", "KOD > 1", db.connectionString());
        ASSERT_EQ(rs.Open(""), 2) << ERR();
        EXPECT_EQ(rs.Filter("NAME like 'г*'"), 1);
        EXPECT_EQ(namesFromHere(rs), (std::vector<std::string>{"гамма"}));
        // A later Filter replaces the previous one but is still joined to the filter given at the
        // start. The message shows it: KOD > 1 is there, the like condition is gone.
        EXPECT_LT(rs.Filter("NAME = 'дельта'"), 0);
        EXPECT_EQ(ERR(), "Er FILTER=KOD > 1 and NAME = 'дельта'");
        EXPECT_EQ(rs.Next(), 33);
        rs.Close();
    });
}

TEST_F(RecordsetTest, AnOpenInATransactionLeavesNothingBehind)
{
    runOnThread([&] {
        AdoRecordset rs;
        rs.SetParameters("", "insert into T values (9, 'новая', null)", "", db.connectionString());
        // BT makes Open run the command inside a transaction. The insert itself succeeds, and the
        // count after Close shows that it was not kept.
        rs.BT = "1";
        EXPECT_GE(rs.Open(""), 0) << ERR();
        rs.Close();
    });
    EXPECT_EQ(db.number("select count(*) from T"), 3);
}

TEST_F(RecordsetTest, ABadCommandGivesMinusOneAndTheDriversText)
{
    runOnThread([&] {
        AdoRecordset rs;
        rs.SetParameters("", "select * from NoSuchTable", "", db.connectionString());
        EXPECT_EQ(rs.Open(""), -1);
        // The driver puts its own words around the message, so the test looks for the telling part
        // instead of comparing the whole text.
        EXPECT_NE(ERR().find("no such table"), std::string::npos) << ERR();
        EXPECT_EQ(ERR().substr(ERR().size() - 2), "\r\n");
        rs.Close();
    });
}

TEST_F(RecordsetTest, CursorMovesBookmarksFindsAndRequeries)
{
    runOnThread([&] {
        AdoRecordset ado;
        ado.SetParameters("", "select * from T order by KOD", "", db.connectionString());
        ASSERT_EQ(ado.Open(""), 3);
        // From here the test drives the cursor beneath AdoRecordset directly. Its moves return no
        // codes such as 33; the place is told by eof, bof and absolutePosition.
        Recordset& rs = ado.recordset();
        EXPECT_EQ(rs.absolutePosition(), 1);
        // A column is found by name without regard to case or surrounding blanks, and its index
        // counts from 0.
        EXPECT_EQ(rs.columnIndex(" name "), 1);
        rs.moveLast();
        const long mark = rs.bookmark();
        EXPECT_EQ(rs.value(0), "3");
        EXPECT_TRUE(rs.isNull(2));
        rs.moveNext();
        EXPECT_TRUE(rs.eof());
        EXPECT_EQ(rs.absolutePosition(), PositionEOF);
        // A move beyond the first row stops before it, at bof. The bookmark taken on row 3 leads
        // back from there.
        rs.move(-10);
        EXPECT_TRUE(rs.bof());
        EXPECT_TRUE(rs.moveToBookmark(mark));
        EXPECT_EQ(rs.value(1), "гамма");
        // The cursor's own sort keeps the current row current.
        ASSERT_TRUE(rs.setSort("NAME desc"));
        EXPECT_EQ(rs.value(1), "гамма");
        // The row with гамма was third in KOD order and is first by NAME descending, so its
        // position changes though the row does not.
        EXPECT_EQ(rs.absolutePosition(), 1);
        rs.setSort("");
        // Find forward from the first row, then backward, then a text for a number column.
        rs.moveFirst();
        // Бета and альфа both sort before В in the collation, so the search passes them and stops
        // at row 3. By character codes the small а would already follow В and row 2 would match.
        EXPECT_TRUE(rs.find("NAME >= 'В'", 0, true));
        EXPECT_EQ(rs.value(0), "3");
        EXPECT_TRUE(rs.find("KOD < 3", 1, false));
        EXPECT_EQ(rs.value(0), "2");
        // Find returns true because the condition could be read. That no row matched shows only in
        // eof.
        EXPECT_TRUE(rs.find("KOD = 'abc'", 0, true));
        EXPECT_TRUE(rs.eof());
        // Find takes a single comparison. A condition joined by "or" is refused with false, which
        // is a different answer from finding nothing.
        EXPECT_FALSE(rs.find("KOD = 1 or KOD = 2"));
        // A requery reads the rows again, keeping sort and filter.
        rs.setSort("KOD desc");
        rs.setFilter("KOD <> 2");
        // The row is added behind the cursor's back, so it can appear only through the requery. Of
        // the rows 1 to 4 the filter drops 2, and the sort gives 4, 3, 1.
        db.exec("insert into T values (4, 'дельта', null)");
        ASSERT_TRUE(rs.requery());
        std::vector<std::string> codes;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            codes.emplace_back(rs.value(0));
        EXPECT_EQ(codes, (std::vector<std::string>{"4", "3", "1"}));
        ado.Close();
    });
}

// A reopen reads into the room of the result it replaces: it shows the new result alone, a text
// longer than one read of the driver whole, and the nulls where they are.
TEST_F(RecordsetTest, AReopenShowsTheNewResultAlone)
{
    std::string longName;
    for (int i = 0; i < 3000; ++i)
        longName += "ж";
    db.exec("insert into T values (4, '" + longName + "', null)");
    runOnThread([&] {
        // One connection serves the three opens that follow, so each result is read into the same
        // Recordset over the same link.
        auto connection = std::make_shared<OdbcConnection>();
        ASSERT_TRUE(connection->connect(db.connectionString(), 10));
        Recordset rs;
        ASSERT_TRUE(rs.open(connection, "select * from T order by KOD"));
        ASSERT_EQ(rs.recordCount(), 4);
        // The second result is smaller in both rows and columns, so anything left over from the
        // first would show in the counts or in the value.
        ASSERT_TRUE(rs.open(connection, "select NAME from T where KOD = 2"));
        EXPECT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.fieldCount(), 1);
        EXPECT_EQ(rs.value(0), "альфа");
        EXPECT_FALSE(rs.isNull(0));
        ASSERT_TRUE(rs.open(connection, "select KOD, DT, NAME from T order by KOD desc"));
        std::vector<std::string> rows;
        for (; !rs.eof(); rs.moveNext()) {
            std::string row;
            // Nulls are told by isNull, because an empty value looks the same as text. The long
            // name is swapped for a short label to keep a failure message readable.
            for (int c = 0; c < rs.fieldCount(); ++c)
                row += (rs.isNull(c)              ? std::string("null")
                        : rs.value(c) == longName ? std::string("the long name")
                                                  : std::string(rs.value(c))) +
                       "|";
            rows.push_back(row);
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"4|null|the long name|", "3|null|гамма|",
                                                  "2|2024-01-01|альфа|", "1|2024-01-02|Бета|"}));
    });
}

// A small result read into the room of a large one gives the room back.
TEST(ResultRoom, ASmallResultGivesTheRoomOfALargeOneBack)
{
    // The large result holds 100000 values of eight two-byte letters, about 1.6 million bytes of
    // text. The limits checked below lie far under that, so they hold only if the room was really
    // given back.
    ResultData data;
    data.columns = {{"NAME", columnType::VarChar}};
    for (int i = 0; i < 100000; ++i)
        data.add("значение");
    data.clear();
    data.columns = {{"NAME", columnType::VarChar}};
    data.add("один");
    data.add("", true);
    // Giving the room back must leave the contents whole: with one column, the two values added
    // above are still two rows, the second of them null.
    data.releaseSpareRoom();
    EXPECT_LT(data.text.capacity(), std::size_t(100000));
    EXPECT_LT(data.ends.capacity(), std::size_t(10000));
    EXPECT_LT(data.nulls.capacity(), std::size_t(10000));
    EXPECT_EQ(data.rowCount(), 2u);
    EXPECT_EQ(data.value(0, 0), "один");
    EXPECT_TRUE(data.isNull(1, 0));
}

} // namespace
} // namespace lib::sql
