// The region's hospitals as a list through its window: the equipment of the selected hospital, the
// four filters of the device rows, the colours and icons of a requested and a removed device, a
// child department, the counts, and the check boxes of the selection mode.
#include "region/tests/region_fixture.h"

#include "library/testing/test_room.h"

using namespace regiontest;
using lib::WindowDriver;

namespace hospital_list_test {

constexpr const char* Window = "Оснащение ЛПУ";
constexpr const char* Tree = "?Q:BR";

// Seeds two hospitals, of which only the first has departments and devices, so that changing the
// selected hospital visibly empties the tree. All devices lie in department D1, and the tests read
// them back by id through devices().
class HospitalList : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:NAME", "Больница 1"}, {"AA1:LNAME", "Б1"}},
                     {{"AA1:ID", "H2"}, {"AA1:NAME", "Больница 2"}, {"AA1:LNAME", "Б2"}}});
        seed("AA10", {{{"AA10:ID", "H1"}, {"AA10:IDF", "U1"}, {"AA10:NAME", "Корпус 1"}},
                      {{"AA10:ID", "H2"}, {"AA10:IDF", "U2"}, {"AA10:NAME", "Корпус 2"}}});
        // The department codes give three cases: 5 is a live entry, 6 is marked deleted, and 9,
        // used by Приёмное, is not in BB5 at all. The last two are what give Хирургия and Приёмное
        // their different text colours.
        seed("BB5", {{{"B5:KOD", "5"}, {"B5:NAME", "Терапия"}}, {{"B5:KOD", "6"}, {"B5:DEL", "1"}}});
        seed("AA11", {{{"AA11:IDF", "U1"},
                       {"AA11:IDO", "D1"},
                       {"AA11:NAME", "Терапия"},
                       {"AA11:PP", "1"},
                       {"AA11:CODOID", "5"}},
                      {{"AA11:IDF", "U1"},
                       {"AA11:IDO", "D2"},
                       {"AA11:NAME", "Хирургия"},
                       {"AA11:PP", "2"},
                       {"AA11:CODOID", "6"},
                       {"AA11:CHILD", "1"}},
                      {{"AA11:IDF", "U1"},
                       {"AA11:IDO", "D3"},
                       {"AA11:NAME", "Приёмное"},
                       {"AA11:PP", "3"},
                       {"AA11:CODOID", "9"}}});
        // Each device differs in the fields that the filters and styles look at: G and F have an
        // OKOF, M has SIMN, F has NFORM, S has PR1 2 and R has DSBAL 1. C is a component of F, so
        // it can only show together with it.
        seed("AA15",
             {device("G", "Группа", {{"AA15:PR1", "9"}, {"AA15:PINV", "0"}, {"AA15:OKOF", "14"}}),
              device("S", "Заявленный", {{"AA15:PR1", "2"}, {"AA15:PINV", "1"}, {"AA15:INVN", "1"}}),
              device("R", "Списанный", {{"AA15:PINV", "1"}, {"AA15:INVN", "2"}, {"AA15:DSBAL", "1"}}),
              device("M", "Измеритель", {{"AA15:PINV", "0"}, {"AA15:KOL", "1"}, {"AA15:SIMN", "1"}}),
              device("F", "Формуляр",
                     {{"AA15:PINV", "1"}, {"AA15:INVN", "3"}, {"AA15:OKOF", "15"}, {"AA15:NFORM", "Ф1"}}),
              device("C", "Шланг", {{"AA15:IDMTC", "F"}, {"AA15:PINV", "0"}, {"AA15:KOL", "2"}})});
    }

    static Values device(const std::string& id, const std::string& name, Values more)
    {
        Values v = {{"AA15:IDMT", id}, {"AA15:IDO", "D1"}, {"AA15:NAMEMT", name}, {"AA15:MODEL", "М"}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }

    // The names of the device and component rows shown, in order.
    static std::vector<std::string> devices(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount(Tree); ++r) {
            // Column 4 holds the row's id, and ids starting with U or H are taken for buildings
            // and hospitals. A device seeded with such an id would be dropped silently. The
            // expected lists contain no D1, so department rows must leave this column empty.
            const std::string id = w.cell(Tree, r, 4);
            if (!id.empty() && id.rfind("U", 0) != 0 && id.rfind("H", 0) != 0)
                out.push_back(id);
        }
        return out;
    }
};

// In the frame the window opens wide enough that the hospitals' names and the rows of the
// equipment tree read whole.
TEST_F(HospitalList, OpensInTheFrameWideEnoughForItsRows)
{
    // Made before the driver, so it is still there when the driver is destroyed.
    lib::TestRoom room;
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRLPU1"); });
    auto w = driver.window(Window);
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_EQ(w.cutTexts("?Q:BR:2", 1), std::vector<std::string>{});
    EXPECT_EQ(w.cutTexts(Tree, 1), std::vector<std::string>{});
    w.press("?CLOSE");
}

TEST_F(HospitalList, TheTreeShowsTheSelectedHospitalsEquipmentExpanded)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRLPU1"); });
    auto w = driver.window(Window);
    EXPECT_EQ(w.text("?RAA1"), "Кол-во ЛПУ: 2");
    EXPECT_EQ(w.text("?RAA2"), "Обособлен. : 2");
    EXPECT_EQ(w.cell(Tree, 1, 1), "    Пдчиненные Л П У");
    EXPECT_EQ(w.cell(Tree, 2, 1), "Корпус 1");
    // The order follows the device names, not the seeds: Измеритель (M) comes before Списанный
    // (R), and the component C follows its device F.
    EXPECT_EQ(devices(w), (std::vector<std::string>{"G", "S", "M", "R", "F", "C"}));
    const int tree = w.number(Tree);
    // Rows are counted from 1, so 0 means not found. The two department rows are asserted before
    // use, since their texts are matched exactly, including the four blanks that indent the child
    // department.
    int surgery = 0, reception = 0, requested = 0, removed = 0;
    for (int r = 1; r <= w.rowCount(Tree); ++r) {
        const std::string text = w.cell(Tree, r, 1);
        if (text == "    Хирургия")
            surgery = r;
        if (text == "Приёмное")
            reception = r;
        if (w.cell(Tree, r, 4) == "S")
            requested = r;
        if (w.cell(Tree, r, 4) == "R")
            removed = r;
    }
    ASSERT_NE(surgery, 0);
    ASSERT_NE(reception, 0);
    EXPECT_EQ(w.window().rowIcon(tree, surgery), 3);
    EXPECT_EQ(w.window().cellStyle(tree, surgery, 1).text, 0xFF);
    EXPECT_EQ(w.window().cellStyle(tree, reception, 1).text, 0xFF0000);
    EXPECT_EQ(w.window().rowIcon(tree, requested), 5);
    EXPECT_EQ(w.window().cellStyle(tree, requested, 1).text, 0);
    EXPECT_EQ(w.window().cellStyle(tree, requested, 1).background, 0xC0C0C0);
    EXPECT_EQ(w.window().rowIcon(tree, removed), 4);
    EXPECT_EQ(w.window().cellStyle(tree, removed, 1).text, 0xFF);

    w.choose("?Q:BR:2", 2);
    EXPECT_EQ(w.cell(Tree, 2, 1), "Корпус 2");
    // Only the root and Корпус 2 remain, as U2 has no departments; a larger count would mean rows
    // left over from the first hospital.
    EXPECT_EQ(w.rowCount(Tree), 2);
    w.press("?CLOSE");
}

struct FilterCase {
    const char* name;
    std::vector<const char*> boxes;
    std::vector<std::string> shown;
};

class Filters : public HospitalList, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, TheCheckBoxesChooseTheDevices)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRLPU1"); });
    auto w = driver.window(Window);
    for (const char* box : GetParam().boxes)
        w.check(box);
    EXPECT_EQ(devices(w), GetParam().shown);
    w.press("?CLOSE");
}

// ?NOOS keeps devices without an OKOF, which drops G and F, and C goes with its parent F. ?PRU
// keeps PINV 1 and also the group G, whose PINV is 0. Adding ?PRS swaps the inventoried devices
// for M, the one with SIMN, and G stays. ?PRF leaves only F, the one with NFORM; its component C
// has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    ::testing::Values(FilterCase{"NoFixedAssets", {"?NOOS"}, {"S", "M", "R"}},
                      FilterCase{
                          "NoFixedAssetsWinsOverTheOthers", {"?NOOS", "?PRU", "?PRS"}, {"S", "M", "R"}},
                      FilterCase{"IndividualKeepsGroups", {"?PRU"}, {"G", "S", "R", "F"}},
                      FilterCase{"IndividualAndInstruments", {"?PRU", "?PRS"}, {"G", "M"}},
                      FilterCase{"Logbook", {"?PRF"}, {"F"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Request 4 opens the window for selection. Closing it without a choice must give the caller
// response 2; out is shared because the callback writes the outcome that the test reads after the
// close.
TEST_F(HospitalList, ForSelectionOnlyTheLogbookBoxShows)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "BRLPU1", 4, ""));
    auto w = driver.window(Window);
    EXPECT_TRUE(w.hidden("?NOOS"));
    EXPECT_TRUE(w.hidden("?PRU"));
    EXPECT_TRUE(w.hidden("?PRS"));
    EXPECT_FALSE(w.hidden("?PRF"));
    w.press("?CLOSE");
    EXPECT_EQ(out->response, 2);
}

TEST_F(HospitalList, ViewingADeviceOpensTheCardAsADevice)
{
    auto seen = std::make_shared<std::vector<std::string>>();
    lib::registerProcedure("UPAA15", [seen] {
        seen->push_back(std::to_string(glo::thread().REQUEST) + "|" + glo::process().IDMTC + "|" +
                        fieldText(table("AA15"), "AA15:IDMT"));
        glo::thread().RESPONSE = 2;
    });
    // A value left by earlier work: the card for S must get an empty GLO:IDMTC in spite of it,
    // while the card for the component C gets its parent F.
    glo::process().IDMTC = "X";
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRLPU1"); });
    auto w = driver.window(Window);
    // S stands above C in the tree, which fixes the order of the two recorded calls. The stub
    // answers 2 and changes nothing, so the row numbers stay valid while the loop goes on.
    for (int r = 1; r <= w.rowCount(Tree); ++r) {
        if (w.cell(Tree, r, 4) == "S")
            w.choose(Tree, r).press("?BCHAN");
        if (w.cell(Tree, r, 4) == "C")
            w.choose(Tree, r).press("?BCHAN");
    }
    EXPECT_EQ(*seen, (std::vector<std::string>{"2||S", "2|F|C"}));
    w.press("?CLOSE");
}

// The button is labelled as a view, yet the card is called with request 2, the same as for a
// change. Choosing the second row and getting H2 shows that AA1 is positioned on the selected
// hospital before the card opens.
TEST_F(HospitalList, ViewingAHospitalOpensItsCardForAChange)
{
    auto seen = std::make_shared<std::vector<std::string>>();
    lib::registerProcedure("UPAA1", [seen] {
        seen->push_back(std::to_string(glo::thread().REQUEST) + "|" + fieldText(table("AA1"), "AA1:ID"));
        glo::thread().RESPONSE = 2;
    });
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRLPU1"); });
    auto w = driver.window(Window);
    EXPECT_EQ(w.text("?BCHAN:2"), "Просмотр");
    w.choose("?Q:BR:2", 2).press("?BCHAN:2");
    EXPECT_EQ(*seen, std::vector<std::string>{"2|H2"});
    w.press("?CLOSE");
}

} // namespace hospital_list_test
