// The act OS-2: a new act copied from the selected one, the departments, and the lines of a device
// with its components added, totalled and deleted as a set.
#include "operations/tests/acts_fixture.h"

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "library/warnings/warning_content.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace operations::os2_acts {
namespace {

namespace hid = testing::hid;

constexpr const char* Title = "Печать Формы ОС-2 (внутреннее перемещение ОС)";
constexpr const char* NewRecord = "Добавление записи";
constexpr const char* DeleteQuestion = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";
// Three no-break spaces that stand before a component's name in a set. In UTF-8 each takes two
// bytes, so Indent.size() counts bytes and not characters.
const std::string Indent = "\u00A0\u00A0\u00A0";

// The day that open() fixes the clock to. Seeded and expected dates are counted from it, so the
// results do not depend on the day of the run.
const long Today = rt::dayNumber(2024, 3, 5);

// Strips ordinary leading spaces, so that a padded number in a cell can be compared with plain
// digits. Text made of spaces alone gives an empty string; without that case substr would be
// called with npos and throw.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

class Os2Test : public testing::ActsTest {
protected:
    static void open(lib::WindowDriver& driver)
    {
        // The clock has to be fixed before the procedure starts, because a new act takes its date
        // from it.
        driver.fixClock(Today, rt::timeNumber(10, 0, 0));
        driver.start([] {
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAOC2");
        });
    }

    // Opens the list and a new act from it: the list's window and the act's.
    static std::pair<lib::DriverWindow, lib::DriverWindow> newAct(lib::WindowDriver& driver)
    {
        // The act's window must be fetched before a line form opens: both carry the title
        // NewRecord, and once a line form is open the tests use that title to reach the line.
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        return {w, driver.window(NewRecord)};
    }

    // The rows of the act's line list: number, set number and name.
    static std::vector<std::string> lines(lib::DriverWindow& act)
    {
        std::vector<std::string> out;
        // Rows and columns are counted from 1. A hand-written line has no set number, so its
        // middle part is empty, as in "3||Стол".
        for (int row = 1; row <= act.rowCount("?Lines"); ++row)
            out.push_back(trimmed(act.cell("?Lines", row, 1)) + "|" + act.cell("?Lines", row, 2) + "|" +
                          act.cell("?Lines", row, 3));
        return out;
    }
};

TEST_F(Os2Test, ANewActFollowsTheSelectedOneWithoutItsLines)
{
    // The source act is three days old, so a date copied from it would differ from Today and be
    // noticed.
    seed("AOC2", {{{"AOC2:ID", "A7"},
                   {"AOC2:N", "7"},
                   {"AOC2:DN", std::to_string(Today - 3)},
                   {"AOC2:NAME", "ГКБ"},
                   {"AOC2:SNAMEC", "Хирургия"},
                   {"AOC2:SNAMEP", "Реанимация"},
                   {"AOC2:DX1", "Исправен"},
                   {"AOC2:FIOS", "Иванов"},
                   {"AOC2:FIOGBP", "Петрова"}}});
    seed("AOC21", {{{"AOC21:ID", "A7"}, {"AOC21:PP", "1"}, {"AOC21:NAME", "Стол"}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    // The row is chosen before the insert because the selected act is the one the new act is
    // copied from.
    w.choose("?List", 1).press("?Insert");
    auto act = driver.window(NewRecord);
    // The number is not copied but counted on from the selected act: 7 gives 8. The date is
    // replaced by today's.
    EXPECT_EQ(act.value("?AOC2:N"), "8");
    EXPECT_EQ(act.value("?AOC2:DN"), std::to_string(Today));
    EXPECT_EQ(act.value("?AOC2:NAME"), "ГКБ");
    EXPECT_EQ(act.value("?AOC2:SNAMEC"), "Хирургия");
    EXPECT_EQ(act.value("?AOC2:SNAMEP"), "Реанимация");
    EXPECT_EQ(act.value("?AOC2:DX1"), "Исправен");
    EXPECT_EQ(act.value("?AOC2:FIOS"), "Иванов");
    EXPECT_EQ(act.value("?AOC2:FIOGBP"), "Петрова");
    EXPECT_EQ(act.rowCount("?Lines"), 0);
    act.press("?OK");
    // Act "7" selected again while an act "8" of today exists: the new act of today takes "9".
    ASSERT_EQ(w.cell("?List", 2, 2), "7");
    // Act "7" is in row 2 because the act just saved is dated today and is listed above the older
    // one. Counting on from 7 alone would give 8 again, which today's act already has.
    w.choose("?List", 2).press("?Insert");
    ASSERT_TRUE(driver.hasWindow(NewRecord));
    auto next = driver.window(NewRecord);
    EXPECT_EQ(next.value("?AOC2:N"), "9");
    next.press("?OK");
    EXPECT_FALSE(driver.hasWindow(NewRecord));
    w.press("?Close");
    // The key puts the newer date first, so both acts of today precede "7", and "8" comes before
    // "9". The stored rows are read after the list is closed; storedNow serves the checks made
    // while windows are still open.
    EXPECT_EQ(stored("AOC2", "AOC2:KDN", {"AOC2:N"}), (std::vector<std::string>{"8", "9", "7"}));
}

TEST_F(Os2Test, TheDepartmentsFillTheReceiverButNotTheSender)
{
    standInTree(hid::Surgery);
    lib::WindowDriver driver;
    auto [w, act] = newAct(driver);
    EXPECT_EQ(act.value("?AOC2:N"), "1");
    act.press("?BSENDER");
    EXPECT_EQ(act.value("?AOC2:SNAMEC"), "Хирургия");
    // The sender button brings the department's name but leaves the person's field empty.
    EXPECT_EQ(act.value("?AOC2:FIOS"), "");
    act.press("?BRECEIVER");
    EXPECT_EQ(act.value("?AOC2:SNAMEP"), "Хирургия");
    // Each opening of the tree adds its mode and a semicolon, so two presses in mode 3 give
    // "3;3;".
    EXPECT_EQ(modes, "3;3;");
    cancel(driver, act);
    w.press("?Close");
    EXPECT_TRUE(stored("AOC2", "AOC2:KDN", {"AOC2:N"}).empty());
}

TEST_F(Os2Test, ALinesTotalIsItsQuantityTimesItsUnitPriceTypedWithAPointOrADecimalComma)
{
    // With a quantity of 3, 1500.50 gives 4501.5 and 0.25 gives 0.75. The totals are written with
    // a point and without a trailing zero, whichever separator was typed.
    const struct {
        const char* unitPrice;
        const char* total;
    } cases[] = {{"1500.50", "4501.5"}, {"1500,50", "4501.5"}, {"0,25", "0.75"}};
    lib::WindowDriver driver;
    auto [w, act] = newAct(driver);
    for (const auto& c : cases) {
        act.press("?LinesInsert");
        auto line = driver.window(NewRecord);
        line.type("?AOC21:KOL", "3").type("?AOC21:CENA1", c.unitPrice);
        // The total is checked before OK is pressed, so it must follow from the typing and not
        // from the saving of the line.
        EXPECT_EQ(line.value("?AOC21:CENA"), c.total) << c.unitPrice;
        line.press("?OK");
    }
    act.press("?OK");
    w.press("?Close");
    EXPECT_EQ(stored("AOC21", "AOC21:KID", {"AOC21:CENA"}),
              (std::vector<std::string>{"4501.5", "4501.5", "0.75"}));
}

TEST_F(Os2Test, ADeviceBringsItsComponentsAndTheSetIsDeletedTogether)
{
    standInTree(hid::SurgicalSet);
    lib::WindowDriver driver;
    auto [w, act] = newAct(driver);
    // A hand-written line numbered 3 first; the set numbered 1 before it moves it down.
    act.press("?LinesInsert");
    driver.window(NewRecord).type("?AOC21:PP", "3").type("?AOC21:NAME", "Стол").press("?OK");
    act.press("?LinesInsert");
    auto cancelled = driver.window(NewRecord);
    // The set is brought into a line form that is then cancelled. The list must show the
    // hand-written line alone afterwards, with no component left behind and its number still 3.
    cancelled.press("?BDEVICE");
    cancel(driver, cancelled);
    EXPECT_EQ(lines(act), std::vector<std::string>{"3||Стол"});
    act.press("?LinesInsert");
    auto line = driver.window(NewRecord);
    // The number is typed before the device button is pressed, so the set is placed from 1: the
    // device takes 1 and its two components 2 and 3.
    line.type("?AOC21:PP", "1").press("?BDEVICE");
    line.type("?AOC21:KOL", "3").type("?AOC21:CENA1", "1500.50");
    EXPECT_EQ(line.value("?AOC21:CENA"), "4501.5");
    line.press("?OK");
    const auto set =
        storedNow(driver, "AOC21", "AOC21:KID", {"AOC21:PP", "AOC21:SPP", "AOC21:INVN", "AOC21:NAME"});
    // One device, two components and the hand-written line. The latter moves by the two
    // components, from 3 to 5.
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set[0], "1|||Набор хирургический НХ-1");
    // The clamp has an inventory number but no OKOF code: none on its line.
    EXPECT_EQ(set[1], "2|1||" + Indent + "Зажим З-1");
    // The first 5 characters are "3|2||" and the indent follows; the rest of the component's name
    // is not compared.
    EXPECT_EQ(set[2].substr(0, 5 + Indent.size()), "3|2||" + Indent);
    EXPECT_EQ(set[3], "5|||Стол");
    // Deleting component "1" takes "2" with it; the next device line stays.
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    // Row 2 is the first component. Two rows remain, the device and the hand-written line, and
    // their stored numbers stay 1 and 5: the gap is not closed.
    act.choose("?Lines", 2).press("?LinesDelete");
    driver.verifyScriptDone();
    EXPECT_EQ(act.rowCount("?Lines"), 2);
    EXPECT_EQ(act.cell("?Lines", 2, 3), "Стол");
    act.press("?OK");
    w.press("?Close");
    EXPECT_EQ(stored("AOC21", "AOC21:KID", {"AOC21:PP", "AOC21:SPP"}),
              (std::vector<std::string>{"1|", "5|"}));
}

// The prices are numbers: a price typed with a decimal comma is stored as the number it is.
TEST_F(Os2Test, APriceTypedWithADecimalCommaIsStoredAsItsNumber)
{
    lib::WindowDriver driver;
    auto [w, act] = newAct(driver);
    act.press("?LinesInsert");
    auto line = driver.window(NewRecord);
    line.type("?AOC21:PP", "1").type("?AOC21:NAME", "Стол").type("?AOC21:CENA1", "1500,50");
    // The field itself turns "1500,50" into "1500.5" before the line is saved, and the stored
    // value below has the same form.
    EXPECT_EQ(line.value("?AOC21:CENA1"), "1500.5");
    line.press("?OK");
    act.press("?OK");
    w.press("?Close");
    EXPECT_EQ(stored("AOC21", "AOC21:KID", {"AOC21:NAME", "AOC21:CENA1"}),
              std::vector<std::string>{"Стол|1500.5"});
}

TEST_F(Os2Test, DeletingADeviceLineTakesItsSetAndAnAccountingNameIsShown)
{
    // The card has both NAMEMT and NAMEN. The line is expected to use NAMEN, followed by the
    // serial number.
    seed("AA15", {{{"AA15:IDMT", "M1"},
                   {"AA15:IDO", hid::Surgery},
                   {"AA15:NAMEMT", "Монитор"},
                   {"AA15:NAMEN", "Монитор прикроватный (учетное)"},
                   {"AA15:SERNUM", "S-9"}}});
    standInTree(hid::SurgicalSet);
    lib::WindowDriver driver;
    auto [w, act] = newAct(driver);
    act.press("?LinesInsert");
    driver.window(NewRecord).press("?BDEVICE").press("?OK");
    standInTree("M1");
    act.press("?LinesInsert");
    driver.window(NewRecord).press("?BDEVICE").press("?OK");
    EXPECT_EQ(storedNow(driver, "AOC21", "AOC21:KID", {"AOC21:PP", "AOC21:NAME"}).back(),
              "4|Монитор прикроватный (учетное). Зав.№S-9");
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    // Row 1 is the device itself, so its two components go with it. The line after them keeps
    // number 4.
    act.choose("?Lines", 1).press("?LinesDelete");
    driver.verifyScriptDone();
    EXPECT_EQ(storedNow(driver, "AOC21", "AOC21:KID", {"AOC21:PP", "AOC21:SPP"}),
              std::vector<std::string>{"4|"});
    cancel(driver, act);
    w.press("?Close");
}

TEST_F(Os2Test, ASetWhoseDeleteCannotStartStaysWhole)
{
    standInTree(hid::SurgicalSet);
    lib::WindowDriver driver;
    auto [w, act] = newAct(driver);
    act.press("?LinesInsert");
    driver.window(NewRecord).press("?BDEVICE").press("?OK");
    // The set as stored before the attempt; it is compared in full at the end, so even a partly
    // finished delete would show.
    const auto set = storedNow(driver, "AOC21", "AOC21:KID", {"AOC21:PP", "AOC21:SPP"});
    ASSERT_EQ(set.size(), 3u);
    // Another station holds the file for writing through the delete's whole wait.
    const std::string name = data::tableFileName(data::tableNumber("AOC21"));
    sqlite3* other = nullptr;
    // The table's file name carries a part that starts with "\!", which is cut off to leave the
    // path that SQLite can open.
    ASSERT_EQ(sqlite3_open(name.substr(0, name.find("\\!")).c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the delete
    // finds the file locked from its start.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::size_t windows = driver.windowTitles().size();
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    act.choose("?Lines", 1).press("?LinesDelete");
    // The delete first waits for the lock, and its warning appears as one window more than before.
    // The window count must therefore be taken before the press.
    ASSERT_TRUE(driver.runUntil([&] { return driver.windowTitles().size() > windows; }, 30000));
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "34");
    warning.press(lib::WarningButton6);
    // The lock is given up before the table is read again and the act is cancelled, so that
    // neither of them runs into it.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(storedNow(driver, "AOC21", "AOC21:KID", {"AOC21:PP", "AOC21:SPP"}), set);
    cancel(driver, act);
    w.press("?Close");
}

} // namespace
} // namespace operations::os2_acts
