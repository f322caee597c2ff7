// MoveRec on real data files: a step up and down, the ends of the list, the edge of a group.
#include "library/dictionary/move_record.h"
#include "library/dictionary/tests/data_folder.h"

#include "data/directory/table_file_names.h"
#include "library/dialogs/job_state.h"
#include "library/warnings/warning_content.h"

#include <sqlite3.h>

using namespace shapetest;

namespace {

struct MoveCase {
    const char* name;
    const char* moved; // S7:NAME of the record moved
    const char* direction;
    // "Ok" after an exchange, empty where the record has no neighbour on that side within its
    // group.
    const char* answer;
    std::vector<std::string> after; // "PPG|PP|NAME" in key order
};

class MoveRecTest : public DataFolder, public ::testing::WithParamInterface<MoveCase> {};

// Two groups of units: 1 (a, b, c) and 2 (d).
const std::vector<Values> units = {
    {{"S7:PPG", "1"}, {"S7:PP", "1"}, {"S7:NAME", "a"}},
    {{"S7:PPG", "1"}, {"S7:PP", "2"}, {"S7:NAME", "b"}},
    {{"S7:PPG", "1"}, {"S7:PP", "3"}, {"S7:NAME", "c"}},
    {{"S7:PPG", "2"}, {"S7:PP", "1"}, {"S7:NAME", "d"}},
};

TEST_P(MoveRecTest, ExchangesOrderWithTheNeighbour)
{
    seed("S7ED", units);
    // The lambda copies these pointers, so what the thread writes reaches the checks after it.
    auto answer = std::make_shared<std::string>();
    auto buffer = std::make_shared<std::string>();
    const MoveCase c = GetParam();
    onThread([=] {
        data::TableDirectory("", "S7ED", 1, 0);
        rt::TableCopy& t = table("S7ED");
        t.setStart(-1);
        // The body is empty because next itself loads each record. The loop leaves the wanted one
        // in the buffer, which matters because MoveRec is given only the names of table, key and
        // field and moves the current record.
        while (t.next() == 0 && fieldText(t, "S7:NAME") != c.moved) {
        }
        *answer = lib::MoveRec(c.direction, "S7ED", "S7:Kpp", "S7:PP");
        *buffer = fieldText(t, "S7:NAME") + "|" + fieldText(t, "S7:PP");
        data::TableDirectory("", "S7ED", 0, 0);
    });
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}), c.after);
    // The buffer holds the moved record with its order value now.
    for (const std::string& row : c.after) {
        if (row.substr(row.rfind('|') + 1) == c.moved) {
            // For the row "1|3|b" the last bar is at 3, so the name is "b" and the middle part
            // "3", giving "b|3". The fixed start at 2 holds only while the group has one digit.
            EXPECT_EQ(*buffer, std::string(c.moved) + "|" + row.substr(2, row.rfind('|') - 2));
        }
    }
}

// The rows of units in key order, group first and then order value; a change to units must be
// repeated here.
const std::vector<std::string> unchanged = {"1|1|a", "1|2|b", "1|3|c", "2|1|d"};

// In key order d follows c directly, yet c cannot go down nor d up, because their groups differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRecTest,
    ::testing::Values(MoveCase{"UpInTheMiddle", "b", "UP", "Ok", {"1|1|b", "1|2|a", "1|3|c", "2|1|d"}},
                      MoveCase{"DownInTheMiddle", "b", "DW", "Ok", {"1|1|a", "1|2|c", "1|3|b", "2|1|d"}},
                      MoveCase{"AnyOtherWordIsDown", "a", "dw", "Ok", {"1|1|b", "1|2|a", "1|3|c", "2|1|d"}},
                      MoveCase{"UpAtTheTop", "a", "UP", "", unchanged},
                      MoveCase{"DownAtTheEndOfItsGroup", "c", "DW", "", unchanged},
                      MoveCase{"UpAtTheStartOfItsGroup", "d", "UP", "", unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, MoveRecIsRefusedInTestMode)
{
    seed("S7ED", units);
    auto answer = std::make_shared<std::string>();
    onThread([=] {
        data::TableDirectory("", "S7ED", 1, 0);
        rt::TableCopy& t = table("S7ED");
        t.setStart(-1);
        t.next();
        // The second step reaches b, which has a above it and could move up. The refusal therefore
        // comes from the test mode and not from the top of the list.
        t.next();
        lib::setTestMode(3);
        *answer = lib::MoveRec("UP", "S7ED", "S7:Kpp", "S7:PP");
        // Put back right after the call, so that nothing later runs in the test mode.
        lib::setTestMode(0);
        data::TableDirectory("", "S7ED", 0, 0);
    });
    EXPECT_EQ(*answer, "Runtime only !");
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}), unchanged);
}

// The data file of a table, as another station opens it.
std::string fileOf(const std::string& label)
{
    // Keeps what stands before the "\!" in the table's file name, the part sqlite3_open can use. A
    // name without that mark comes back whole, since find then gives npos.
    const std::string name = data::tableFileName(data::tableNumber(label));
    return name.substr(0, name.find("\\!"));
}

// ExchangeOrder on the record named: whether it moved, and what the buffer holds afterwards.
std::pair<bool, std::string> exchangeOn(const char* moved, lib::OrderStep step, int seconds)
{
    // Shared with the thread, which may still be running when driver.start returns.
    auto result = std::make_shared<std::pair<bool, std::string>>();
    auto finished = std::make_shared<bool>(false);
    lib::WindowDriver driver;
    driver.start([=] {
        data::TableDirectory("", "S7ED", 1, 0);
        rt::TableCopy& t = table("S7ED");
        t.setStart(-1);
        while (t.next() == 0 && fieldText(t, "S7:NAME") != moved) {
        }
        const rt::TableDescription& d = t.description();
        // Unlike MoveRec, this takes the open table itself and the numeric positions of key and
        // field, looked up here by label.
        result->first = lib::ExchangeOrder(t, d.keyIndex("S7:KPP"), d.fieldIndex("S7:PP"), step, seconds);
        result->second = fieldText(t, "S7:NAME") + "|" + fieldText(t, "S7:PP");
        data::TableDirectory("", "S7ED", 0, 0);
        *finished = true;
    });
    // The wait for the transaction yields: the thread may still be waiting when start returns.
    driver.runUntil([&] { return *finished || driver.hasWindow("Ошибка выполнения транзакции"); }, 20000);
    // The wait above also ends on this window, because the thread cannot finish until the warning
    // is answered.
    if (driver.hasWindow("Ошибка выполнения транзакции")) {
        auto warning = driver.window("Ошибка выполнения транзакции");
        EXPECT_EQ(warning.text(lib::WarningNumberControl), "34");
        warning.press(lib::WarningButton6);
        // Added only after the button is pressed: the thread assigns second once ExchangeOrder
        // returns, and that would overwrite an earlier suffix.
        result->second += "|34";
    }
    return *result;
}

TEST_F(DataFolder, ExchangeOrderMovesInsideTheParentAndStopsAtItsEdge)
{
    seed("S7ED", units);
    // c goes from 3 to 2 and b takes the 3. The steps below start from this order, so they cannot
    // be rearranged.
    EXPECT_EQ(exchangeOn("c", lib::OrderStep::Up, 10), std::make_pair(true, std::string("c|2")));
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}),
              (std::vector<std::string>{"1|1|a", "1|2|c", "1|3|b", "2|1|d"}));
    // b is now the last of group 1, and the next record, d, belongs to group 2.
    EXPECT_EQ(exchangeOn("b", lib::OrderStep::Down, 10), std::make_pair(false, std::string("b|3")));
    EXPECT_EQ(exchangeOn("d", lib::OrderStep::Up, 10), std::make_pair(false, std::string("d|1")));
    // The same rows as after the first step, so the two refused steps wrote nothing.
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}),
              (std::vector<std::string>{"1|1|a", "1|2|c", "1|3|b", "2|1|d"}));
}

// Another station holds the file in a transaction longer than the time-out: warning 34, and
// neither row changes.
TEST_F(DataFolder, ExchangeOrderThatCannotStartGivesWarning34AndChangesNothing)
{
    seed("S7ED", units);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(fileOf("S7ED").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes SQLite's write lock at once instead of at the first write, so another
    // connection cannot begin writing while this one stays open.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto result = exchangeOn("b", lib::OrderStep::Up, 1);
    // Released only after exchangeOn has returned, so the lock outlasts the one-second time-out.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The buffer still shows b with its old order value 2; the 34 is the suffix exchangeOn adds
    // for the warning.
    EXPECT_EQ(result, std::make_pair(false, std::string("b|2|34")));
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}), unchanged);
}

} // namespace
