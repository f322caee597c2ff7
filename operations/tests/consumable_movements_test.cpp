// Issuing consumables from an invoice line and taking them back: the line's used quantity stays the
// sum of its issue records, in decimal arithmetic, and a failed write leaves both as they were.
#include "operations/consumables.h"
#include "operations/tests/consumables_fixture.h"

#include "data/directory/table_file_names.h"
#include "library/testing/window_driver.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace operations {
namespace {

using consumables::Outcome;
using consumables::Receiver;
using testdata::table;
using testing::invoice;
using testing::line;

using testing::Day;
// An issue or its return involves the line and the issue record, and detaching involves the
// invoice, so the tests open and close the three together.
const char* const Tables[] = {"AN0", "AN1", "AA155"};

// Mode 1 opens the tables and 0 closes them. Each step below does both on its own thread, so every
// check reads what was stored and not a buffer left from the step before.
void openTables(int mode)
{
    for (const char* label : Tables)
        data::TableDirectory("", label, mode, 0);
}

// Each helper runs one operation on a thread of its own and returns its result through a shared
// pointer. The tests then compare two views that must agree: the used quantity on the invoice line
// and the issue records in AA155.
class ConsumableMovementsTest : public testing::ConsumablesTest {
protected:
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        seed("AN0", {invoice("I1", "O1", Day, 1)});
        seed("AN1", {line("I1", 1, "10", "100"), line("I2", 2, "0", "50"), line("I2", 3, "2", "20", "3")});
    }

    // Issues from the line to the receiver with the answer (none: the question cancelled); the
    // outcome and the remainder offered.
    static std::pair<Outcome, std::string> issue(const Receiver& receiver, long number,
                                                 std::optional<std::string> answer,
                                                 const std::string& invoice = "I1")
    {
        // The outcome starts as Failed, so a run that stops before the issue cannot pass for a
        // success.
        auto result = std::make_shared<std::pair<Outcome, std::string>>(Outcome::Failed, "");
        onThread([=] {
            openTables(1);
            // `issue` hands the remainder to this function and takes its answer as the quantity.
            // If the question is never put, the offered remainder stays empty.
            result->first = consumables::issue(receiver, invoice, number, [&](const std::string& remainder) {
                result->second = remainder;
                return answer;
            });
            openTables(0);
        });
        return *result;
    }

    // Takes back the receiver's record of the first line.
    static Outcome takeBack(const std::string& receiver)
    {
        auto result = std::make_shared<Outcome>(Outcome::Failed);
        onThread([=] {
            openTables(1);
            // `takeBack` gets its record through the buffer: receiver, invoice and line number are
            // enough to name it, and whether the receiver is a department need not be given.
            rt::Record& r = table("AA155").record();
            r.clear();
            r.setText("AA155:IDMTO", receiver);
            r.setText("AA155:IDN", "I1");
            r.setText("AA155:PS", "1");
            *result = consumables::takeBack(r);
            openTables(0);
        });
        return *result;
    }

    // The first line's used quantity and remainder as a list shows them.
    static std::string usedAndLeft()
    {
        auto result = std::make_shared<std::string>();
        onThread([=] {
            openTables(1);
            rt::TableCopy& lines = table("AN1");
            lines.record().clear();
            lines.record().setText("AN1:ID", "I1");
            lines.record().setText("AN1:PS", "1");
            // EXPECT is used rather than ASSERT so that the tables are still closed when the read
            // fails.
            EXPECT_EQ(lines.get(lines.description().keyIndex("AN1:KIDPS")), 0);
            *result =
                testdata::fieldText(lines, "AN1:KOLI") + "|" + consumables::remainderText(lines.record());
            openTables(0);
        });
        return *result;
    }

    // The rows come in the order of the receivers, so D2 stands between D1 and O1 although it is
    // served last.
    static std::vector<std::string> records()
    {
        return stored("AA155", "AA155:KIDMTMO",
                      {"AA155:IDMTO", "AA155:PR", "AA155:KOL", "AA155:CENA1", "AA155:CENA"});
    }
};

TEST_F(ConsumableMovementsTest, IssuesKeepTheUsedQuantityTheSumOfTheRecords)
{
    // The second member marks the receiver as a department; it is stored as 1 in `AA155:PR` and
    // stays blank for a device.
    const Receiver device{"D1"}, department{"O1", true}, other{"D2"};
    // The steps build on each other, so their order matters. A second issue to D1 joins its
    // record: 3 + 2 = 5, at 10 each 50. "1,5" with a comma counts as 1.5 and brings the used
    // quantity to 6.5. The 12 asked for next is cut to the remaining 3.5, so the line ends at 10
    // used and a blank remainder. Nought, a blank, a cancel and a formula change nothing.
    const struct {
        const char* name;
        Receiver receiver;
        std::optional<std::string> answer;
        Outcome outcome;
        const char* offered;
        const char* usedAndLeft;
        std::vector<std::string> records;
    } steps[] = {
        {"3 to a device", device, "3", Outcome::Done, "10", "3|7", {"D1||3|10|30"}},
        {"2 more to the device", device, "2", Outcome::Done, "7", "5|5", {"D1||5|10|50"}},
        {"a part to its department",
         department,
         "1,5",
         Outcome::Done,
         "5",
         "6.5|3.5",
         {"D1||5|10|50", "O1|1|1.5|10|15"}},
        {"nought", other, "0", Outcome::Nothing, "3.5", "6.5|3.5", {"D1||5|10|50", "O1|1|1.5|10|15"}},
        {"blank", other, "", Outcome::Nothing, "3.5", "6.5|3.5", {"D1||5|10|50", "O1|1|1.5|10|15"}},
        {"cancelled",
         other,
         std::nullopt,
         Outcome::Nothing,
         "3.5",
         "6.5|3.5",
         {"D1||5|10|50", "O1|1|1.5|10|15"}},
        {"a formula", other, "2+1", Outcome::Nothing, "3.5", "6.5|3.5", {"D1||5|10|50", "O1|1|1.5|10|15"}},
        {"more than is left",
         other,
         "12",
         Outcome::Done,
         "3.5",
         "10|",
         {"D1||5|10|50", "D2||3.5|10|35", "O1|1|1.5|10|15"}},
        {"nothing left",
         other,
         "1",
         Outcome::Nothing,
         "",
         "10|",
         {"D1||5|10|50", "D2||3.5|10|35", "O1|1|1.5|10|15"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const auto [outcome, offered] = issue(s.receiver, 1, s.answer);
        EXPECT_EQ(outcome, s.outcome);
        EXPECT_EQ(offered, s.offered);
        EXPECT_EQ(usedAndLeft(), s.usedAndLeft);
        EXPECT_EQ(records(), s.records);
    }
    // An issue starts on the day and has no end yet (0). The record carries its own name, model
    // and other details, so it can be read without the line.
    EXPECT_EQ(stored("AA155", "AA155:KIDMTMO",
                     {"AA155:DP", "AA155:ID", "AA155:IDN", "AA155:PS", "AA155:NAME", "AA155:MODEL",
                      "AA155:NAMEPR", "AA155:OKCM", "AA155:ED", "AA155:VID"})
                  .front(),
              std::to_string(Day) + "|0|I1|1|Электроды|ЭО-1|Завод|RU|шт|Электроды");

    // D1 held 5 of the 10 used, so 5 remain used. A repeated return finds no record and must not
    // subtract again. Once D2 and O1 have given back 3.5 and 1.5, the used quantity is zero, which
    // shows as blank.
    EXPECT_EQ(takeBack("D1"), Outcome::Done);
    EXPECT_EQ(usedAndLeft(), "5|5");
    EXPECT_EQ(takeBack("D1"), Outcome::Nothing); // taken back already
    EXPECT_EQ(takeBack("D2"), Outcome::Done);
    EXPECT_EQ(takeBack("O1"), Outcome::Done);
    EXPECT_EQ(usedAndLeft(), "|10");
    EXPECT_TRUE(records().empty());
}

TEST_F(ConsumableMovementsTest, TheQuantityIsAskedWithTheRemainder)
{
    // Only the first case issues anything; the rest must leave its 2.5 used and 7.5 left
    // untouched. Cancelling and closing the window count the same, and "=3" is refused although Ok
    // was pressed.
    const struct {
        const char* typed;
        const char* button; // '' closes the window with its close box
        Outcome outcome;
        const char* usedAndLeft;
    } cases[] = {
        {"2,5", "Ok", Outcome::Done, "2.5|7.5"},
        {"1", "Отменить", Outcome::Nothing, "2.5|7.5"},
        {"1", "", Outcome::Nothing, "2.5|7.5"},
        {"=3", "Ok", Outcome::Nothing, "2.5|7.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The optional stays empty until the issue has returned, which tells an unfinished run
        // from one with an outcome.
        auto outcome = std::make_shared<std::optional<Outcome>>();
        lib::WindowDriver driver;
        driver.start([outcome] {
            openTables(1);
            *outcome = consumables::issue({"D1"}, "I1", 1, consumables::askHowMuch);
            openTables(0);
        });
        auto question = driver.window("Сколько?");
        EXPECT_FALSE(question.value(1).empty());
        question.type(1, c.typed);
        if (*c.button)
            question.press(c.button);
        else
            question.close();
        // The outcome is set only after the window has closed, so the driver is kept running until
        // it arrives.
        ASSERT_TRUE(driver.runUntil([&] { return outcome->has_value(); }));
        EXPECT_EQ(**outcome, c.outcome);
        EXPECT_EQ(usedAndLeft(), c.usedAndLeft);
    }
}

TEST_F(ConsumableMovementsTest, NothingIsIssuedFromALineWithoutRemainder)
{
    for (const long number : {2L, 3L}) { // quantity 0; quantity below the used quantity
        SCOPED_TRACE(number);
        EXPECT_EQ(issue({"D1"}, number, "1", "I2").first, Outcome::Nothing);
    }
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:KOLI"}), (std::vector<std::string>{"", "", "3"}));
}

TEST_F(ConsumableMovementsTest, AnIssueBlockedByAnotherConnectionWritesNothing)
{
    // The second connection takes the file once the tables are open, before the issue.
    auto other = std::make_shared<sqlite3*>(nullptr);
    // The connection is closed and its lock released even if an ASSERT ends the test early. Being
    // declared before the driver, this object is destroyed after it.
    struct Close {
        std::shared_ptr<sqlite3*> db;
        ~Close()
        {
            sqlite3_exec(*db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(*db);
        }
    } close{other};
    auto outcome = std::make_shared<std::optional<Outcome>>();
    lib::WindowDriver driver;
    driver.start([outcome, other] {
        openTables(1);
        const std::string name = data::tableFileName(data::tableNumber("AA155"));
        // The table's name holds the database file, then "\!" and the rest; only the part before
        // the separator can be opened as a file.
        ASSERT_EQ(sqlite3_open(name.substr(0, name.find("\\!")).c_str(), other.get()), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once without writing anything, so the issue
        // that follows can read but cannot write.
        ASSERT_EQ(sqlite3_exec(*other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        *outcome = consumables::issue({"D1"}, "I1", 1, [](const std::string&) { return std::string("3"); });
        openTables(0);
    });
    // The transaction cannot start, or the write fails: the failed step's warning.
    ASSERT_TRUE(driver.runUntil([&] { return !driver.windowTitles().empty(); }, 30000))
        << (outcome->has_value() ? int(**outcome) : -1);
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_TRUE(warning.text(lib::WarningNumberControl) == "34" ||
                warning.text(lib::WarningNumberControl) == "15")
        << warning.text(lib::WarningNumberControl);
    // The issue waits inside the warning, so it returns its outcome only after the button is
    // pressed.
    warning.press(lib::WarningButton6);
    ASSERT_TRUE(driver.runUntil([&] { return outcome->has_value(); }, 30000));
    EXPECT_EQ(*outcome, Outcome::Failed);
    // The lock is given up before the checks open the tables again.
    sqlite3_exec(*other, "ROLLBACK", nullptr, nullptr, nullptr);
    // Line and issue record are both untouched, so the sum still holds after the failure.
    EXPECT_EQ(usedAndLeft(), "|10");
    EXPECT_TRUE(records().empty());
}

TEST_F(ConsumableMovementsTest, AnInvoiceShowsHowFarItIsIssued)
{
    // F1 is used up on both lines, 10 + 2.5 = 12.5, with the quantity "2,5" and the used "2.5"
    // counting as equal. P1 has 3 of 10 used and Z1 none.
    seed("AN1", {line("F1", 1, "10", "1", "10"), line("F1", 2, "2,5", "1", "2.5"),
                 line("P1", 1, "10", "1", "3"), line("Z1", 1, "10", "1")});
    // Z1 and E1 both have 0 used but differ in the result: an invoice without lines has nothing
    // left to issue and counts as Everything. The used total alone therefore does not decide it.
    const struct {
        const char* invoice;
        consumables::InvoiceUse use;
        const char* used;
    } cases[] = {
        {"F1", consumables::InvoiceUse::Everything, "12.5"},
        {"P1", consumables::InvoiceUse::Part, "3"},
        {"Z1", consumables::InvoiceUse::Nothing, "0"},
        {"E1", consumables::InvoiceUse::Everything, "0"}, // no lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        auto result = std::make_shared<consumables::InvoiceTotals>();
        onThread([result, invoice = std::string(c.invoice)] {
            openTables(1);
            *result = consumables::invoiceTotals(invoice);
            openTables(0);
        });
        EXPECT_EQ(consumables::invoiceUse(*result), c.use);
        EXPECT_EQ(result->used.toString(), c.used);
    }
}

TEST_F(ConsumableMovementsTest, AnInvoiceIsDetachedOnlyWhenNothingOfItIsIssued)
{
    // The step is held by value and called between opening and closing the tables, so each call
    // works on freshly opened ones.
    const auto run = [](std::function<Outcome()> step) {
        auto result = std::make_shared<Outcome>(Outcome::Failed);
        onThread([result, step] {
            openTables(1);
            *result = step();
            openTables(0);
        });
        return *result;
    };
    const auto department = [] { return stored("AN0", "AN0:KID", {"AN0:IDO"}).front(); };
    ASSERT_EQ(issue({"D1"}, 1, "3").first, Outcome::Done);
    // One issue record is enough to hold the invoice to its department; after the return below the
    // same call succeeds.
    EXPECT_EQ(run([] { return consumables::detach("I1"); }), Outcome::Nothing);
    EXPECT_EQ(department(), "O1");
    EXPECT_EQ(records().size(), 1u);

    ASSERT_EQ(takeBack("D1"), Outcome::Done);
    EXPECT_EQ(run([] { return consumables::detach("I1"); }), Outcome::Done);
    EXPECT_EQ(department(), ""); // among the invoices without a department now
    // Detaching leaves the lines as they are: I1's used quantity is blank because of the return,
    // and the 3 belongs to I2.
    EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:KOLI"}), (std::vector<std::string>{"", "", "3"}));

    EXPECT_EQ(run([] { return consumables::attach("I1", "O2"); }), Outcome::Done);
    EXPECT_EQ(department(), "O2");
    // An invoice that already has a department is not moved to another; it has to be detached
    // first.
    EXPECT_EQ(run([] { return consumables::attach("I1", "O3"); }), Outcome::Nothing);
    EXPECT_EQ(department(), "O2");
}

} // namespace
} // namespace operations
