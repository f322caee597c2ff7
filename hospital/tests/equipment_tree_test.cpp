// The hospital equipment tree TRLPU1 on the hospital fixture, driven as a user drives it: the rows
// with their texts, colours and icons, the filters, the counters and buttons, the picker mode and
// the search tab.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/registry/shipped_jobs.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "reports/jobs/tests/job_fixture.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital {
namespace {

using testing::id::Clamp;

constexpr const char* Title = "Оснащение конкретного ЛПУ";
constexpr const char* Tree = "?Q:BR";
// The values put blue in the high byte and red in the low one: Red is 0x0000FF, Blue is 0xFF0000.
// D is -1 and not 0, because 0 is a real colour here: the silver rows expect it as their text
// colour.
constexpr int D = -1, Red = 255, Blue = 16711680, Silver = 12632256, Grey = 8421504, Green = 14155694;

// Each test starts with a freshly written hospital fixture, opens the tree on a driver thread and
// addresses rows by their number on screen. Row numbers therefore depend on which nodes were
// expanded before, and a record added to the fixture shifts the expectations below it.
class EquipmentTreeTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    // The data folder is set up first because the store bases are built from its path. LEVEL is
    // written here for every test, so a test that switches to "CENTER" does not affect the next
    // one.
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        testing::writeHospital();
        // The base "app" is what makes the search tests work: they write their job list to app.G
        // in this same folder.
        lib::setStoreBases(folder + "app", folder + "loc");
    }
    // The store bases and GLO:MODE belong to the process and outlive the fixture. A MODE left at
    // "3" by a picker test would still be set when the next test opens the tree.
    void TearDown() override
    {
        lib::setStoreBases({}, {});
        glo::process().MODE.clear();
        tearDown();
    }

    // Opens the tree and its rows down to the surgery's devices and the set's components.
    lib::DriverWindow openSurgery(lib::WindowDriver& driver)
    {
        // The caller must have started TRLPU1 already. Nodes are opened from the top down, since
        // each expansion inserts rows below itself: the set is row 9 only after the surgery in row
        // 4 has put the ventilator, two defibrillators and the monitor in rows 5 to 8.
        auto w = driver.window(Title);
        w.expand(Tree, 2).expand(Tree, 3).expand(Tree, 4).expand(Tree, 9);
        return w;
    }

    // The texts of the rows from row first to row last.
    static std::vector<std::string> texts(const lib::DriverWindow& w, int first, int last)
    {
        std::vector<std::string> out;
        // Stopping at the row count makes a tree that is too short give a shorter list, so the
        // comparison in the test fails with readable texts and no row beyond the end is read.
        for (int row = first; row <= last && row <= w.rowCount(Tree); ++row)
            out.push_back(w.cell(Tree, row, 1));
        return out;
    }
};

// Normal and selected colours are held apart because they can differ: the scalpel is grey normally
// and silver when selected, and the hospitals lose their green background under the selection.
struct RowCase {
    const char* text;
    int icon, colour, background, selectedColour, selectedBackground;
};

TEST_F(EquipmentTreeTest, RowsShowTheirTextsColoursAndIcons)
{
    lib::WindowDriver driver;
    driver.start([] { TRLPU1(); });
    auto w = driver.window(Title);
    // At the start only the root and the two hospitals are there. Opening the hospital adds 2
    // rows, its main building 4, the surgery 8 and the set 2, which gives the 19 rows listed
    // below.
    EXPECT_EQ(w.rowCount(Tree), 3) << "the root row and the hospitals, contracted";
    w = openSurgery(driver);
    const RowCase rows[] = {
        {"    Л П У", 6, D, D, D, D},
        {"Городская больница № 1", 4, D, Green, D, D},
        {"Главный корпус", 2, D, D, D, D},
        {"Хирургия", 1, D, D, D, D},
        {"Аппарат ИВЛ  Hamilton C3   [ Инв.  101 ]", 4, D, D, D, D},
        {"Дефибриллятор  ДКИ-Н-10   (Нет в наличии)", 5, 0, Silver, 0, Silver},
        {"Дефибриллятор старый  ДКИ-Н-04   (Нет в наличии)", 5, Red, D, Red, D},
        {"Монитор пациента  МПР6   (Заявлено)", 5, 0, Silver, 0, Silver},
        {"Набор хирургический  НХ-1   (Группа/Набор/Комплект)", 5, 0, Silver, 0, Silver},
        {"Зажим  З-1   [ Не инв. учет 105 ]", 4, D, D, D, D},
        {"Скальпель  С-2   (Нет в наличии)", 5, Grey, D, Silver, D},
        {"Тонометр  УА-777   [Кол-во:3]", 4, D, D, D, D},
        {"Шприцы  1 мл   [Кол-во:12]", 4, D, D, D, D},
        {"Электрокардиограф  ЭК1Т   (Заявка подтверждена)", 5, 0, Silver, 0, Silver},
        {"Реанимация", 1, Red, D, Red, D},
        {"Приёмное отделение", 1, Blue, D, Blue, D},
        {"    Кабинет УЗИ", 3, D, D, D, D},
        {"Поликлиника городской больницы", 2, D, D, D, D},
        {"Областная больница", 4, D, Green, D, D},
    };
    // A wrong count ends the test here, since the loop below addresses a tree row for each entry
    // of the table.
    ASSERT_EQ(w.rowCount(Tree), int(std::size(rows)));
    // The window's own icon and style queries take the control's number, while the driver's calls
    // take its label.
    const int tree = w.number(Tree);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const RowCase& r = rows[i];
        // Tree rows count from 1 and the table from 0.
        const int row = i + 1;
        EXPECT_EQ(w.cell(Tree, row, 1), r.text) << row;
        EXPECT_EQ(w.window().rowIcon(tree, row), r.icon) << r.text;
        const rt::Window::CellStyle style = w.window().cellStyle(tree, row, 1);
        EXPECT_EQ(style.text, r.colour) << r.text;
        EXPECT_EQ(style.background, r.background) << r.text;
        EXPECT_EQ(style.selectedText, r.selectedColour) << r.text;
        EXPECT_EQ(style.selectedBackground, r.selectedBackground) << r.text;
    }
    w.close();
}

struct BoxCase {
    std::vector<const char*> boxes;
    std::vector<std::string> surgery; // the rows under the surgery
};

// A node must offer expansion before its components are read. The driver shows only rows and
// texts, so this test looks at the Qt items themselves.
TEST_F(EquipmentTreeTest, ADeviceWithComponentsShowsAsAContractedNode)
{
    lib::WindowDriver driver;
    driver.start([] { TRLPU1(); });
    auto w = driver.window(Title);
    // Row 9, the set, is deliberately left contracted, which is why openSurgery is not used here.
    w.expand(Tree, 2).expand(Tree, 3).expand(Tree, 4);
    auto* tree = qobject_cast<QTreeWidget*>(w.widget(Tree));
    ASSERT_NE(tree, nullptr);
    struct Case {
        const char* text;
        bool node;
    };
    // The set is the one case with components; the other two are plain devices and must not offer
    // an expander.
    for (const Case& c : {Case{"Набор хирургический  НХ-1   (Группа/Набор/Комплект)", true},
                          Case{"Тонометр  УА-777   [Кол-во:3]", false},
                          Case{"Аппарат ИВЛ  Hamilton C3   [ Инв.  101 ]", false}}) {
        // The devices lie several levels below the top, so the search has to be recursive. The
        // check for exactly one match also guards the front() call after it.
        const auto items =
            tree->findItems(QString::fromStdString(c.text), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << c.text;
        EXPECT_EQ(items.front()->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, c.node) << c.text;
    }
    // With the set in row 9 contracted, the next device follows directly in row 10. Had the
    // components been loaded, the clamp would stand there.
    EXPECT_EQ(texts(w, 10, 10), std::vector<std::string>{"Тонометр  УА-777   [Кол-во:3]"})
        << "the set's components stay unread";
    w.close();
}

TEST_F(EquipmentTreeTest, TheFilterBoxesChooseTheDeviceRowsAtOnce)
{
    const std::string ventilator = "Аппарат ИВЛ  Hamilton C3   [ Инв.  101 ]",
                      defibrillator = "Дефибриллятор  ДКИ-Н-10   (Нет в наличии)",
                      old = "Дефибриллятор старый  ДКИ-Н-04   (Нет в наличии)",
                      monitor = "Монитор пациента  МПР6   (Заявлено)",
                      set = "Набор хирургический  НХ-1   (Группа/Набор/Комплект)",
                      clamp = "Зажим  З-1   [ Не инв. учет 105 ]",
                      scalpel = "Скальпель  С-2   (Нет в наличии)",
                      tonometer = "Тонометр  УА-777   [Кол-во:3]", syringes = "Шприцы  1 мл   [Кол-во:12]",
                      cardiograph = "Электрокардиограф  ЭК1Т   (Заявка подтверждена)";
    // Some results follow from how the boxes combine. "?PRS" checked after "?PRU" gives the same
    // rows as "?PRS" alone. "?NOOS" drops the ventilator, which is the only row "?PRF" keeps, so
    // the two together leave the surgery empty.
    const BoxCase cases[] = {
        {{},
         {ventilator, defibrillator, old, monitor, set, clamp, scalpel, tonometer, syringes, cardiograph}},
        {{"?NOOS"}, {defibrillator, old, monitor, tonometer, syringes}},
        {{"?PRU"}, {ventilator, defibrillator, old, monitor, set, clamp, cardiograph}},
        {{"?PRU", "?PRS"}, {monitor, set, tonometer}},
        {{"?PRS"}, {monitor, set, tonometer}},
        {{"?PRF"}, {ventilator}},
        {{"?NOOS", "?PRF"}, {}},
    };
    lib::WindowDriver driver;
    driver.start([] { TRLPU1(); });
    auto w = openSurgery(driver);
    for (const BoxCase& c : cases) {
        // One window serves all the cases, so the boxes of the previous case are cleared before
        // those of this one are checked.
        for (const char* box : {"?NOOS", "?PRU", "?PRS", "?PRF"})
            w.check(box, false);
        for (const char* box : c.boxes)
            w.check(box);
        // The surgery and the department after it frame the expected devices, so a surplus row at
        // the end is noticed too. With one device the rows read are 4 to 6, with none 4 and 5.
        std::vector<std::string> expected = {"Хирургия"};
        expected.insert(expected.end(), c.surgery.begin(), c.surgery.end());
        expected.push_back("Реанимация");
        EXPECT_EQ(texts(w, 4, 5 + int(c.surgery.size())), expected) << ::testing::PrintToString(c.boxes);
    }
    w.close();
}

TEST_F(EquipmentTreeTest, CountersButtonsAndTheSearchTabByLevel)
{
    for (const char* level : {"LPU", "CENTER"}) {
        SCOPED_TRACE(level);
        // The level is set before the tree is opened, and each level gets a driver and a window of
        // its own.
        glo::process().LEVEL = level;
        lib::WindowDriver driver;
        driver.start([] { TRLPU1(); });
        auto w = driver.window(Title);
        // The counters are read while the tree is still contracted: three subordinate hospitals
        // are counted though none of them has a row yet.
        EXPECT_EQ(w.text("?RAA1"), "Кол-во ЛПУ: 2");
        EXPECT_EQ(w.text("?RAA2"), "Обособлен. : 3");
        EXPECT_EQ(w.hidden("?TAB2"), std::string(level) == "LPU");
        EXPECT_TRUE(w.hidden("?BSEL"));
        for (const char* box : {"?NOOS", "?PRU", "?PRS", "?PRF"})
            EXPECT_FALSE(w.hidden(box)) << box;
        // "Переместить" and "Интенсивность" follow the selected row: devices and components only.
        w = openSurgery(driver);
        // Row 5 is the ventilator and row 10 the clamp, a component of the set. Row 15 is the next
        // department, which shows that the buttons are hidden again after a device was selected.
        const std::pair<int, bool> rows[] = {{1, false}, {2, false}, {3, false}, {4, false},
                                             {5, true},  {10, true}, {15, false}};
        for (const auto& [row, shown] : rows) {
            w.choose(Tree, row);
            EXPECT_EQ(w.hidden("?BMOV"), !shown) << row;
            EXPECT_EQ(w.hidden("?BUSV"), !shown) << row;
        }
        // The zoom buttons: two points larger each time, then back to 8.
        w.press("?BP");
        // The size after the first press is the reference, so the test does not depend on the size
        // the tree opens with. A single press of "?BM" then undoes both enlargements.
        const int larger = w.font(Tree).size;
        w.press("?BP");
        EXPECT_EQ(w.font(Tree).size, larger + 2);
        w.press("?BM");
        EXPECT_EQ(w.font(Tree).size, 8);
        // A change of a device that the card leaves undone changes nothing.
        lib::registerProcedure("UPAA15", [] { glo::thread().RESPONSE = 2; });
        w.choose(Tree, 5).press("?BCHAN");
        // 19 is the full count with the surgery and the set open, so the tree has neither lost a
        // row nor contracted a node.
        EXPECT_EQ(w.rowCount(Tree), 19);
        w.press("?CANCELBUTTON");
        EXPECT_FALSE(w.isOpen());
    }
}

struct PickCase {
    const char* mode;
    int refused;   // a row of another level: "Выбрать" does nothing (0: none)
    int permitted; // the row chosen
    const char* field;
    std::string value; // the chosen record's identifier in its level's buffer
};

TEST_F(EquipmentTreeTest, APickerReturnsOnlyARowOfTheLevelItWasAskedFor)
{
    // The modes "1" to "4" ask for a hospital, a subordinate hospital, a department and a device.
    // Mode "4" appears twice because it accepts a component (row 10) as well as a device (row 5).
    // The empty mode has no refused row here.
    const PickCase cases[] = {
        {"1", 3, 2, "AA1:ID", testing::id::CityHospital},  {"2", 4, 3, "AA10:IDF", testing::id::MainBuilding},
        {"3", 5, 4, "AA11:IDO", testing::id::Surgery},     {"4", 4, 10, "AA15:IDMT", Clamp},
        {"4", 2, 5, "AA15:IDMT", testing::id::Ventilator}, {"", 0, 3, "AA10:IDF", testing::id::MainBuilding},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(std::string("mode '") + c.mode + "', row " + std::to_string(c.permitted));
        // The results are shared with the program thread, which fills them after the tree returns.
        // The start value -1 differs from both answers the picker tests expect, 1 and 0, so a
        // result never written is noticed.
        auto response = std::make_shared<long>(-1);
        auto chosen = std::make_shared<std::string>();
        auto component = std::make_shared<std::string>();
        // The part of the field before the colon names the table whose buffer is read: "AA15:IDMT"
        // leads to AA15.
        const std::string field = c.field, mode = c.mode;
        lib::WindowDriver driver;
        driver.start([=] {
            // The caller holds the tables open around the tree, so the chosen record can still be
            // read from their buffers after TRLPU1 returns. They are closed in the reverse order.
            for (const char* t : {"AA1", "AA10", "AA11", "AA15", "AAA15"})
                data::TableDirectory("", t, 1, 0);
            glo::process().MODE = mode;
            // REQUEST belongs to the thread, so it has to be set inside the started function; set
            // from the test's own thread it would not reach the tree.
            glo::thread().REQUEST = glo::request::Select;
            TRLPU1();
            *response = glo::thread().RESPONSE;
            *chosen = testdata::fieldText(testdata::table(field.substr(0, field.find(':'))), field);
            *component = testdata::fieldText(testdata::table("AAA15"), "AAA15:IDMT");
            for (const char* t : {"AAA15", "AA15", "AA11", "AA10", "AA1"})
                data::TableDirectory("", t, 0, 0);
        });
        auto w = openSurgery(driver);
        for (const char* box : {"?NOOS", "?PRU", "?PRS"})
            EXPECT_TRUE(w.hidden(box)) << box;
        EXPECT_FALSE(w.hidden("?PRF"));
        EXPECT_FALSE(w.hidden("?BSEL"));
        // Another window changes GLO:MODE meanwhile: the tree keeps what it was opened with.
        glo::process().MODE = "";
        // Both ways of choosing, the button and the double click, are tried on the wrong level.
        // The window must survive them, as the permitted choice below is made in it.
        if (c.refused) {
            w.choose(Tree, c.refused).press("?BSEL");
            w.doubleClick(Tree, c.refused);
            ASSERT_TRUE(w.isOpen());
        }
        w.choose(Tree, c.permitted).press("?BSEL");
        EXPECT_FALSE(w.isOpen());
        // The closed window does not yet mean that the program thread has copied its results; it
        // is run on before they are read.
        driver.run();
        EXPECT_EQ(*response, 1);
        EXPECT_EQ(*chosen, c.value);
        if (c.value == Clamp) {
            EXPECT_EQ(*component, Clamp) << "a component is in both buffers";
        }
    }
}

TEST_F(EquipmentTreeTest, ClosedWithoutAChoiceThePickerAnswersNothing)
{
    auto response = std::make_shared<long>(-1);
    lib::WindowDriver driver;
    driver.start([response] {
        glo::process().MODE = "3";
        glo::thread().REQUEST = glo::request::Select;
        TRLPU1();
        *response = glo::thread().RESPONSE;
    });
    driver.window(Title).press("?CANCELBUTTON");
    driver.run();
    // 0 shows that the tree returned and answered without a choice; -1 would mean that the line
    // after the call was never reached.
    EXPECT_EQ(*response, 0);
    EXPECT_EQ(glo::process().MODE, "3") << "neither read back nor cleared";
}

// The search tab runs the jobs of "0,5,0" from the job list; the chosen found row selects the
// tree's loaded row of that hospital or subordinate hospital.
TEST_F(EquipmentTreeTest, TheSearchTabMovesTheTreeToTheFoundBranch)
{
    // The search tab is hidden at "LPU", so the search tests need this level.
    glo::process().LEVEL = "CENTER";
    // The second Fadd sets only M_1, M_4 and M_5 anew. M_2 and M_3 keep their values, which is why
    // the second row expected below repeats the address and the kind of the first.
    lib::JobLine fill{.NNO = "N",
                      .PROG = "M_1 := 'Поликлиника' ; M_2 := 'ул. Ленина, 3' ; M_3 := 'Поликлиника' ; "
                              "M_4 := 'H1' ; M_5 := 'F2' ; Fadd('M_') ; M_1 := 'Чужая' ; "
                              "M_4 := 'H9' ; M_5 := '' ; Fadd('M_')",
                      .TYP = "STRING"};
    reports::jobs::testing::FixtureJob job{0, 5, 1, "Поиск", {fill}};
    job.settings.NOREPORT = "1";
    // The job file has to exist before the tree's search tab asks for the list. The job's leading
    // 0 and 5 place it in the list "(0,5)" opened below.
    onThread([&] {
        ASSERT_EQ(reports::jobs::testing::writeJobFile(folder + "app.G",
                                                       {{{0, "Служебные"}}, {{0, 5, "Поиск ЛПУ"}}, {job}}),
                  0);
    });
    lib::WindowDriver driver;
    driver.start([] { TRLPU1(); });
    auto w = driver.window(Title);
    // This loads the subordinate hospitals: the main building becomes row 3 and the polyclinic row
    // 4, the row the first found record must select.
    w.expand(Tree, 2);
    w.choose("?SHEET1", 2).press("?BREF:2");
    driver.window("Выполнить из списка! (0,5)").choose("?List", 1).press("Выполнить");
    // The job's rows may arrive after the button press returns, so the driver runs on until both
    // are there or the limit is reached.
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount("?Q:FM") == 2; }, 10000));
    EXPECT_EQ(w.rows("?Q:FM"), (std::vector<std::vector<std::string>>{
                                   {"Поликлиника", "ул. Ленина, 3", "Поликлиника", "H1", "F2"},
                                   {"Чужая", "ул. Ленина, 3", "Поликлиника", "H9", ""}}));
    EXPECT_EQ(w.text("?ED21:REC"), "2");
    w.choose("?Q:FM", 1);
    EXPECT_EQ(w.choice(Tree), 4);
    EXPECT_EQ(w.cell(Tree, 4, 1), "Поликлиника городской больницы");
    // A hospital the tree has not loaded: the tree stays where it is.
    w.choose("?Q:FM", 2);
    EXPECT_EQ(w.choice(Tree), 4);
    w.close();
}

// The shipped job, installed into the global store as the program's start installs it, found
// through the tree's search tab.
TEST_F(EquipmentTreeTest, TheShippedSearchFindsAHospitalAndItsBranchByAPartOfTheName)
{
    glo::process().LEVEL = "CENTER";
    onThread([&] { lib::installShippedJobs(folder + "app.G"); });
    lib::WindowDriver driver;
    driver.start([] { TRLPU1(); });
    auto w = driver.window(Title);
    w.expand(Tree, 2);
    w.choose("?SHEET1", 2).press("?BREF:2");
    driver.window("Выполнить из списка! (0,5)").choose("?List", 1).press("Выполнить");
    // The part is typed in lower case and must also find the hospital whose name begins with a
    // capital. "Областная больница" does not contain it and stays out.
    driver.window("Поиск ЛПУ: часть наименования").type(1, "городск").press("Ok");
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount("?Q:FM") == 2; }, 10000));
    EXPECT_EQ(w.rows("?Q:FM"),
              (std::vector<std::vector<std::string>>{
                  {"Городская больница № 1", "ул. Ленина, 1", "Многопрофильная больница", "H1", ""},
                  {"Поликлиника городской больницы", "ул. Ленина, 3", "Поликлиника", "H1", "F2"}}));
    // The branch is chosen first and the hospital second, so each choice has to move the
    // selection. The hospital's found row has an empty last column and therefore selects the
    // hospital's own row.
    w.choose("?Q:FM", 2);
    EXPECT_EQ(w.cell(Tree, w.choice(Tree), 1), "Поликлиника городской больницы");
    w.choose("?Q:FM", 1);
    EXPECT_EQ(w.cell(Tree, w.choice(Tree), 1), "Городская больница № 1");
    w.close();
}

} // namespace
} // namespace hospital
