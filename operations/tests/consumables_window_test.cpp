// The consumables window TRLPU155 on the hospital fixture, driven as a user drives it: a
// department's invoices coloured by how much of them is issued, attaching an invoice to the
// department, issuing from a line to a device and to its department and taking it back.
#include "operations/tests/consumables_fixture.h"

#include "hospital/tests/hospital_fixture.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <string>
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

    // Opens the tree down to the surgery's devices and chooses the row starting with the text.
    static void chooseRow(lib::DriverWindow& w, const std::string& text)
    {
        w.expand(Tree, rowOf(w, "Городская больница № 1"));
        w.expand(Tree, rowOf(w, "Главный корпус"));
        w.expand(Tree, rowOf(w, "1 Хирургия"));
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
         {line("I1", 1, "10", "100", "10"), line("I2", 1, "10", "100", "3"), line("I3", 1, "10", "100")});
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU155"); });
    auto w = driver.window(Title);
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
        {"2 Реанимация", "I2", "3.00", LightYellow},               // a part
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
    driver.start([] { lib::callProcedure("TRLPU155"); });
    auto w = driver.window(Title);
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

} // namespace
} // namespace operations
