// A hospital's devices against the regional equipment table through its window (TRLTABF): the
// kinds with "present/prescribed", the device list of a kind, linking a device of another kind
// through the device list BRAA15 and unlinking it, the refusals, and the device card changing a
// linked device's kind; BRAA15 on its own with its marks, in the table's and in a standard's mode.
#include "region/tests/region_fixture.h"

#include "library/dialogs/job_state.h"
#include "runtime/expressions/bindings.h"

#include <span>

using namespace regiontest;
using lib::WindowDriver;

namespace equipment_table_test {

constexpr const char* Window = "Регионольный табель оснащения ЛПУ";
// Present over prescribed in therapy: M1 alone has a quantity of 2, and the level of 30 prescribes
// 3.
constexpr const char* Ventilators = "2/3    Аппарат ИВЛ";
// No device has kind 300, and the table prescribes one, hence 0/1. Unlike 100 and 200, this kind
// has no row in BB4.
constexpr const char* Unknown = "0/1    Неизвестный вид";

// One hospital with two departments and two equipment tables, the region's (R 77) and the agency's
// (R 100). The table's R comes from AA1:GAI or AA1:OKOGU, its T 5 from the building's TLPU and its
// D 3 from the department's CODOID; these seeds must stay in step, or the tree finds no kinds.
class EquipmentTable : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        glo::setLevel(glo::Level::LPU);
        seed("AA1",
             {{{"AA1:ID", "H1"}, {"AA1:NAME", "Больница 1"}, {"AA1:GAI", "77"}, {"AA1:OKOGU", "0100"}}});
        seed("AA10", {{{"AA10:ID", "H1"},
                       {"AA10:IDF", "U1"},
                       {"AA10:NAME", "Корпус 1"},
                       {"AA10:TLPU", "5"},
                       {"AA10:RNAME", "Москва"}}});
        // The departments share the code 3 and so the same prescriptions; they differ in capacity,
        // 25 against 0, which leads them to different levels. PP gives their order in the tree.
        seed("AA11", {{{"AA11:IDF", "U1"},
                       {"AA11:IDO", "D1"},
                       {"AA11:NAME", "Терапия"},
                       {"AA11:CODOID", "3"},
                       {"AA11:MO", "25"},
                       {"AA11:PP", "1"}},
                      {{"AA11:IDF", "U1"},
                       {"AA11:IDO", "D2"},
                       {"AA11:NAME", "Хирургия"},
                       {"AA11:CODOID", "3"},
                       {"AA11:MO", "0"},
                       {"AA11:PP", "2"}}});
        seed("F12", {{{"F12:R", "77"}, {"F12:T", "5"}, {"F12:D", "3"}, {"F12:ID", "R1"}}});
        // The bounds are right-aligned text, so they sort like numbers, and ">" sorts after the
        // blanks and digits as the last level. For a capacity of 25 the first bound that is large
        // enough is 30, not 10.
        seed("F121", {{{"F121:ID", "R1"}, {"F121:MAX", "  10"}, {"F121:IDM", "L10"}},
                      {{"F121:ID", "R1"}, {"F121:MAX", "  30"}, {"F121:IDM", "L30"}},
                      {{"F121:ID", "R1"}, {"F121:MAX", ">"}, {"F121:IDM", "LMAX"}}});
        // K2 is in the region's table but has no F131 quantity, and A200 has no F13:KOL. They are
        // the kinds prescribed as 0 or blank, which the tree must leave out.
        seed("F13", {kind("77", "100", "K1", "Аппарат ИВЛ"), kind("77", "200", "K2", "Монитор"),
                     kind("77", "300", "K3", "Неизвестный вид"),
                     kind("100", "100", "A100", "", {{"F13:NAMEV", "ИВЛ ведомства"}, {"F13:KOL", "2"}}),
                     kind("100", "200", "A200", "", {{"F13:NAMEV", "Монитор ведомства"}}),
                     kind("100", "300", "A300", "", {{"F13:NAMEV", "Прочее ведомства"}, {"F13:KOL", "1"}})});
        seed("F130", {{{"F130:ID", "A100"}, {"F130:NAME", "ИВЛ"}}});
        // A quantity is the crossing of a kind (IDV) and a level (ID): K1 needs 3 at level 30 and
        // 4 at the last level, K3 needs 1 at both.
        seed("F131", {{{"F131:IDV", "K1"}, {"F131:ID", "L30"}, {"F131:KOL", "3"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "LMAX"}, {"F131:KOL", "4"}},
                      {{"F131:IDV", "K3"}, {"F131:ID", "L30"}, {"F131:KOL", "1"}},
                      {{"F131:IDV", "K3"}, {"F131:ID", "LMAX"}, {"F131:KOL", "1"}}});
        seed("BB4",
             {{{"BB4:V", "100"}, {"BB4:NAME", "Аппарат ИВЛ"}}, {{"BB4:V", "200"}, {"BB4:NAME", "Монитор"}}});
        // One device for each rule of counting: M1 counts twice by its quantity, M2 has a removal
        // date, M4 is of another kind, C1 is a component of M1, G1 is a group by PR1 "9", and M6
        // stands in the other department.
        seed("AA15",
             {device("M1", "D1", "Аппарат А", "100", {{"AA15:KOL", "2"}, {"AA15:NAME", "Аппарат ИВЛ"}}),
              device("M2", "D1", "Аппарат Б", "100", {{"AA15:DSBAL", "80000"}}),
              device("M4", "D1", "Монитор М", "200", {{"AA15:NAME", "Монитор"}}),
              device("C1", "D1", "Датчик", "200", {{"AA15:IDMTC", "M1"}}),
              device("G1", "D1", "Набор", "200", {{"AA15:PR1", "9"}}),
              device("M6", "D2", "Аппарат В", "100", {})});
        // The lambda gets its own share of the counter and not the fixture, so it stays valid for
        // as long as the procedure is registered.
        auto calls = cardCalls_;
        // Stands in for the device card: it changes the kind of the record in the AA15 buffer to
        // 100, stores it and reports success. The window must therefore have the chosen device
        // loaded when it calls the card.
        lib::registerProcedure("UPAA15", [calls] {
            ++*calls;
            rt::TableCopy& t = table("AA15");
            t.record().setText("AA15:V", "100");
            t.put();
            glo::thread().RESPONSE = 1;
        });
    }

    static Values kind(const std::string& r, const std::string& v, const std::string& id,
                       const std::string& name, Values more = {})
    {
        Values k = {{"F13:R", r}, {"F13:T", "5"}, {"F13:D", "3"},
                    {"F13:V", v}, {"F13:ID", id}, {"F13:NAME", name}};
        // The extra values come after the common ones, so a field given twice ends with the later
        // value; device relies on this for M1, whose quantity 2 replaces the default 1.
        k.insert(k.end(), more.begin(), more.end());
        return k;
    }

    static Values device(const std::string& id, const std::string& department, const std::string& name,
                         const std::string& kind, Values more)
    {
        Values v = {{"AA15:IDMT", id}, {"AA15:IDO", department}, {"AA15:NAMEMT", name},
                    {"AA15:V", kind},  {"AA15:KOL", "1"},        {"AA15:IDLPU", "H1"}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }

    // Counts the monitor M4 as a ventilator in therapy. With this link the kind row reads 3/3
    // instead of 2/3, and tests that call it must look for that text.
    static void linkMonitor()
    {
        seed("AA15V", {{{"AA15V:IDO", "D1"}, {"AA15V:IDMT", "M4"}, {"AA15V:ID", "K1"}}});
    }

    static void expandAll(lib::DriverWindow& w)
    {
        // The row count is read again on each turn. Expanding a row adds rows below it, and the
        // loop reaches these too, so one pass opens the tree down to the last level.
        for (int r = 1; r <= w.rowCount("?Q:BR"); ++r)
            w.expand("?Q:BR", r);
    }

    // The names of the device list, each with "*" when it counts by its own kind (style 1).
    static std::vector<std::string> devices(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?List"); ++r) {
            // The grey background is the only visible difference between a device of the kind
            // itself and one brought in by a link.
            const bool own = w.window().cellStyle(w.number("?List"), r, 1).background == 0xC0C0C0;
            out.push_back(w.cell("?List", r, 1) + (own ? "*" : ""));
        }
        return out;
    }

    // Opens the window and selects the first kind row of the first department.
    static lib::DriverWindow openOnVentilators(WindowDriver& driver, const std::string& row = Ventilators)
    {
        driver.start([] { lib::callProcedure("TRLTABF"); });
        auto w = driver.window(Window);
        // Kind rows do not exist until their department is expanded, so the search for the row has
        // to come after this.
        expandAll(w);
        w.choose("?Q:BR", rowOf(w, row));
        return w;
    }

    // Picks the device by its name in BRAA15 opened by the add button.
    static void pick(WindowDriver& driver, lib::DriverWindow& w, const std::string& name)
    {
        w.press("?BAD");
        auto list = driver.window("МИ");
        for (int r = 1; r <= list.rowCount("?List"); ++r)
            if (list.cell("?List", r, 1) == name) {
                // Selecting closes the list and lets the table's window finish the linking or its
                // refusal, so the list must not be touched afterwards; hence the return.
                list.choose("?List", r).press("?BSEL");
                return;
            }
        // ADD_FAILURE does not stop the test, so the list is closed to give the control back to
        // the table's window.
        ADD_FAILURE() << "no device " << name;
        list.press("?CLOSE");
    }

    std::shared_ptr<int> cardCalls_ = std::make_shared<int>(0);
};

TEST_F(EquipmentTable, ShowsPresentOverPrescribedForTheKindsTheTablePrescribes)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLTABF"); });
    auto w = driver.window(Window);
    // Before anything is expanded the tree shows only its root and the hospital.
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"ЛПУ", "Больница 1"}));
    expandAll(w);
    // Capacity 25 takes the level 30, capacity 0 the level ">"; the monitors (prescribed 0) are
    // not shown; the removed device is not counted, nor the component.
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"ЛПУ", "Больница 1", "Корпус 1", "Терапия", Ventilators,
                                                      Unknown, "Хирургия", "1/4    Аппарат ИВЛ", Unknown}));
    // The colour has its red in the lowest byte, so 0xFF is red. It is set for the selected state
    // as well, so that the row stays red under the cursor.
    const auto style = w.window().cellStyle(w.number("?Q:BR"), rowOf(w, Unknown), 1);
    EXPECT_EQ(style.text, 0xFF);
    EXPECT_EQ(style.selectedText, 0xFF);
    EXPECT_EQ(w.window().cellStyle(w.number("?Q:BR"), rowOf(w, Ventilators), 1).text, -1);
    EXPECT_EQ(w.window().cellStyle(w.number("?Q:BR"), rowOf(w, "Терапия"), 1).background, 0xC4FC03);
    // The counter equals the nine rows listed above, the root included.
    EXPECT_EQ(w.text("?SREC"), "Развернуто: 9");
    w.press("?CLOSE");
    EXPECT_FALSE(w.isOpen());
}

TEST_F(EquipmentTable, TheListShowsTheKindsDevicesAndFollowsTheTree)
{
    WindowDriver driver;
    auto w = openOnVentilators(driver);
    // Of the devices in therapy only M1 is left: M2 is removed, and M4, C1 and G1 are of kind 200.
    EXPECT_EQ(devices(w), (std::vector<std::string>{"Аппарат А*"}));
    EXPECT_TRUE(w.enabled("?BAD"));
    EXPECT_TRUE(w.enabled("?BCH"));
    // A department row has no kind to list or to add to, so the list and its add button are
    // switched off.
    w.choose("?Q:BR", rowOf(w, "Терапия"));
    EXPECT_EQ(w.rowCount("?List"), 0);
    EXPECT_FALSE(w.enabled("?List"));
    EXPECT_FALSE(w.enabled("?BAD"));
    // An empty kind differs from a department: a device can be added to it, but there is none to
    // change yet.
    w.choose("?Q:BR", rowOf(w, Unknown));
    EXPECT_EQ(w.rowCount("?List"), 0);
    EXPECT_TRUE(w.enabled("?BAD"));
    EXPECT_FALSE(w.enabled("?BCH"));
    w.press("?CLOSE");
}

TEST_F(EquipmentTable, ADeviceOfAnotherKindAddedCountsAndRemovingItsLinkUncountsIt)
{
    WindowDriver driver;
    auto w = openOnVentilators(driver);
    pick(driver, w, "Монитор М");
    EXPECT_EQ(devices(w), (std::vector<std::string>{"Аппарат А*", "Монитор М"}));
    // The cursor stands on the device just added, and the removal below relies on this, as it
    // chooses no row itself.
    EXPECT_EQ(w.choice("?List"), 2);
    // The count goes from 2 to 2 + 1 in the same tree row, without the tree being closed or the
    // cursor lost.
    EXPECT_EQ(w.cell("?Q:BR", w.choice("?Q:BR"), 1), "3/3    Аппарат ИВЛ");
    w.press("?BDL");
    EXPECT_EQ(devices(w), (std::vector<std::string>{"Аппарат А*"}));
    EXPECT_EQ(w.cell("?Q:BR", w.choice("?Q:BR"), 1), Ventilators);
    // Linking the same device again after the removal shows that the removal really freed the
    // place; a leftover link would bring the refusal "Уже выбран!".
    pick(driver, w, "Монитор М");
    w.press("?CLOSE");
    // Added, removed and added again: the link stands once, to the kind row, in the device's
    // department.
    EXPECT_EQ(stored("AA15V", "AA15V:KIDMTD", {"AA15V:IDO", "AA15V:IDMT", "AA15V:ID"}),
              (std::vector<std::string>{"D1|M4|K1"}));
}

// A device picked for a kind it cannot be linked to, and the message that must say so.
struct RefusalCase {
    const char* name;
    const char* device;
    const char* message;
};

class Refusals : public EquipmentTable, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NothingIsLinked)
{
    linkMonitor();
    WindowDriver driver;
    // The monitor is linked already, so the row to look for starts at 3/3.
    auto w = openOnVentilators(driver, "3/3    Аппарат ИВЛ");
    driver.expectMessage(GetParam().message, "OK");
    pick(driver, w, GetParam().device);
    EXPECT_EQ(w.cell("?Q:BR", w.choice("?Q:BR"), 1), "3/3    Аппарат ИВЛ");
    w.press("?CLOSE");
    // The seeded link is still the only one; a refused pick neither adds a second nor removes it.
    EXPECT_EQ(stored("AA15V", "AA15V:KIDMTD", {"AA15V:IDMT"}), (std::vector<std::string>{"M4"}));
}

// "Already chosen" covers two situations: M1 counts by its own kind 100, and M4 by its link to K1.
// The sensor C1 is refused for another reason: its IDMTC names M1 as the device it belongs to.
INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(RefusalCase{"OwnKind", "Аппарат А", "Уже выбран!"},
                                           RefusalCase{"Linked", "Монитор М", "Уже выбран!"},
                                           RefusalCase{"Component", "Датчик", "Это комплектующее!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquipmentTable, ADeviceCountingByItsOwnKindCannotBeRemoved)
{
    WindowDriver driver;
    auto w = openOnVentilators(driver);
    driver.expectMessage("В табеле!", "OK");
    // M1 is in the row through its kind and not through a link, so there is nothing to remove and
    // the window answers with a message.
    w.choose("?List", 1).press("?BDL");
    EXPECT_EQ(devices(w), (std::vector<std::string>{"Аппарат А*"}));
    w.press("?CLOSE");
}

TEST_F(EquipmentTable, ChangingALinkedDevicesKindToTheTablesKindRemovesItsLink)
{
    linkMonitor();
    WindowDriver driver;
    auto w = openOnVentilators(driver, "3/3    Аппарат ИВЛ");
    EXPECT_EQ(devices(w), (std::vector<std::string>{"Аппарат А*", "Монитор М"}));
    // The card gives M4 the kind 100, which makes it count by itself. Were its link kept, it would
    // count twice and the row would show 4/3; the link has to go for the row to stay at 3/3.
    w.choose("?List", 2).press("?BCH");
    EXPECT_EQ(*cardCalls_, 1);
    EXPECT_EQ(devices(w), (std::vector<std::string>{"Аппарат А*", "Монитор М*"}));
    EXPECT_EQ(w.cell("?Q:BR", w.choice("?Q:BR"), 1), "3/3    Аппарат ИВЛ");
    w.press("?CLOSE");
    EXPECT_TRUE(stored("AA15V", "AA15V:KIDMTD", {"AA15V:IDMT"}).empty());
}

TEST_F(EquipmentTable, ByAgenciesTheTableOfTheHospitalsAgencyIsShown)
{
    WindowDriver driver;
    driver.start([] {
        // The mode must be set before the call, as the window takes both its title and the choice
        // of table from it.
        glo::process().MODE = "1";
        lib::callProcedure("TRLTABF");
    });
    auto w = driver.window("Ведомственный табель оснащения ЛПУ");
    expandAll(w);
    // The agency's code "0100" is the table's R 100; the quantity is F13:KOL; a kind without its
    // F130 name is red, a kind with a blank quantity is not shown.
    // The table has no department row for the agency: its kinds are shown all the same.
    EXPECT_EQ(treeTexts(w),
              (std::vector<std::string>{"ЛПУ", "Больница 1", "Корпус 1", "Терапия", "2/2    ИВЛ ведомства",
                                        "0/1    Прочее ведомства", "Хирургия", "1/2    ИВЛ ведомства",
                                        "0/1    Прочее ведомства"}));
    // Row 5 is the first kind after the root, the hospital, the building and the department; row 6
    // is the kind without a name in F130.
    EXPECT_EQ(w.window().cellStyle(w.number("?Q:BR"), 5, 1).text, -1);
    EXPECT_EQ(w.window().cellStyle(w.number("?Q:BR"), 6, 1).text, 0xFF);
    w.press("?CLOSE");
}

// BRAA15 opened on its own for a kind, as the table's add button and the standard's tree open it.
struct Picked {
    // Each row holds four cells, from columns 1, 17, 2 and 16 of ?List in that order.
    std::vector<std::vector<std::string>> rows; // name, NS
    std::vector<std::string> legend;
    std::string kind;
};

// Uses the devices of the equipment table but calls BRAA15 directly, so the test sets by hand what
// a calling window would: the kind's buffer, the department, the mode and the request.
class DevicePicker : public EquipmentTable {
protected:
    // Opens BRAA15 for the department D1 with GLO:MODE and the kind's buffer, reads its list.
    Picked open(const std::string& mode, const std::string& bufferTable, Values kindValues)
    {
        // The link of M4 to K1 exists in both modes. It may mark the device only when the list is
        // opened for K1.
        linkMonitor();
        // The starting values are ones that the checks below do not accept, so a procedure that
        // never returned would be noticed.
        auto response = std::make_shared<long>(-1);
        auto left = std::make_shared<std::string>("-");
        WindowDriver driver;
        driver.start([=] {
            data::TableDirectory("", bufferTable, 1, 0);
            table(bufferTable).record().clear();
            for (const auto& [f, v] : kindValues)
                table(bufferTable).record().setText(f, v);
            // The department is handed over by name and not in a table's buffer; the list is
            // limited to it, so M6 of D2 does not appear.
            lib::keepNamed("IDO", "D1");
            glo::process().MODE = mode;
            // Request 4 opens the list for selection, which is what makes ?BSEL visible.
            glo::thread().REQUEST = 4;
            lib::callProcedure("BRAA15");
            *response = glo::thread().RESPONSE;
            *left = lib::keepNamed("IDO", "");
        });
        auto w = driver.window("МИ");
        Picked p;
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            p.rows.push_back({w.cell("?List", r, 1), w.cell("?List", r, 17), w.cell("?List", r, 2),
                              w.cell("?List", r, 16)});
        p.legend = {w.text("?LEGEND1"), w.text("?LEGEND2"), w.text("?LEGEND3")};
        p.kind = w.text("?KIND");
        EXPECT_FALSE(w.hidden("?BSEL"));
        // Choosing a row fills the header with its department and building; row 2 is the sensor,
        // which stands in D1 like the others.
        w.choose("?List", 2);
        EXPECT_EQ(w.text("?AA11:NAME"), "Терапия");
        EXPECT_EQ(w.text("?AA10:RNAME"), "Москва");
        w.press("?CLOSE");
        EXPECT_EQ(*response, 2);
        EXPECT_EQ(*left, ""); // the department was taken out
        return p;
    }
};

TEST_F(DevicePicker, MarksTheLinkedDevicesAndThoseOfTheTablesKind)
{
    // The second cell is the mark: 2 for M1, whose kind is the table's 100, 1 for the monitor
    // linked to K1, and 0 for the sensor, which is neither. The rows are in the order of their
    // names, not of the seeds.
    const Picked p = open("0", "F13", {{"F13:V", "100"}, {"F13:ID", "K1"}, {"F13:NAME", "Аппарат ИВЛ"}});
    // The removed device and the group are left out.
    EXPECT_EQ(p.rows, (std::vector<std::vector<std::string>>{{"Аппарат А", "2", "", ""},
                                                             {"Датчик", "0", "Комплектующее", ""},
                                                             {"Монитор М", "1", "", ""}}));
    EXPECT_EQ(p.legend, (std::vector<std::string>{" Уже выбран", " В табеле", " Совпадающий вид "}));
    EXPECT_EQ(p.kind, "Аппарат ИВЛ");
}

TEST_F(DevicePicker, InAStandardsModeTheKindComesFromTheStandard)
{
    // With kind 200 the marks turn round: the sensor and the monitor match and get 2, while M1
    // gets 0. The monitor is not marked 1, because its link is to K1 and not to S1.
    const Picked p = open("1", "BB94", {{"BB94:V", "200"}, {"BB94:IDV", "S1"}, {"BB94:NAME", "Монитор"}});
    EXPECT_EQ(p.rows, (std::vector<std::vector<std::string>>{{"Аппарат А", "0", "", ""},
                                                             {"Датчик", "2", "Комплектующее", ""},
                                                             {"Монитор М", "2", "", ""}}));
    // Only the wording of the second mark depends on the mode: the match is now with a standard
    // and not with the table.
    EXPECT_EQ(p.legend[1], " В стандарте");
    EXPECT_EQ(p.kind, "Монитор");
}

TEST_F(DevicePicker, FindNarrowsTheListToTheDevicesFound)
{
    WindowDriver driver;
    auto asked = std::make_shared<std::vector<std::string>>();
    driver.start([asked] {
        // The formula vocabulary's CompileFind, as the program binds it, stands in here: the typed
        // text is the device's name.
        rt::currentBindings().bindProcedure("CompileFind", 3, [asked](std::span<const std::string> p) {
            // p[1] is the expression searched in; it is kept to be compared below, where the last
            // call counts.
            asked->push_back(p[1]);
            // With an empty third argument the answer is a filter, here (clip(AA15:NAMEMT) =
            // 'Монитор М'); otherwise it is the text that reports a correct formula.
            return p[2].empty() ? "(clip(AA15:NAMEMT) = '" + p[0] + "')" : std::string("Ok!\r\n");
        });
        data::TableDirectory("", "F13", 1, 0);
        table("F13").record().setText("F13:V", "100");
        lib::keepNamed("IDO", "D1");
        glo::process().MODE = "0";
        // Without a request for selection the same list opens for browsing, so ?BSEL is hidden.
        glo::thread().REQUEST = 0;
        lib::callProcedure("BRAA15");
    });
    auto w = driver.window("МИ");
    EXPECT_TRUE(w.hidden("?BSEL"));
    w.press("?BFIND");
    driver.window("Поисковое выражение").type("?Text", "Монитор М").press("?Find");
    ASSERT_FALSE(asked->empty());
    // The search text is the name, model, maker and kind of a device joined by blanks, so a word
    // from any of the four can find it.
    EXPECT_EQ(asked->back(),
              "clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) & ' ' & clip(AA15:NAMEPR) & ' ' & AA15:NAME");
    // One of the three devices shown for D1 is left, so the filter came on top of the list's own
    // limits.
    ASSERT_EQ(w.rowCount("?List"), 1);
    EXPECT_EQ(w.cell("?List", 1, 1), "Монитор М");
    w.press("?CLOSE");
}

} // namespace equipment_table_test
