// The region's window "Оснащение" through its window: the tree by regions with its device texts,
// colours and inventory filter; "Добавить" on a department, a device, a set, a device with a
// component and a component; the delete of a device that detaches its components; the tree by
// agencies with its district texts and searches; the list of subordinate hospitals.
#include "region/equipment_trees.h"
#include "region/tests/region_fixture.h"

#include "library/equipment/equipment_rows.h"
#include "library/testing/test_room.h"
#include "runtime/expressions/bindings.h"

#include <span>

using namespace regiontest;
using lib::WindowDriver;

namespace equipment_window_test {

constexpr const char* Window = "Оснащение";
constexpr const char* Regional = "     Р Е Г И О Н А Л Ь Н Ы Й   Ц Е Н Т Р";

// What the device card was given: the request, GLO:IDMTC and fields of the AA15 buffer.
struct CardCall {
    // The defaults only matter for a call that is never filled in; the stub below sets all three
    // members in declaration order, so adding or moving a member changes what its braces
    // initialise.
    long request = 0;
    std::string idmtc;
    std::map<std::string, std::string> fields;
};

// Seeds one small equipment database and replaces the device card UPAA15 with a stub, so each test
// drives the real TRREG window and then checks the rows shown, the card calls recorded in calls_
// and the stored AA15 records. Expected texts throughout the tests are derived from these seeds,
// so a changed record usually changes WholeTree and several counts.
class EquipmentWindow : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        // REGION1 is what makes the root read as Regional; the Roots tests override it in their
        // own bodies, which run after SetUp and before the window is opened.
        glo::setLevel(glo::Level::REGION1);
        seed("AA_R1", {{{"AAR1:GAI", "77"}, {"AAR1:OKATO1", "45"}, {"AAR1:NAME", "Москва"}},
                       {{"AAR1:GAI", "50"}, {"AAR1:OKATO1", "46"}, {"AAR1:NAME", "Область"}}});
        seed("S2OKATO",
             {{{"S2:OKATO1", "46"}, {"S2:GAI", "50"}, {"S2:NAME", "Московская обл."}, {"S2:OKATO2", "1"}}});
        // Only districts 200 and 140 are referred to by a hospital, through AA1:OKATO2. Столица,
        // with code 100 and level 1, has none and must stay out of WholeTree. Подольск alone
        // carries S23:NS 1, which is what its different background and icon in the first test rest
        // on.
        seed("S23OKATOR", {{{"S23:OKATO1", "45"},
                            {"S23:GAI", "77"},
                            {"S23:OKATO2", "200"},
                            {"S23:NAME", "Центральный"},
                            {"S23:LVL", "2"}},
                           {{"S23:OKATO1", "45"},
                            {"S23:GAI", "77"},
                            {"S23:OKATO2", "100"},
                            {"S23:NAME", "Столица"},
                            {"S23:LVL", "1"}},
                           {{"S23:OKATO1", "46"},
                            {"S23:GAI", "50"},
                            {"S23:OKATO2", "140"},
                            {"S23:NAME", "Подольск"},
                            {"S23:LVL", "2"},
                            {"S23:NS", "1"}}});
        // Agency 200 has no hospital, so the tree by agencies must leave it out; H1 points to
        // agency 100 and H2 to none, which keeps the region Область out of that tree as well.
        seed("S11OKOGU", {{{"S11U:OKOGU", "100"}, {"S11U:NAME", "Минздрав"}},
                          {{"S11U:OKOGU", "200"}, {"S11U:NAME", "Пустое ведомство"}}});
        seed("AA1", {{{"AA1:ID", "H1"},
                      {"AA1:NAME", "Больница 1"},
                      {"AA1:OKATO1", "45"},
                      {"AA1:GAI", "77"},
                      {"AA1:OKATO2", "200"},
                      {"AA1:OKOGU", "100"},
                      {"AA1:OKPOV", "500"}},
                     {{"AA1:ID", "H2"},
                      {"AA1:NAME", "Больница 2"},
                      {"AA1:OKATO1", "46"},
                      {"AA1:GAI", "50"},
                      {"AA1:OKATO2", "140"},
                      {"AA1:OKPOV", "500"}}});
        seed("AA10", {{{"AA10:ID", "H1"}, {"AA10:IDF", "U1"}, {"AA10:NAME", "Корпус 1"}}});
        seed("AA11", {{{"AA11:IDF", "U1"}, {"AA11:IDO", "D1"}, {"AA11:NAME", "Терапия"}, {"AA11:PP", "1"}}});
        // Each record stands for one form of row text. M1 is not inventoried and shows its
        // quantity 12; M2 has PR1 9 and shows as a set; M3 has PINV 1 but no OKOF and reads "Не
        // инв. учет 77"; M4 has both and reads "Инв.  5". C1 and C2 name M4 in AA15:IDMTC, which
        // makes them its components. M3 also has DSBAL 1, the source of its text colour.
        seed(
            "AA15",
            {device("M1", "Аппарат", "А-1", {{"AA15:PINV", "0"}, {"AA15:KOL", "12"}}),
             device("M2", "Бокс", "Б-2", {{"AA15:PR1", "9"}, {"AA15:PINV", "0"}}),
             device("M3", "Весы", "В-3", {{"AA15:PINV", "1"}, {"AA15:INVN", "77"}, {"AA15:DSBAL", "1"}}),
             device("M4", "Генератор", "Г-4",
                    {{"AA15:PINV", "1"}, {"AA15:OKOF", "14"}, {"AA15:INVN", "5"}, {"AA15:NFORM", "Ф1"}}),
             device("C1", "Датчик", "Д-1", {{"AA15:IDMTC", "M4"}, {"AA15:PINV", "0"}, {"AA15:KOL", "1"}}),
             device("C2", "Емкость", "Е-2", {{"AA15:IDMTC", "M4"}, {"AA15:PINV", "1"}, {"AA15:INVN", "8"}})});
        calls_ = std::make_shared<std::vector<CardCall>>();
        // The stub captures copies of the shared pointers and not the fixture itself, so it stays
        // valid whenever it is called, while a test can still change *response_ after SetUp and
        // have the stub see it.
        auto calls = calls_;
        auto response = response_;
        lib::registerProcedure("UPAA15", [calls, response] {
            rt::TableCopy& t = table("AA15");
            // The global and the buffer fields are copied at the moment of the call, because the
            // window goes on to change both once the card returns.
            CardCall call{glo::thread().REQUEST, glo::process().IDMTC, {}};
            for (const char* f : {"AA15:IDMT", "AA15:IDO", "AA15:NAMEMT", "AA15:MODEL", "AA15:NFORM",
                                  "AA15:OKOF", "AA15:INVN", "AA15:DSBAL"})
                call.fields[f] = fieldText(t, f);
            // The call is recorded before the response is looked at, so cancelled calls are
            // counted too, and the first insert already sees a size of 1 and stores the id NEW1.
            calls->push_back(call);
            glo::thread().RESPONSE = *response;
            if (*response != 1)
                return;
            // Request 1 adds and request 3 deletes. A change, request 2, falls through and leaves
            // the record as it was, so tests of a change check only what the card was given.
            if (call.request == 1) {
                t.record().setText("AA15:IDMT", "NEW" + std::to_string(calls->size()));
                // The department is taken from the current AA11 record, not from the tree, so an
                // expected "NEW1|D1|..." also proves that the window had AA11 positioned on the
                // selected row's department.
                t.record().setText("AA15:IDO", fieldText(table("AA11"), "AA11:IDO"));
                t.record().setText("AA15:IDMTC", glo::process().IDMTC);
                t.add();
            } else if (call.request == 3) {
                t.erase();
            }
        });
    }

    static Values device(const std::string& id, const std::string& name, const std::string& model,
                         Values more)
    {
        Values v = {{"AA15:IDMT", id}, {"AA15:IDO", "D1"}, {"AA15:NAMEMT", name}, {"AA15:MODEL", model}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }

    // Opens every node of the tree, from the top down.
    static void expandAll(lib::DriverWindow& w, const char* tree)
    {
        // The row count is read again on each pass, so rows that an expansion has just revealed
        // below the current one are visited in turn; a count taken once beforehand would stop
        // after the first levels.
        for (int r = 1; r <= w.rowCount(tree); ++r)
            w.expand(tree, r);
    }

    static std::vector<std::string> texts(lib::DriverWindow& w, const char* tree)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount(tree); ++r)
            out.push_back(w.cell(tree, r, 1));
        return out;
    }

    // Finds the first row whose text matches exactly, double blanks included, and returns its
    // number counted from 1. When there is none it records a failure but does not stop the test,
    // and the caller goes on with row 0.
    static int row(lib::DriverWindow& w, const char* tree, const std::string& text)
    {
        const auto t = texts(w, tree);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] == text)
                return int(i) + 1;
        ADD_FAILURE() << "no row " << text;
        return 0;
    }

    std::shared_ptr<std::vector<CardCall>> calls_;
    // Created with the fixture, before SetUp copies the pointer into the stub. The value 1 lets
    // the stub carry the request out; any other value makes it return without touching AA15.
    std::shared_ptr<long> response_ = std::make_shared<long>(1);
};

// The fully opened tree by regions, from the top down. The six rows from index 6 are devices and
// components, and the last three belong to the second region; the inventory test cuts its range by
// these positions.
const std::vector<std::string> WholeTree = {
    Regional,
    "Москва",
    "Центральный",
    "Больница 1",
    "Корпус 1",
    "Терапия",
    "Аппарат  А-1   [Кол-во:12]",
    "Бокс  Б-2   (Группа/Набор/Комплект)",
    "Весы  В-3   [ Не инв. учет 77 ]",
    "Генератор  Г-4   [ Инв.  5 ]",
    "Датчик  Д-1   [Кол-во:1]",
    "Емкость  Е-2   [ Не инв. учет 8 ]",
    "Область",
    "Подольск",
    "Больница 2",
};

// The three rows read first show that only the root is open at the start. Control names such as
// "?Q:BR" are turned into numbers with w.number, because the cell styles and icons are asked of
// the window itself and not of the driver.
TEST_F(EquipmentWindow, TheTreeByRegionsShowsTheWholeEquipmentWithComponentsUnderTheirDevice)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    EXPECT_EQ(texts(w, "?Q:BR"), (std::vector<std::string>{Regional, "Москва", "Область"}));
    expandAll(w, "?Q:BR");
    EXPECT_EQ(texts(w, "?Q:BR"), WholeTree);
    const rt::Window::CellStyle removed =
        w.window().cellStyle(w.number("?Q:BR"), row(w, "?Q:BR", "Весы  В-3   [ Не инв. учет 77 ]"), 1);
    EXPECT_EQ(removed.text, 0xFF);
    EXPECT_EQ(removed.selectedText, 0xFF);
    const rt::Window::CellStyle closed =
        w.window().cellStyle(w.number("?Q:BR"), row(w, "?Q:BR", "Подольск"), 1);
    EXPECT_EQ(closed.background, 0xE5E5E5);
    EXPECT_EQ(closed.selectedBackground, 0xFFC082);
    EXPECT_EQ(w.window().rowIcon(w.number("?Q:BR"), row(w, "?Q:BR", "Подольск")), 2);
    w.press("?CLOSE");
    EXPECT_FALSE(w.isOpen());
}

// In the frame the window opens wide enough that the tree's rows read whole, those of the opening
// and those a user opens below them.
TEST_F(EquipmentWindow, OpensInTheFrameWideEnoughForItsRows)
{
    // Declared before the driver, so that it is destroyed after it and the room outlasts the
    // window.
    lib::TestRoom room;
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_EQ(w.cutTexts("?Q:BR", 1), std::vector<std::string>{});
    expandAll(w, "?Q:BR");
    EXPECT_EQ(w.cutTexts("?Q:BR", 1), std::vector<std::string>{});
    w.press("?CLOSE");
}

// The box is checked before the tree is opened, so expandAll walks the filtered rows. Those with
// PINV 0, namely M1, M2 and the component C1, disappear.
TEST_F(EquipmentWindow, OnlyInventoryHidesDevicesAndComponentsOfGroupAccounting)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    w.check("?PRU");
    expandAll(w, "?Q:BR");
    const auto t = texts(w, "?Q:BR");
    // Leaves out the six rows above the first device and the three of the second region: with 12
    // rows left of 15, indexes 6 to 8 remain. A filter that also hid a department or hospital
    // would shift this range.
    const std::vector<std::string> devices(t.begin() + 6, t.end() - 3);
    EXPECT_EQ(devices,
              (std::vector<std::string>{"Весы  В-3   [ Не инв. учет 77 ]", "Генератор  Г-4   [ Инв.  5 ]",
                                        "Емкость  Е-2   [ Не инв. учет 8 ]"}));
    w.press("?CLOSE");
}

struct RootCase {
    const char* name;
    glo::Level level;
    const char* root;
};

class Roots : public EquipmentWindow, public ::testing::WithParamInterface<RootCase> {};

TEST_P(Roots, TheRootNamesTheFederalCentreOnlyAtExactlyCentre)
{
    glo::setLevel(GetParam().level);
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    EXPECT_EQ(w.cell("?Q:BR", 1, 1), GetParam().root);
    w.press("?CLOSE");
}

// CENTER1 is the case that tells an exact comparison from a range, since it is a centre level and
// must still give the regional title. The leading and inner blanks are part of the compared text.
INSTANTIATE_TEST_SUITE_P(Cases, Roots,
                         ::testing::Values(RootCase{"Centre", glo::Level::CENTER,
                                                    "     Ф Е Д Е Р А Л Ь Н Ы Й   Ц Е Н Т Р"},
                                           RootCase{"Centre1", glo::Level::CENTER1, Regional},
                                           RootCase{"Region", glo::Level::REGION, Regional}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Добавить" on a row: what the card gets and where the new record lands.
struct InsertCase {
    const char* name;
    const char* row;
    std::string idmtc;       // GLO:IDMTC the card gets
    std::string name_;       // AA15:NAMEMT the card gets
    std::string nform;       // AA15:NFORM the card gets (cleared by both lists)
    std::string okof;        // AA15:OKOF (kept by list A, cleared by list B)
    std::string storedIdmtc; // the new record's parent link
};

class Inserts : public EquipmentWindow, public ::testing::WithParamInterface<InsertCase> {};

// The row is selected first and the add button pressed after it. The size is asserted before
// front() is used, as front() on an empty vector is undefined. DSBAL must be 0 even when the
// template is M3, whose own value is 1.
TEST_P(Inserts, AddTakesTheSelectedRowAsTemplate)
{
    const InsertCase& c = GetParam();
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    w.choose("?Q:BR", row(w, "?Q:BR", c.row)).press("?BINS");
    ASSERT_EQ(calls_->size(), 1u);
    const CardCall& call = calls_->front();
    EXPECT_EQ(call.request, 1);
    EXPECT_EQ(call.idmtc, c.idmtc);
    EXPECT_EQ(call.fields.at("AA15:NAMEMT"), c.name_);
    EXPECT_EQ(call.fields.at("AA15:NFORM"), c.nform);
    EXPECT_EQ(call.fields.at("AA15:OKOF"), c.okof);
    EXPECT_EQ(call.fields.at("AA15:DSBAL"), "0");
    w.press("?CLOSE");
    // The rows come back in the order of the id key, and NEW1 sorts after the C and M ids, so
    // back() is the new record.
    EXPECT_EQ(stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDO", "AA15:IDMTC"}).back(),
              "NEW1|D1|" + c.storedIdmtc);
}

// M2 and M4 become the parent of the new record and none of their own data is passed on; M4 is the
// seeded device with both OKOF and NFORM, so its empty fields show that they were cleared. From
// the component C2 the parent is M4, not C2, making the new record a sibling. The plain device M3
// passes its name on and gives no parent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Inserts,
    ::testing::Values(
        InsertCase{"Department", "Терапия", "", "", "", "", ""},
        InsertCase{"PlainDevice", "Весы  В-3   [ Не инв. учет 77 ]", "", "Весы", "", "", ""},
        InsertCase{"DeviceWithComponent", "Генератор  Г-4   [ Инв.  5 ]", "M4", "", "", "", "M4"},
        InsertCase{"SetWithoutComponents", "Бокс  Б-2   (Группа/Набор/Комплект)", "M2", "", "", "", "M2"},
        InsertCase{"Component", "Емкость  Е-2   [ Не инв. учет 8 ]", "M4", "", "", "", "M4"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stub does not retype the fields, so the new record keeps the name, model and quantity of its
// template and shows the same text. Two equal rows, read without opening the tree again, mean that
// it was added and is visible.
TEST_F(EquipmentWindow, AFurtherDeviceFromAPlainDeviceLandsAtTheDeviceLevel)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    w.choose("?Q:BR", row(w, "?Q:BR", "Аппарат  А-1   [Кол-во:12]")).press("?BINS");
    const auto t = texts(w, "?Q:BR");
    EXPECT_EQ(std::count(t.begin(), t.end(), "Аппарат  А-1   [Кол-во:12]"), 2);
    w.press("?CLOSE");
}

// The stub erases only the current record, so the emptied parent links of C1 and C2 must come from
// the window. The card gets M4 in GLO:IDMTC during the delete, and the global must be empty
// afterwards, or the next card would open for a component.
TEST_F(EquipmentWindow, DeletingADeviceDetachesItsComponents)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    w.choose("?Q:BR", row(w, "?Q:BR", "Генератор  Г-4   [ Инв.  5 ]")).press("?BDEL");
    ASSERT_EQ(calls_->size(), 1u);
    EXPECT_EQ(calls_->front().request, 3);
    EXPECT_EQ(calls_->front().idmtc, "M4");
    EXPECT_EQ(glo::process().IDMTC, "");
    w.press("?CLOSE");
    EXPECT_EQ(stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDMTC"}),
              (std::vector<std::string>{"C1|", "C2|", "M1|", "M2|", "M3|"}));
}

// With response 2 the stub returns before erasing, so M4 stays and both components must still name
// it. The links may therefore be cut only after the card has confirmed the delete.
TEST_F(EquipmentWindow, ACancelledDeleteDetachesNothing)
{
    *response_ = 2;
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    w.choose("?Q:BR", row(w, "?Q:BR", "Генератор  Г-4   [ Инв.  5 ]")).press("?BDEL");
    w.press("?CLOSE");
    EXPECT_EQ(stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDMTC"}),
              (std::vector<std::string>{"C1|M4", "C2|M4", "M1|", "M2|", "M3|", "M4|"}));
}

TEST_F(EquipmentWindow, AChangeOfADeviceAfterAComponentInsertOpensTheCardAsADevice)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    // This insert puts M4 into GLO:IDMTC. The change that follows must reach the card with an
    // empty value, which shows that the global is set anew for each call. The second row is looked
    // up afresh because the insert may have moved it.
    w.choose("?Q:BR", row(w, "?Q:BR", "Емкость  Е-2   [ Не инв. учет 8 ]")).press("?BINS");
    w.choose("?Q:BR", row(w, "?Q:BR", "Аппарат  А-1   [Кол-во:12]")).press("?BCHAN");
    ASSERT_EQ(calls_->size(), 2u);
    EXPECT_EQ(calls_->back().request, 2);
    EXPECT_EQ(calls_->back().idmtc, "");
    EXPECT_EQ(calls_->back().fields.at("AA15:IDMT"), "M1");
    w.press("?CLOSE");
}

TEST_F(EquipmentWindow, AComponentIsChangedInComponentMode)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    w.choose("?Q:BR", row(w, "?Q:BR", "Датчик  Д-1   [Кол-во:1]")).press("?BCHAN");
    ASSERT_EQ(calls_->size(), 1u);
    EXPECT_EQ(calls_->back().idmtc, "M4");
    EXPECT_EQ(calls_->back().fields.at("AA15:IDMT"), "C1");
    w.press("?CLOSE");
}

// Neither an add on a region nor a delete on a hospital may reach the card, and the unchanged tree
// shows that the refused commands did not collapse or reorder anything.
TEST_F(EquipmentWindow, AddOnARegionOpensNothing)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    expandAll(w, "?Q:BR");
    w.choose("?Q:BR", row(w, "?Q:BR", "Москва")).press("?BINS");
    w.choose("?Q:BR", row(w, "?Q:BR", "Больница 1")).press("?BDEL");
    EXPECT_TRUE(calls_->empty());
    EXPECT_EQ(texts(w, "?Q:BR"), WholeTree);
    w.press("?CLOSE");
}

// The district reads "Центральный р-н" here and plain "Центральный" in the tree by regions, so the
// two trees do not share one district text. Everything below the hospital is the same.
TEST_F(EquipmentWindow, TheTreeByAgenciesShowsOnlyAgenciesAndRegionsWithTheirHospitals)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    w.choose("?SHEET1", 2);
    expandAll(w, "?Q:BR1");
    EXPECT_EQ(texts(w, "?Q:BR1"),
              (std::vector<std::string>{"Ведомства", "Минздрав", "Москва", "Центральный р-н", "Больница 1",
                                        "Корпус 1", "Терапия", "Аппарат  А-1   [Кол-во:12]",
                                        "Бокс  Б-2   (Группа/Набор/Комплект)",
                                        "Весы  В-3   [ Не инв. учет 77 ]", "Генератор  Г-4   [ Инв.  5 ]",
                                        "Датчик  Д-1   [Кол-во:1]", "Емкость  Е-2   [ Не инв. учет 8 ]"}));
    w.press("?CLOSE");
}

TEST_F(EquipmentWindow, ADeviceSearchShowsTheMatchingDevicesAndClearsTheOtherTreesSearch)
{
    WindowDriver driver;
    driver.start([] {
        // The formula vocabulary's CompileFind, as the program binds it, stands in here: the typed
        // text is the device's name.
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? "(clip(AA15:NAMEMT) = '" + p[0] + "')" : std::string("Ok!\r\n");
        });
        lib::callProcedure("TRREG");
    });
    auto w = driver.window(Window);
    w.press("?BFIND2");
    driver.window("Поисковое выражение").type("?Text", "Генератор").press("?Find");
    // The tree is read without expandAll, so the search itself has to open the path to the
    // matching device.
    auto t = texts(w, "?Q:BR");
    EXPECT_EQ(std::count(t.begin(), t.end(), "Генератор  Г-4   [ Инв.  5 ]"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Аппарат  А-1   [Кол-во:12]"), 0);
    const rt::Window::CellStyle found =
        w.window().cellStyle(w.number("?Q:BR"), row(w, "?Q:BR", "Генератор  Г-4   [ Инв.  5 ]"), 1);
    EXPECT_EQ(found.background, 0xFFFF00);
    EXPECT_EQ(found.selectedBackground, 0xFF8000);
    w.choose("?SHEET1", 2);
    w.press("?BFIND4");
    driver.window("Поисковое выражение").type("?Text", "Весы").press("?Find");
    t = texts(w, "?Q:BR1");
    EXPECT_EQ(std::count(t.begin(), t.end(), "Весы  В-3   [ Не инв. учет 77 ]"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Генератор  Г-4   [ Инв.  5 ]"), 0);
    // Back on the first tree, the complete list shows that the search made in the second one
    // removed the filter for Генератор; had it remained, expandAll would not bring the other
    // devices back.
    w.choose("?SHEET1", 1);
    expandAll(w, "?Q:BR");
    EXPECT_EQ(texts(w, "?Q:BR"), WholeTree);
    w.press("?CLOSE");
}

TEST_F(EquipmentWindow, TheAgencyTreeChangesOnlyAndOpensAComponentInComponentMode)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    w.choose("?SHEET1", 2);
    w.check("?PRU1");
    expandAll(w, "?Q:BR1");
    auto t = texts(w, "?Q:BR1");
    EXPECT_EQ(std::count(t.begin(), t.end(), "Аппарат  А-1   [Кол-во:12]"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Датчик  Д-1   [Кол-во:1]"), 0);
    // The component comes first and the plain device second, so M4 left over in GLO:IDMTC from the
    // first call would show up in the second, where an empty value is expected.
    w.choose("?Q:BR1", row(w, "?Q:BR1", "Емкость  Е-2   [ Не инв. учет 8 ]")).press("?BCHAN1");
    w.choose("?Q:BR1", row(w, "?Q:BR1", "Весы  В-3   [ Не инв. учет 77 ]")).press("?BCHAN1");
    ASSERT_EQ(calls_->size(), 2u);
    EXPECT_EQ(calls_->front().request, 2);
    EXPECT_EQ(calls_->front().idmtc, "M4");
    EXPECT_EQ(calls_->front().fields.at("AA15:IDMT"), "C2");
    EXPECT_EQ(calls_->back().idmtc, "");
    EXPECT_EQ(calls_->back().fields.at("AA15:IDMT"), "M3");
    w.press("?CLOSE");
}

// The filter is on AA1:NAME here, so the hospital row takes the found colours that the device
// search gives to devices. The tree is not opened by hand, so the row must already be visible
// after the search.
TEST_F(EquipmentWindow, TheHospitalSearchOfTheAgencyTreeColoursTheHospitals)
{
    WindowDriver driver;
    driver.start([] {
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? "(clip(AA1:NAME) = '" + p[0] + "')" : std::string("Ok!\r\n");
        });
        lib::callProcedure("TRREG");
    });
    auto w = driver.window(Window);
    w.choose("?SHEET1", 2);
    w.press("?BFIND3");
    driver.window("Поисковое выражение").type("?Text", "Больница 1").press("?Find");
    const rt::Window::CellStyle found =
        w.window().cellStyle(w.number("?Q:BR1"), row(w, "?Q:BR1", "Больница 1"), 1);
    EXPECT_EQ(found.background, 0xFFFF00);
    EXPECT_EQ(found.selectedBackground, 0xFF8000);
    w.press("?CLOSE");
}

struct DistrictCase {
    const char* okato2;
    bool autonomous;
    const char* text;
};

// In these cases the digit that decides is the first one for an ordinary region and the second one
// for an autonomous one: "200" and "120" both give р-н through 2, "400" and "140" both give г
// through 4. A 3 and an empty code give пгт.
TEST(DistrictText, TheTypeDigitChoosesTheWord)
{
    const DistrictCase cases[] = {{"200", false, "Центр р-н"}, {"400", false, "г Центр"},
                                  {"300", false, "пгт Центр"}, {"120", true, "Центр р-н"},
                                  {"140", true, "г Центр"},    {"", false, "пгт Центр"}};
    for (const auto& c : cases)
        EXPECT_EQ(region::districtText("Центр", c.okato2, c.autonomous), c.text) << c.okato2;
}

// Страховая, whose third argument is "1", must be left out, while "" and "0" are both shown. H2
// names organisation 500 but lies in region 50, so it appears under neither Облздрав of region 77
// nor Горздрав. Аптека stands before Больница 1 although its id H3 is higher, so hospitals follow
// their names.
TEST_F(EquipmentWindow, TheSubordinationListShowsOrganisationsAndTheirHospitals)
{
    seed("AA_RO1",
         {organisation("500", "Облздрав", "", "45", "77"), organisation("600", "Страховая", "1", "45", "77"),
          organisation("700", "Горздрав", "0", "46", "50")});
    seed("AA1", {{{"AA1:ID", "H3"}, {"AA1:NAME", "Аптека"}, {"AA1:GAI", "77"}, {"AA1:OKPOV", "500"}}});
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRREG"); });
    auto w = driver.window(Window);
    w.choose("?SHEET1", 3);
    EXPECT_EQ(w.rows("?Q:SUB"), (std::vector<std::vector<std::string>>{{"Регионы", ""},
                                                                       {"Москва", "77"},
                                                                       {"Облздрав", "500"},
                                                                       {"Аптека", "H3"},
                                                                       {"Больница 1", "H1"},
                                                                       {"Область", "50"},
                                                                       {"Горздрав", "700"}}));
    w.press("?CLOSE");
}

} // namespace equipment_window_test
