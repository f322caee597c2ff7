// The hospital's and the region's comparison with the equipment standard: held against required per
// device-kind row in both trees, the rows a tree hides, the licence colour, the device list's links
// (the picker and the device card stand-ins under their names), and the region's districts.
#include "standards/tests/kinds_fixture.h"
#include "standards/tests/standards_fixture.h"

#include "library/globals/globals.h"
#include "library/testing/test_room.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <QScrollBar>
#include <QTreeWidget>

using namespace standardstest;
using kindstest::column;
using kindstest::rowOf;
using lib::WindowDriver;

namespace comparison_windows_test {

constexpr const char* Hospital = "Стандарты оснащения ЛПУ";
constexpr const char* Region = "Стандарты оснащения РЕГИОНА";
// The tree on the first tab of "?SHEET1", selected when the window opens. ByDepartment stands on
// the second tab, so the tests choose that tab before they expand or pick its rows.
constexpr const char* ByHelp = "?Q:BR";
constexpr const char* ByDepartment = "?Q:BR:1";
constexpr const char* Devices = "?Q";

// The clock is fixed to this day in SetUp, so the licence cases can be written as distances from
// it and give the same result on whatever day the tests run.
const std::int32_t Today = rt::dayNumber(2026, 6, 1);

// A device row of AA15, always in department O1 of LPU1, with its id doubling as the inventory
// number. A non-empty `component` makes it a part of another device, and a `removed` other than
// "0" marks it written off; the comparison leaves both sorts out of the held count.
Values device(const char* id, const char* name, const char* kind, const char* quantity = "1",
              const char* component = "", const char* removed = "0")
{
    return {{"AA15:IDMT", id},         {"AA15:IDO", "O1"},      {"AA15:IDLPU", "LPU1"},
            {"AA15:NAMEMT", name},     {"AA15:V", kind},        {"AA15:KOL", quantity},
            {"AA15:IDMTC", component}, {"AA15:DSBAL", removed}, {"AA15:INVN", id}};
}

// SetUp builds one hospital whose single surgical department meets one unit of the standard, and
// the tests read the resulting row texts. Those texts depend on the seeds together: the
// department's capacity picks the level, the level picks the requirement, and the devices of the
// row's kind give the held count. A changed seed therefore shifts expectations in several tests,
// the region's included.
class Comparison : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        driver.fixClock(Today, 0);
        // One kind of help with a unit for the department kind 5: levels 10, 20, ">"; three rows, the
        // third without any requirement.
        seed("BB9", {{{"B9:NUM", "1"}, {"B9:NAME", "Хирургия"}}});
        // A second kind of work with a unit for the same department kind, which the hospital does not
        // declare: neither tree shows it.
        seed("BB9", {{{"B9:NUM", "2"}, {"B9:NAME", "Терапия"}}});
        seed("BB91", {{{"B91:NUM", "1"}, {"B91:NAME", "Плановая помощь"}, {"B91:ID", "H1"}},
                      {{"B91:NUM", "2"}, {"B91:NAME", "Экстренная помощь"}, {"B91:ID", "H2"}}});
        seed("BB92",
             {{{"B912:ID", "H2"}, {"B912:NAME", "Приёмная"}, {"B912:CODOID", "5"}, {"B912:IDO", "U2"}}});
        seed("BB93", {{{"BB93:IDO", "U2"}, {"BB93:MAX", ">"}, {"BB93:IDM", "L9"}}});
        seed("BB94",
             {{{"BB94:IDO", "U2"}, {"BB94:NAME", "Дефибриллятор"}, {"BB94:V", "10"}, {"BB94:IDV", "R9"}}});
        seed("BB95", {{{"BB95:IDM", "L9"}, {"BB95:IDV", "R9"}, {"BB95:KOL", "1"}}});
        seed("BB92",
             {{{"B912:ID", "H1"}, {"B912:NAME", "Операционная"}, {"B912:CODOID", "5"}, {"B912:IDO", "U1"}}});
        // The bounds are text padded with blanks to four places, so they compare as numbers would,
        // and ">" sorts after the digits as the open top level. Capacity 15 is above "  10" and
        // within "  20", which selects L2.
        seed("BB93", {{{"BB93:IDO", "U1"}, {"BB93:MAX", "  10"}, {"BB93:IDM", "L1"}},
                      {{"BB93:IDO", "U1"}, {"BB93:MAX", "  20"}, {"BB93:IDM", "L2"}},
                      {{"BB93:IDO", "U1"}, {"BB93:MAX", ">"}, {"BB93:IDM", "L3"}}});
        // The BB94:V values 10, 20 and 30 tie these rows to the kinds in BB4 and to the devices'
        // AA15:V; the IDV values R1 to R3 are what requirements and device links refer to.
        seed("BB94", {{{"BB94:IDO", "U1"}, {"BB94:NAME", "Монитор"}, {"BB94:V", "10"}, {"BB94:IDV", "R1"}},
                      {{"BB94:IDO", "U1"}, {"BB94:NAME", "Насос"}, {"BB94:V", "20"}, {"BB94:IDV", "R2"}},
                      {{"BB94:IDO", "U1"}, {"BB94:NAME", "Стол"}, {"BB94:V", "30"}, {"BB94:IDV", "R3"}}});
        // Unit U1 has requirements under L2 alone. Were the department matched to L1 or L3, its
        // rows would have no required quantity and the hospital's trees would hide them, so a
        // wrong level shows at once.
        seed("BB95",
             {{{"BB95:IDM", "L2"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "2"}, {"BB95:COM", "По требованию"}},
              {{"BB95:IDM", "L2"}, {"BB95:IDV", "R2"}, {"BB95:KOL", "1"}}});
        // These names differ on purpose from those in BB94: the tree by help shows the row's own
        // name ("Монитор"), the tree by department the kind's name ("Монитор прикроватный"), so
        // each expected column tells which table was read.
        seed("BB4", {{{"BB4:V", "10"}, {"BB4:NAME", "Монитор прикроватный"}},
                     {{"BB4:V", "20"}, {"BB4:NAME", "Насос инфузионный"}},
                     {{"BB4:V", "30"}, {"BB4:NAME", "Стол операционный"}}});
        // The hospital declares the kind of work; a licence covers it.
        seed("AA1", {{{"AA1:ID", "LPU1"},
                      {"AA1:NAME", "Больница 1"},
                      {"AA1:OKATO1", "46"},
                      {"AA1:GAI", "1"},
                      {"AA1:OKATO2", "201"}}});
        seed("AA1LV", {{{"AA1LV:ID", "LPU1"}, {"AA1LV:KOD", "1"}}});
        seed("AA10", {{{"AA10:ID", "LPU1"}, {"AA10:IDF", "F1"}, {"AA10:NAME", "Главный корпус"}}});
        // A surgical department of capacity 15 (level 20), after a store without a unit in the branch's
        // order: the branch is shown because its second department has a unit.
        seed("AA11", {{{"AA11:IDF", "F1"},
                       {"AA11:IDO", "O1"},
                       {"AA11:ID", "LPU1"},
                       {"AA11:PP", "2"},
                       {"AA11:CODOID", "5"},
                       {"AA11:NAME", "Хирургическое отделение"},
                       {"AA11:MO", "15"}},
                      {{"AA11:IDF", "F1"},
                       {"AA11:IDO", "O2"},
                       {"AA11:ID", "LPU1"},
                       {"AA11:PP", "1"},
                       {"AA11:CODOID", "7"},
                       {"AA11:NAME", "Склад"},
                       {"AA11:MO", "15"}}});
        // A monitor, a removed one and a component monitor; a group of five pumps; a device of another
        // kind and a component of another kind.
        seed("AA15", {device("D1", "Монитор А", "10"), device("D2", "Монитор Б", "10", "1", "", "80000"),
                      device("D3", "Монитор В", "10", "1", "D9"), device("D4", "Насосы", "20", "5"),
                      device("D5", "Аппарат", "40"), device("D6", "Датчик", "40", "1", "D5")});
    }
    void TearDown() override { tearDown(); }

    // Gives LPU1 one licence and ties it to kind of work 1, the kind the hospital declares. Both
    // dates are day numbers written as text, with "0" for no date.
    void licence(const std::string& end, const std::string& annulled)
    {
        seed("AA1L", {{{"AL1L:ID", "LPU1"},
                       {"AL1L:IDL", "LIC1"},
                       {"AL1L:LIZENS", "1"},
                       {"AL1L:DATENDLIC", end},
                       {"AL1L:DATAN", annulled}}});
        seed("AA1V", {{{"AA1V:ID", "LPU1"}, {"AA1V:IDL", "LIC1"}, {"AA1V:KOD", "1"}}});
    }

    // The row count is read again on each pass because expanding a row adds its children right
    // below it. The loop thus reaches the new rows too and ends with the tree open to its full
    // depth.
    static void expandAll(lib::DriverWindow& w, const char* tree)
    {
        for (int r = 1; r <= w.rowCount(tree); ++r)
            w.expand(tree, r);
    }
    // Opens the window by its registered name and expands the first tree; a test that needs the
    // second one expands it itself after changing the tab.
    lib::DriverWindow openHospital()
    {
        driver.start([] { lib::callProcedure("TRLPUSTD"); });
        auto w = driver.window(Hospital);
        expandAll(w, ByHelp);
        return w;
    }
    // The monitor row of the first tree chosen, so that the device list shows its devices.
    lib::DriverWindow openAtMonitors()
    {
        auto w = openHospital();
        w.choose(ByHelp, rowOf(w, ByHelp, monitors_));
        return w;
    }
    // The stored device links as "device|row", for example "D5|R1" for device D5 counted under
    // device-kind row R1. It can be read while the window is still open.
    std::vector<std::string> links()
    {
        return storedNow(driver, "AA15V", "AA15V:KIDMTD", {"AA15V:IDMT", "AA15V:ID"});
    }

    // The picker's stand-in: it chooses the device `chosen_` and answers 1.
    void registerPicker()
    {
        // `chosen_` is read when the picker is called, not when it is registered, so a test may
        // change it between presses. The record found stays in the AA15 buffer for the caller; an
        // unknown id answers 2.
        lib::registerProcedure("BRAA15", [this] {
            rt::TableCopy& t = table("AA15");
            t.record().clear();
            t.record().setText(t.description().fieldIndex("AA15:IDMT"), chosen_);
            glo::thread().RESPONSE = t.get(t.description().keyIndex("AA15:KIDMT")) == 0 ? 1 : 2;
        });
    }

    // The windows stand in the program frame's window area, where the driver checks that each fits.
    lib::TestRoom room;
    // Declared after `room`, so it is destroyed first, while the window area its windows stand in
    // still exists.
    WindowDriver driver;
    std::string chosen_;
    // Held 1 of 2 required: D1 counts, D2 is written off and D3 is a component. Tests find the row
    // by this text, so it fits only while no link has been added.
    std::string monitors_ = "1/2 (По требованию) Монитор";
};

TEST_F(Comparison, TheHospitalSeesHeldAgainstRequiredAndNotTheRowsWithoutRequirement)
{
    auto w = openHospital();
    EXPECT_TRUE(w.fits());
    // "Стол" is missing because row R3 has no requirement, and the store because its department
    // kind 7 has no unit. The pumps read 5/1 since the group D4 counts with its quantity, not as
    // one device.
    EXPECT_EQ(column(w, ByHelp),
              (std::vector<std::string>{"ЛПУ", "Больница 1", "Хирургия", "Плановая помощь", "Главный корпус",
                                        "Хирургическое отделение", monitors_, "5/1 Насос"}));
    EXPECT_EQ(
        w.window().cellStyle(w.number(ByHelp), rowOf(w, ByHelp, "Хирургическое отделение"), 1).background,
        0x00C4FC03);
    w.choose("?SHEET1", 2);
    expandAll(w, ByDepartment);
    // Here the branch and its departments stand above the kind of help, and the store is listed
    // although nothing hangs under it. It comes first by its AA11:PP of 1. A requirement without a
    // comment leaves two blanks before the name.
    EXPECT_EQ(column(w, ByDepartment),
              (std::vector<std::string>{
                  "ЛПУ", "Больница 1", "Главный корпус", "Склад", "Хирургическое отделение",
                  "Плановая помощь", "1/2 (По требованию) Монитор прикроватный", "5/1  Насос инфузионный"}));
    w.press("?CANCELBUTTON");
}

// `end` and `annulled` are day numbers, 0 meaning that the date is not set; `red` is the expected
// colour of the kind of help's row.
struct LicenceCase {
    const char* what;
    std::int32_t end;
    std::int32_t annulled;
    bool red;
};

TEST_F(Comparison, AKindOfHelpWithoutAValidLicenceIsRed)
{
    // The end date is inclusive: a licence ending today still holds, one that ended yesterday does
    // not. An annulment ten days ago outweighs an end date a hundred days ahead, and a missing end
    // date counts as no valid licence rather than an unlimited one.
    const LicenceCase cases[] = {
        {"valid to today", Today, 0, false},
        {"expired", Today - 1, 0, true},
        {"annulled", Today + 100, Today - 10, true},
        {"no end date", 0, 0, true},
    };
    for (const LicenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so each case first clears that data and seeds
        // afresh. Otherwise the licences of earlier cases would pile up and a valid one could hide
        // the one under test.
        TearDown();
        SetUp();
        licence(std::to_string(c.end), std::to_string(c.annulled));
        auto w = openHospital();
        const auto style = w.window().cellStyle(w.number(ByHelp), rowOf(w, ByHelp, "Плановая помощь"), 1);
        EXPECT_EQ(style.text, c.red ? 0xFF : rt::DefaultColour);
        // The selected text colour is checked as well, so that the row stays red while the user
        // stands on it.
        EXPECT_EQ(style.selectedText, c.red ? 0xFF : rt::DefaultColour);
        w.press("?CANCELBUTTON");
    }
}

TEST_F(Comparison, TheDeviceListFollowsTheDeviceKindRow)
{
    auto w = openHospital();
    w.choose(ByHelp, rowOf(w, ByHelp, "Хирургическое отделение"));
    EXPECT_FALSE(w.enabled(Devices));
    EXPECT_FALSE(w.enabled("?BAD"));
    w.choose(ByHelp, rowOf(w, ByHelp, monitors_));
    EXPECT_TRUE(w.enabled(Devices));
    // D2 and D3 are of the same kind but do not count, and the list leaves them out too: it shows
    // the devices behind the held number.
    ASSERT_EQ(w.rowCount(Devices), 1);
    EXPECT_EQ(w.cell(Devices, 1, 1), "Монитор А");
    EXPECT_EQ(w.window().cellStyle(w.number(Devices), 1, 1).background, 0x00C0C0C0);
    w.press("?CANCELBUTTON");
}

TEST_F(Comparison, TheSecondTabsDeviceKindRowFillsTheListAndATabChangeEmptiesIt)
{
    auto w = openHospital();
    w.choose(ByHelp, rowOf(w, ByHelp, "Хирургическое отделение"));
    w.choose("?SHEET1", 2);
    expandAll(w, ByDepartment);
    w.choose(ByDepartment, rowOf(w, ByDepartment, "1/2 (По требованию) Монитор прикроватный"));
    ASSERT_EQ(w.rowCount(Devices), 1);
    EXPECT_EQ(w.cell(Devices, 1, 1), "Монитор А");
    EXPECT_EQ(w.cell(Devices, 1, 7), "O1");
    // Back on the first tab its department row is selected: no devices.
    w.choose("?SHEET1", 1);
    EXPECT_EQ(w.rowCount(Devices), 0);
    EXPECT_FALSE(w.enabled(Devices));
    w.choose(ByHelp, rowOf(w, ByHelp, "5/1 Насос"));
    // One line for the group of five: the list has a row per AA15 record, while the tree adds up
    // their quantities.
    ASSERT_EQ(w.rowCount(Devices), 1);
    EXPECT_EQ(w.cell(Devices, 1, 1), "Насосы");
    w.press("?CANCELBUTTON");
}

struct RefusalCase {
    const char* what;
    const char* chosen;
    const char* message;
};

// D1 is of kind 10 and so counts for the monitor row already. D6 is of kind 40, which would allow
// a link, but it belongs to D5. Both refusals must leave the count and the link table unchanged.
TEST_F(Comparison, APickedDeviceThatCountsOrIsAComponentIsRefused)
{
    registerPicker();
    const RefusalCase cases[] = {
        {"of the requirement's kind", "D1", "Уже выбран!"},
        {"a component", "D6", "Это комплектующее!"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        chosen_ = c.chosen;
        auto w = openAtMonitors();
        // The expected message is scripted before the press, because the press is what brings it
        // up.
        driver.expectMessage(c.message, "OK");
        w.press("?BAD");
        EXPECT_EQ(column(w, ByHelp)[6], monitors_);
        w.press("?CANCELBUTTON");
        EXPECT_TRUE(links().empty());
    }
}

// D5 is of kind 40, so it counts for the monitors through its link alone: held goes from 1 to 2
// and back to 1 once the link is removed.
TEST_F(Comparison, ALinkedDeviceCountsUntilItsLinkIsRemoved)
{
    registerPicker();
    chosen_ = "D5";
    auto w = openAtMonitors();
    w.press("?BAD");
    EXPECT_EQ(column(w, ByHelp)[6], "2/2 (По требованию) Монитор");
    ASSERT_EQ(w.rowCount(Devices), 2);
    EXPECT_EQ(w.cell(Devices, w.choice(Devices), 1), "Аппарат");
    EXPECT_EQ(links(), std::vector<std::string>{"D5|R1"});
    // Linking it again is refused.
    driver.expectMessage("Уже выбран!", "OK");
    w.press("?BAD");
    // A device of the requirement's own kind stays.
    driver.expectMessage("В стандарте оснащения!", "OK");
    // Row 2 is "Монитор А", held by its kind and without a link to remove; row 1 is the linked
    // "Аппарат".
    w.choose(Devices, 2).press("?BDL");
    EXPECT_EQ(w.rowCount(Devices), 2);
    w.choose(Devices, 1).press("?BDL");
    EXPECT_EQ(column(w, ByHelp)[6], monitors_);
    EXPECT_EQ(w.rowCount(Devices), 1);
    EXPECT_TRUE(links().empty());
    w.press("?CANCELBUTTON");
}

// The device is first counted through its link, then through its kind. Held stays at 2, D1 and D5
// once each, while the link row must go.
TEST_F(Comparison, ALinkedDeviceChangedToTheRequiredKindLosesItsLinkAndStillCounts)
{
    registerPicker();
    // Stands in for the device card: it changes the kind in the AA15 record the window has left in
    // the buffer and writes it back, so it relies on the window having fetched the chosen device
    // before the call.
    lib::registerProcedure("UPAA15", [] {
        rt::TableCopy& t = table("AA15");
        t.record().setInteger(t.description().fieldIndex("AA15:V"), 10);
        t.put();
        glo::thread().RESPONSE = 1;
    });
    chosen_ = "D5";
    auto w = openAtMonitors();
    w.press("?BAD");
    w.choose(Devices, 1).press("?BCH");
    EXPECT_TRUE(links().empty());
    EXPECT_EQ(column(w, ByHelp)[6], "2/2 (По требованию) Монитор");
    w.press("?CANCELBUTTON");
}

// ---- The region --------------------------------------------------------------------------------

class RegionComparison : public Comparison {
protected:
    void SetUp() override
    {
        // The base seeds come first, since this adds to them. LPU1 has the codes 46, 1 and 201,
        // which place it in "Район А".
        Comparison::SetUp();
        seed("AA_R1", {{{"AAR1:GAI", "1"}, {"AAR1:NAME", "Область"}, {"AAR1:OKATO1", "46"}}});
        seed("S23OKATOR", {{{"S23:OKATO1", "46"},
                            {"S23:GAI", "1"},
                            {"S23:OKATO2", "000"},
                            {"S23:NAME", "Вся область"},
                            {"S23:LVL", "1"}},
                           {{"S23:OKATO1", "46"},
                            {"S23:GAI", "1"},
                            {"S23:OKATO2", "201"},
                            {"S23:NAME", "Район А"},
                            {"S23:LVL", "2"}},
                           {{"S23:OKATO1", "46"},
                            {"S23:GAI", "1"},
                            {"S23:OKATO2", "202"},
                            {"S23:NAME", "Район Б"},
                            {"S23:LVL", "2"},
                            {"S23:NS", "1"}}});
        // A hospital of the district at level 1 only, and one outside every district.
        seed("AA1", {{{"AA1:ID", "LPU2"},
                      {"AA1:NAME", "Больница 2"},
                      {"AA1:OKATO1", "46"},
                      {"AA1:GAI", "1"},
                      {"AA1:OKATO2", "000"}},
                     {{"AA1:ID", "LPU3"},
                      {"AA1:NAME", "Больница 3"},
                      {"AA1:OKATO1", "46"},
                      {"AA1:GAI", "9"},
                      {"AA1:OKATO2", "999"}}});
        // Two tables of kind 30, for which nothing is required: the region's trees show them as
        // "2/" with the required side empty.
        seed("AA15", {device("D7", "Стол", "30", "2")});
    }

    lib::DriverWindow openRegion()
    {
        driver.start([] { lib::callProcedure("TRREGSTD"); });
        auto w = driver.window(Region);
        expandAll(w, ByHelp);
        return w;
    }
};

TEST_F(RegionComparison, DistrictsAboveTheHospitalsAndRowsWithoutRequirementShown)
{
    auto w = openRegion();
    EXPECT_TRUE(w.fits());
    // "Район Б" appears even without a hospital, but neither LPU2, whose code matches the level 1
    // entry, nor LPU3, whose codes match no entry, is listed.
    EXPECT_EQ(column(w, ByHelp),
              (std::vector<std::string>{"ЛПУ", "Область", "Район А", "Больница 1", "Хирургия",
                                        "Плановая помощь", "Главный корпус", "Хирургическое отделение",
                                        monitors_, "5/1 Насос", "2/ Стол", "Район Б"}));
    EXPECT_EQ(w.window().rowIcon(w.number(ByHelp), rowOf(w, ByHelp, "Район Б")), 3);
    EXPECT_EQ(w.window().rowIcon(w.number(ByHelp), rowOf(w, ByHelp, "Район А")), 4);
    w.choose("?SHEET1", 2);
    expandAll(w, ByDepartment);
    EXPECT_EQ(column(w, ByDepartment),
              (std::vector<std::string>{"ЛПУ", "Область", "Район А", "Больница 1", "Главный корпус", "Склад",
                                        "Хирургическое отделение", "Плановая помощь",
                                        "1/2 (По требованию) Монитор прикроватный", "5/1  Насос инфузионный",
                                        "2/ Стол операционный", "Район Б"}));
    w.press("?CANCELBUTTON");
}

// In the frame the window opens with room for its trees: eight rows at least, the tree column as
// wide as described (221 units), and the rows the user opens to their depth whole in view, the
// window widening for them rather than the tree scrolling sideways.
TEST_F(RegionComparison, OpensWithRoomForItsTrees)
{
    // Opened without openRegion, which would expand the tree before the starting width is
    // measured.
    driver.start([] { lib::callProcedure("TRREGSTD"); });
    auto w = driver.window(Region);
    EXPECT_TRUE(w.fits()) << w.placement();
    for (const char* list : {ByHelp, ByDepartment}) {
        auto* tree = static_cast<QTreeWidget*>(w.widget(list));
        // A horizontal dialog unit is a quarter of the average character width: at 8 pixels a
        // character, 221 units need 442 pixels.
        EXPECT_GE(tree->columnWidth(0), 221 * tree->fontMetrics().averageCharWidth() / 4) << list;
    }
    const QWidget* frame = w.window().frame();
    const int opened = frame->width();
    expandAll(w, ByHelp);
    auto* tree = static_cast<QTreeWidget*>(w.widget(ByHelp));
    // Whole rows that fit the visible height; the division drops a partly visible one, so 170
    // pixels with rows of 20 count as 8.
    EXPECT_GE(tree->viewport()->height() / tree->visualItemRect(tree->topLevelItem(0)).height(), 8);
    EXPECT_EQ(w.cutTexts(ByHelp, 1), std::vector<std::string>{}) << w.placement();
    // A maximum of 0 means that the scroll bar has nowhere to go, so the whole width of the tree
    // is in view.
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << w.placement();
    EXPECT_GT(frame->width(), opened) << w.placement();
    EXPECT_TRUE(w.fits()) << w.placement();
    w.choose("?SHEET1", 2);
    expandAll(w, ByDepartment);
    EXPECT_EQ(w.cutTexts(ByDepartment, 1), std::vector<std::string>{}) << w.placement();
    w.press("?CANCELBUTTON");
}

} // namespace comparison_windows_test
