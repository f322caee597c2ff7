// The consumables window TRLPU155 on the hospital fixture, driven as a user drives it: a
// department's invoices coloured by how much of them is issued, attaching an invoice to the
// department, issuing from a line to a device and to its department and taking it back.
#include "operations/tests/consumables_fixture.h"

#include "data/directory/table_directory.h"
#include "hospital/tests/hospital_fixture.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/accessible_tabs.h"
#include "library/testing/test_room.h"
#include "library/testing/window_driver.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace operations {
namespace {

using testing::Day;
using testing::invoice;
using testing::line;

constexpr const char* Title = "Расходные материалы, накладные";
constexpr const char* Tree = "?Q:BR";
constexpr const char* Invoices = "?Q:BR:1";
constexpr const char* AllInvoices = "?Q:BR:3";
constexpr const char* DepartmentItems = "?Q:BR:4";
constexpr const char* DeviceItems = "?Q:BR:5";
constexpr const char* Remaining = "?Q:BR:6";
constexpr int Green = rt::colourNumber(0, 255, 0), LightYellow = rt::colourNumber(255, 255, 128),
              Silver = rt::colourNumber(192, 192, 192);

using testing::trimmed;

class ConsumablesWindowTest : public testing::ConsumablesTest {
protected:
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        hospital::testing::writeHospital();
    }

    // The first tree row whose text starts with the text; fails when there is none.
    static int rowOf(lib::DriverWindow& w, const std::string& text)
    {
        for (int row = 1; row <= w.rowCount(Tree); ++row)
            if (trimmed(w.cell(Tree, row, 1)).rfind(text, 0) == 0)
                return row;
        ADD_FAILURE() << "no row " << text;
        return 1;
    }

    // Opens the window.
    static lib::DriverWindow open(lib::WindowDriver& driver)
    {
        driver.start([] { lib::callProcedure("TRLPU155"); });
        return driver.window(Title);
    }

    // Opens the tree down to the surgery's devices.
    static void openSurgery(lib::DriverWindow& w)
    {
        w.expand(Tree, rowOf(w, "Городская больница № 1"));
        w.expand(Tree, rowOf(w, "Главный корпус"));
        w.expand(Tree, rowOf(w, "1 Хирургия"));
    }

    // Opens the tree down to the surgery's devices and chooses the row starting with the text.
    static void chooseRow(lib::DriverWindow& w, const std::string& text)
    {
        openSurgery(w);
        w.choose(Tree, rowOf(w, text));
    }

    // The background of the first cell of the list's row.
    static int background(lib::DriverWindow& w, const char* list, int row)
    {
        return w.window().cellStyle(w.number(list), row, 1).background;
    }
};

TEST_F(ConsumablesWindowTest, TheDepartmentsInvoicesAreColouredByHowMuchOfThemIsIssued)
{
    // One invoice in each department.
    seed("AN0", {invoice("I1", "O1", Day, 1), invoice("I2", "O2", Day, 2), invoice("I3", "O3", Day, 3),
                 invoice("I4", "O4", Day, 4), invoice("I5", "", Day, 5)});
    seed("AN1",
         {line("I1", 1, "10", "100", "10"), line("I2", 1, "10", "100", "3.5"), line("I3", 1, "10", "100")});
    lib::WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(w.cell(Tree, 1, 1), "    Л П У");
    EXPECT_TRUE(w.hidden("?TAB1"));
    EXPECT_TRUE(w.hidden("?TAB2"));
    w.expand(Tree, rowOf(w, "Городская больница № 1"));
    w.expand(Tree, rowOf(w, "Главный корпус"));

    const struct {
        const char* department;
        const char* invoice;
        const char* used;
        int background;
    } cases[] = {
        {"1 Хирургия", "I1", "10.00", Green},                      // everything issued
        {"2 Реанимация", "I2", "3.50", LightYellow},               // a part
        {"3 Приёмное отделение", "I3", "0.00", rt::DefaultColour}, // nothing
        {"4     Кабинет УЗИ", "I4", "0.00", Green},                // no lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.department);
        w.choose(Tree, rowOf(w, c.department));
        EXPECT_FALSE(w.hidden("?TAB1"));
        EXPECT_TRUE(w.hidden("?TAB2"));
        ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(Invoices) == 1; }));
        EXPECT_EQ(trimmed(w.cell(Invoices, 1, 6)), c.invoice);
        EXPECT_EQ(trimmed(w.cell(Invoices, 1, 4)), c.used);
        EXPECT_EQ(background(w, Invoices, 1), c.background);
    }

    // Only the invoice without a department waits to be attached; attached, it is the department's.
    w.choose(Tree, rowOf(w, "1 Хирургия"));
    w.choose("?SHEET2", 2);
    ASSERT_EQ(w.rowCount(AllInvoices), 1);
    EXPECT_EQ(trimmed(w.cell(AllInvoices, 1, 4)), "I5");
    w.choose(AllInvoices, 1).press("?BLEFT");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(Invoices) == 2; }));
    EXPECT_EQ(w.rowCount(AllInvoices), 0);
    w.press("?CANCELBUTTON");
    EXPECT_EQ(stored("AN0", "AN0:KID", {"AN0:ID", "AN0:IDO"})[4], "I5|O1");
}

TEST_F(ConsumablesWindowTest, ConsumablesAreIssuedToADeviceAndItsDepartmentAndTakenBack)
{
    seed("AN0", {invoice("I1", "O1", Day, 1), invoice("I2", "O2", Day, 2)});
    seed("AN1", {line("I1", 1, "10", "100"), line("I2", 1, "5", "50")});
    lib::WindowDriver driver;
    auto w = open(driver);
    chooseRow(w, "Шприцы");
    EXPECT_TRUE(w.hidden("?TAB1"));
    EXPECT_FALSE(w.hidden("?TAB2"));
    ASSERT_EQ(w.rowCount(Remaining), 1); // only the lines of the device's department
    EXPECT_EQ(trimmed(w.cell(Remaining, 1, 1)), "10");

    auto issue = [&](const char* arrow, const char* answer) {
        w.choose(Remaining, 1).press(arrow);
        driver.window("Сколько?").type(1, answer).press("Ok");
    };
    issue("?BISS:5", "3");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(DeviceItems) == 1; }));
    EXPECT_EQ(trimmed(w.cell(DeviceItems, 1, 6)), "3");
    EXPECT_EQ(trimmed(w.cell(DeviceItems, 1, 7)), "30.00");
    ASSERT_TRUE(driver.runUntil([&] { return trimmed(w.cell(Remaining, 1, 1)) == "7"; }));

    // Asked for more than is left, the department receives the remainder; the line shows as spent.
    issue("?BISS:4", "12");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(DepartmentItems) == 1; }));
    EXPECT_EQ(trimmed(w.cell(DepartmentItems, 1, 6)), "7");
    EXPECT_EQ(trimmed(w.cell(DepartmentItems, 1, 11)), "1");
    ASSERT_TRUE(driver.runUntil([&] { return trimmed(w.cell(Remaining, 1, 1)).empty(); }));
    EXPECT_EQ(w.window().cellStyle(w.number(Remaining), 1, 2).background, Silver);

    // With nothing left, an issue asks nothing.
    w.choose(Remaining, 1).press("?BISS:5");
    EXPECT_FALSE(driver.hasWindow("Сколько?"));

    w.choose(DeviceItems, 1).press("?BRET:5");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(DeviceItems) == 0; }));
    ASSERT_TRUE(driver.runUntil([&] { return trimmed(w.cell(Remaining, 1, 1)) == "3"; }));
    w.press("?CANCELBUTTON");
    EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:KOLI"}), (std::vector<std::string>{"7", ""}));
    EXPECT_EQ(stored("AA155", "AA155:KNSPS", {"AA155:IDMTO", "AA155:PR", "AA155:KOL"}),
              (std::vector<std::string>{"O1|1|7"}));
}

TEST_F(ConsumablesWindowTest, AnInvoiceIsTakenFromTheDepartmentOnlyWhenNothingOfItIsIssued)
{
    seed("AN0", {invoice("I1", "O1", Day, 1)});
    seed("AN1", {line("I1", 1, "10", "100", "2")});
    seed("AA155", {{{"AA155:IDMTO", "O1"},
                    {"AA155:PR", "1"},
                    {"AA155:IDN", "I1"},
                    {"AA155:PS", "1"},
                    {"AA155:KOL", "2"},
                    {"AA155:NAME", "Электроды"}}});
    // The accounting system's spreadsheet brings one invoice without a department.
    lib::setJobStarters(
        [](std::string_view action, std::string_view key) {
            if (action == "EXEC" && key == "0,201,1") {
                rt::TableCopy& invoices = testdata::table("AN0");
                invoices.record().clear();
                for (const auto& [field, value] : invoice("I9", "", Day + 1, 1))
                    invoices.record().setText(field, value);
                invoices.add();
            }
            return std::string();
        },
        {});
    struct Forget {
        ~Forget() { lib::setJobStarters({}, {}); }
    } forget;
    lib::WindowDriver driver;
    auto w = open(driver);
    chooseRow(w, "1 Хирургия");
    w.choose(Invoices, 1).press("?BRIGHT");
    w.choose("?SHEET2", 2);
    EXPECT_EQ(w.rowCount(Invoices), 1); // two are issued to the department
    EXPECT_EQ(w.rowCount(AllInvoices), 0);

    w.choose(Tree, rowOf(w, "Шприцы"));
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(DepartmentItems) == 1; }));
    w.choose(DepartmentItems, 1).press("?BRET:4");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(DepartmentItems) == 0; }));

    w.choose(Tree, rowOf(w, "1 Хирургия"));
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(Invoices) == 1; }));
    w.choose(Invoices, 1).press("?BRIGHT");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(Invoices) == 0; }));
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(AllInvoices) == 1; }));
    EXPECT_EQ(trimmed(w.cell(AllInvoices, 1, 4)), "I1");

    w.press("?BXLS");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(AllInvoices) == 2; }));
    EXPECT_EQ(trimmed(w.cell(AllInvoices, 1, 4)), "I9"); // the newest first
    w.press("?CANCELBUTTON");
    EXPECT_EQ(stored("AN0", "AN0:KID", {"AN0:ID", "AN0:IDO"}), (std::vector<std::string>{"I1|", "I9|"}));
    EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:KOLI"}), (std::vector<std::string>{""}));
}

TEST_F(ConsumablesWindowTest, AComponentRowStandsForTheDeviceAndOffersItsDepartmentsLines)
{
    seed("AN0", {invoice("I1", "O1", Day, 1)});
    seed("AN1", {line("I1", 1, "10", "100", "1")});
    seed("AA155", {{{"AA155:IDMTO", "C1"},
                    {"AA155:IDN", "I1"},
                    {"AA155:PS", "1"},
                    {"AA155:KOL", "1"},
                    {"AA155:NAME", "Электроды"}}});
    lib::WindowDriver driver;
    auto w = open(driver);
    openSurgery(w);
    w.expand(Tree, rowOf(w, "Набор хирургический"));
    w.choose(Tree, rowOf(w, "Зажим"));
    EXPECT_FALSE(w.hidden("?TAB2"));
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount(DeviceItems) == 1 && w.rowCount(Remaining) == 1; }));
    EXPECT_EQ(trimmed(w.cell(Remaining, 1, 1)), "9");
    w.choose(Remaining, 1).press("?BISS:5");
    driver.window("Сколько?").type(1, "2").press("Ok");
    ASSERT_TRUE(driver.runUntil([&] { return trimmed(w.cell(DeviceItems, 1, 6)) == "3"; }));
    w.press("?CANCELBUTTON");
    EXPECT_EQ(stored("AA155", "AA155:KNSPS", {"AA155:IDMTO", "AA155:KOL"}),
              (std::vector<std::string>{"C1|3"}));
}

// Opened to pick, the window hides its filter boxes and a double-click on a device row takes it:
// the answer is 1 with the device in its buffer.
TEST_F(ConsumablesWindowTest, ToPickTheTreeTakesTheDoubleClickedDevice)
{
    struct Answer {
        long response = 0;
        std::string device;
        bool ended = false;
    };
    auto answer = std::make_shared<Answer>();
    lib::WindowDriver driver;
    driver.start([answer] {
        data::TableDirectory("", "AA15", 1, 0);
        glo::thread().REQUEST = glo::request::Select;
        lib::callProcedure("TRLPU155");
        answer->response = glo::thread().RESPONSE;
        const rt::Record& r = table("AA15").record();
        answer->device = std::string(rt::clip(r.text(r.description().fieldIndex("AA15:IDMT"))));
        data::TableDirectory("", "AA15", 0, 0);
        answer->ended = true;
    });
    auto w = driver.window(Title);
    for (const char* box : {"?NOOS", "?PRU", "?PRS"})
        EXPECT_TRUE(w.hidden(box)) << box;
    openSurgery(w);
    w.doubleClick(Tree, rowOf(w, "Шприцы"));
    ASSERT_TRUE(driver.runUntil([&] { return answer->ended; }));
    EXPECT_EQ(answer->response, 1);
    EXPECT_EQ(answer->device, hospital::testing::id::Syringes);
}

TEST_F(ConsumablesWindowTest, TheBoxesFilterTheDevices)
{
    const struct {
        const char* box;
        std::vector<std::string> shown; // of the ventilator, syringes, tonometer, set, monitor
    } cases[] = {
        {"?NOOS", {"Шприцы", "Тонометр", "Монитор пациента"}},
        {"?PRU", {"Аппарат ИВЛ", "Набор хирургический", "Монитор пациента"}},
        {"?PRS", {"Тонометр", "Набор хирургический", "Монитор пациента"}}, // the monitor by its instrument
    };
    lib::WindowDriver driver;
    auto w = open(driver);
    openSurgery(w);
    auto shown = [&] {
        std::vector<std::string> out;
        for (const char* name :
             {"Аппарат ИВЛ", "Шприцы", "Тонометр", "Набор хирургический", "Монитор пациента"})
            for (int row = 1; row <= w.rowCount(Tree); ++row)
                if (trimmed(w.cell(Tree, row, 1)).rfind(name, 0) == 0) {
                    out.push_back(name);
                    break;
                }
        return out;
    };
    EXPECT_EQ(shown().size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        w.check(c.box);
        EXPECT_TRUE(driver.runUntil([&] { return shown() == c.shown; }));
        w.check(c.box, false);
        EXPECT_TRUE(driver.runUntil([&] { return shown().size() == 5u; }));
    }
    w.press("?CANCELBUTTON");
}

} // namespace
} // namespace operations

namespace operations {
namespace {

// At its opening size, before a row shows the sheet's tabs, the tree takes the window's room: the
// sheet below it, showing no tab, keeps none of it.
TEST_F(ConsumablesWindowTest, TheTreeTakesTheRoomOfTheWindowAtItsOpeningSize)
{
    lib::WindowDriver driver;
    auto w = open(driver);
    ASSERT_TRUE(w.hidden("?TAB1") && w.hidden("?TAB2"));
    auto* tree = qobject_cast<QTreeWidget*>(w.widget(Tree));
    ASSERT_NE(tree, nullptr);
    const int rowHeight = tree->visualItemRect(tree->topLevelItem(0)).height();
    ASSERT_GT(rowHeight, 0);
    const int rowsShown = tree->viewport()->height() / rowHeight;
    EXPECT_GE(rowsShown, 16) << tree->height() << " of " << w.window().frame()->height();
    EXPECT_GT(tree->height(), w.window().frame()->height() / 2);
}

} // namespace
} // namespace operations

namespace operations {
namespace {

// The first time a department is chosen, its invoices fill the list as far as it has room: the list
// measures its page once its tab shows at its height, not while the tab has only just come back.
TEST_F(ConsumablesWindowTest, ADepartmentsInvoicesFillTheListTheFirstTimeItIsChosen)
{
    std::vector<testdata::Values> seven;
    for (int n = 1; n <= 7; ++n)
        seven.push_back(invoice("I" + std::to_string(n), "O1", Day + n, n));
    seed("AN0", seven);
    lib::TestRoom room;
    lib::WindowDriver driver;
    auto w = open(driver);
    ASSERT_TRUE(w.hidden("?TAB1"));
    w.expand(Tree, rowOf(w, "Городская больница № 1"));
    w.expand(Tree, rowOf(w, "Главный корпус"));
    w.choose(Tree, rowOf(w, "1 Хирургия"));
    ASSERT_FALSE(w.hidden("?TAB1"));
    auto* list = qobject_cast<QTreeWidget*>(w.widget(Invoices));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->topLevelItemCount(), 0);
    const int shown = list->viewport()->height() / list->visualItemRect(list->topLevelItem(0)).height();
    EXPECT_GE(shown, 6);
    EXPECT_EQ(w.rowCount(Invoices), std::min(shown, 7));
    w.press("?CANCELBUTTON");
}

// A screen reader is offered the tabs the window shows for the chosen row, and cannot press the one it
// hides to reach its page.
TEST_F(ConsumablesWindowTest, AHiddenTabIsNeitherOfferedNorPressedThroughAccessibility)
{
    lib::WindowDriver driver;
    auto w = open(driver);
    w.expand(Tree, rowOf(w, "Городская больница № 1"));
    w.expand(Tree, rowOf(w, "Главный корпус"));
    w.expand(Tree, rowOf(w, "1 Хирургия"));
    const struct {
        const char* row;
        const char* shown;
        const char* hidden;
        const char* title;
    } cases[] = {
        {"1 Хирургия", "?TAB1", "?TAB2", "Накладные в отделении"},
        {"Шприцы", "?TAB2", "?TAB1", "Расходные материалы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        w.choose(Tree, rowOf(w, c.row));
        ASSERT_TRUE(w.hidden(c.hidden));
        EXPECT_EQ(lib::offeredTabs(w, c.shown), std::vector<std::string>{c.title});
        EXPECT_FALSE(lib::pressOfferedTab(w, c.hidden));
        EXPECT_FALSE(w.window().isCurrentTab(w.number(c.hidden)));
        EXPECT_TRUE(lib::pressOfferedTab(w, c.shown));
        EXPECT_TRUE(w.window().isCurrentTab(w.number(c.shown)));
    }
    w.press("?CANCELBUTTON");
}

} // namespace
} // namespace operations
