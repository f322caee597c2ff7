/*
 * Drives SelMEM, a window that moves rows of a memory table from a source list to a chosen list
 * and orders them there. start fills the table, makes the call through the driver and, once it
 * returns, copies the outcome into result, named and left for the test to compare. Between start
 * and the closing of the window the tests work on the controls by number. OK refills the table
 * with the chosen rows, while cancelling empties it.
 */
#include "library/lists/select_memory.h"

#include "library/dialogs/job_state.h"
#include "library/lists/data_cursor.h"
#include "library/lists/tests/memory_handles.h"
#include "library/memtables/memory_table.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

namespace lib {
namespace select_memory_test {

constexpr const char* Caption = "Выбор и последовательность";
constexpr const char* Header = "Поле_______,@S10~Название_____________,@S20";

// The values are the window's control numbers, counted on from the one before: Sorting is 3, so
// ChosenList is 4 and Cancel 14. A new entry in the middle would shift all those after it.
enum Control {
    SourceList = 1,
    Sorting = 3,
    ChosenList,
    Add,
    AddAll,
    Remove,
    RemoveAll,
    Up,
    Down,
    SourceCounter,
    ChosenCounter,
    Ok,
    Cancel
};

class SelectMemoryTest : public ::testing::Test {
protected:
    // Starts SelMEM on a program thread over _MEM1_ (or the table named) holding the rows, each
    // "field|name".
    void start(std::vector<std::string> rows, std::string initial = {}, std::string table = "_MEM1_",
               int mode = 0)
    {
        driver.start([=, this] {
            setHandleResolver(&rowtests::resolveMemoryTables);
            // Any other name fills and reads table 0, the one SelMEM falls back to when a name is
            // no memory table.
            const int number = table == "_MEM1_" ? 1 : 0;
            for (const std::string& r : rows) {
                MemoryRow row;
                row.text[0] = r.substr(0, r.find('|'));
                // A row without "|" would get its whole text in both fields: find gives npos, and
                // npos + 1 wraps to 0.
                row.text[1] = r.substr(r.find('|') + 1);
                // A value that tells kept rows from refilled ones: untouched rows end in 7 in
                // left, while rows put back from the chosen list end in 0.
                row.integer[0] = 7;
                memoryTable(number).append(row);
            }
            setTestMode(mode);
            result = SelMEM("", Header, "", table, initial);
            setTestMode(0);
            named = keepNamed("0", "");
            for (std::size_t i = 0; i < memoryTable(number).size(); ++i) {
                const MemoryRow& row = memoryTable(number).row(i);
                left.push_back(row.text[0] + "|" + row.text[1] + "|" + std::to_string(row.integer[0]));
            }
            // Rows are appended above, so the table must be empty before a test calls start again;
            // left has to be filled before this.
            memoryTable(number).clear();
            setHandleResolver(nullptr);
            // Set last, so that true means result, named and left are all filled in.
            finished = true;
        });
    }
    std::vector<std::string> column(DriverWindow& w, int list)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount(list); ++r)
            out.push_back(w.cell(list, r, 1));
        return out;
    }

    std::string result = "none";
    std::string named;
    // Added to and never emptied by start, so a test that compares it after a second start must
    // clear it first.
    std::vector<std::string> left; // the memory table afterwards: "field|name|first integer"
    bool finished = false;
    WindowDriver driver;
};

using Texts = std::vector<std::string>;

TEST_F(SelectMemoryTest, AnEmptyTableOffersNothingAndOkWaitsForAChosenRow)
{
    start({});
    auto w = driver.window(Caption);
    for (int c : {Add, AddAll, Remove, RemoveAll, Up, Down, Ok})
        EXPECT_FALSE(w.enabled(c)) << c;
    EXPECT_EQ(w.text(SourceCounter), "0 из 0");
    w.press(Cancel);
    ASSERT_TRUE(finished);

    finished = false;
    start({"KOD|Код", "NAME|Имя"});
    auto again = driver.window(Caption);
    EXPECT_TRUE(again.enabled(Add));
    EXPECT_FALSE(again.enabled(Ok));
    again.choose(SourceList, 2).press(Add);
    EXPECT_TRUE(again.enabled(Ok));
    EXPECT_FALSE(again.enabled(Up));
    // The counter shows the current row and the number of rows. One of the two rows has moved
    // over, and the one left behind is selected.
    EXPECT_EQ(again.text(SourceCounter), "1 из 1");
    EXPECT_EQ(again.text(ChosenCounter), "1 из 1");
    again.press(Cancel);
}

TEST_F(SelectMemoryTest, CancellingOrClosingEmptiesTheTable)
{
    for (bool closeBox : {false, true}) {
        finished = false;
        left.clear();
        start({"KOD|Код", "NAME|Имя"}, "DAT\tДата");
        auto w = driver.window(Caption);
        w.choose(SourceList, 1).press(Add);
        closeBox ? w.close() : w.press(Cancel);
        ASSERT_TRUE(finished);
        EXPECT_EQ(result, "");
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(named, "");
    }
}

TEST_F(SelectMemoryTest, InitialRowsStandOnlyOnTheChosenSide)
{
    // Initial rows are parted by line ends and their texts by tabs. NAME leaves the source list
    // because it is already chosen; SUM is not in the table and is chosen all the same.
    start({"DAT|Дата", "KOD|Код", "NAME|Имя"}, "NAME\tИмя\r\nSUM\tСумма");
    auto w = driver.window(Caption);
    EXPECT_EQ(column(w, SourceList), (Texts{"DAT", "KOD"}));
    EXPECT_EQ(column(w, ChosenList), (Texts{"NAME", "SUM"}));
    EXPECT_EQ(w.cell(ChosenList, 2, 2), "Сумма");
    EXPECT_EQ(w.choice(ChosenList), 1);
    EXPECT_EQ(w.text(ChosenCounter), "1 из 2");
    w.press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "2");
    EXPECT_EQ(named, "Ok");
    // The chosen queue holds texts only: the integers do not come back.
    EXPECT_EQ(left, (Texts{"NAME|Имя|0", "SUM|Сумма|0"}));
}

TEST_F(SelectMemoryTest, OkRefillsTheTableInTheChosenOrder)
{
    start({"C|Ц", "A|А", "B|Б", "D|Д"});
    auto w = driver.window(Caption);
    // The source list starts in the table's order, C A B D, so row 3 is B and row 1 is still C
    // after B has gone.
    w.choose(SourceList, 3).press(Add); // B
    w.choose(SourceList, 1).press(Add); // C goes after B in the chosen list's order
    EXPECT_EQ(column(w, ChosenList), (Texts{"B", "C"}));
    EXPECT_EQ(w.choice(ChosenList), 2);
    w.press(Up);
    EXPECT_EQ(column(w, ChosenList), (Texts{"C", "B"}));
    EXPECT_EQ(w.choice(ChosenList), 1);
    w.press(Down).press(Down); // not below the last row
    EXPECT_EQ(column(w, ChosenList), (Texts{"B", "C"}));
    // B goes back between A and D, not to the end, and is selected there as row 2.
    w.choose(ChosenList, 1).press(Remove);
    EXPECT_EQ(column(w, SourceList), (Texts{"A", "B", "D"}));
    EXPECT_EQ(w.choice(SourceList), 2);
    // Only C is chosen at this point. The rows added take their places by the first field, giving
    // A B C D and not C A B D.
    w.press(AddAll);
    EXPECT_EQ(column(w, SourceList), Texts{});
    EXPECT_FALSE(w.enabled(Add));
    EXPECT_EQ(column(w, ChosenList), (Texts{"A", "B", "C", "D"}));
    // D moves above C, and the table comes back as A B D C: the order made by hand is the one
    // returned.
    w.choose(ChosenList, 4).press(Up).press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "4");
    EXPECT_EQ(left, (Texts{"A|А|0", "B|Б|0", "D|Д|0", "C|Ц|0"}));
}

TEST_F(SelectMemoryTest, AHeaderDoubleClickSortsAndTheCheckBoxAllowsDescending)
{
    start({"C|Ц", "A|Я", "B|Б"});
    auto w = driver.window(Caption);
    w.doubleClickHeader(SourceList, 1);
    EXPECT_EQ(column(w, SourceList), (Texts{"A", "B", "C"}));
    w.doubleClickHeader(SourceList, 1); // without the check box: ascending again
    EXPECT_EQ(column(w, SourceList), (Texts{"A", "B", "C"}));
    w.check(Sorting);
    w.doubleClickHeader(SourceList, 1);
    EXPECT_EQ(column(w, SourceList), (Texts{"C", "B", "A"}));
    // Removed rows go back at their place in the descending order.
    w.choose(SourceList, 2).press(Add).choose(ChosenList, 1).press(Remove);
    EXPECT_EQ(column(w, SourceList), (Texts{"C", "B", "A"}));
    EXPECT_EQ(w.choice(SourceList), 2);
    // The names sort as Б, Ц, Я, which puts the fields in the order B, C, A.
    w.doubleClickHeader(SourceList, 2); // by the second field, ascending after "-"
    EXPECT_EQ(column(w, SourceList), (Texts{"B", "C", "A"}));
    w.press(Cancel);
}

TEST_F(SelectMemoryTest, ANameThatIsNoMemoryTableMeansTheMainOne)
{
    start({"KOD|Код"}, "", "NOSUCH");
    auto w = driver.window(Caption);
    EXPECT_EQ(column(w, SourceList), (Texts{"KOD"}));
    w.press(AddAll).press(Ok);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(left, (Texts{"KOD|Код|0"}));
}

TEST_F(SelectMemoryTest, TestModesOpenNothingAndGiveTheMessage)
{
    start({"KOD|Код"}, "", "_MEM1_", 1);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(driver.hasWindow(Caption));
    EXPECT_EQ(result, "Runtime only. или TESt1 !");
    // The 7 shows that the table was left as it was, neither emptied as by cancelling nor refilled
    // as by OK.
    EXPECT_EQ(left, (Texts{"KOD|Код|7"}));
}

} // namespace select_memory_test
} // namespace lib
