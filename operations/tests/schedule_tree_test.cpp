// The hospitals' staff schedule TRLPU2 on the staff fixture, driven as a user drives it: the rows
// with posts, held rates and shifts, the routing of the edit buttons and double clicks by row
// level, moving a person, the search tab.
#include "operations/tests/staff_fixture.h"

#include "library/memtables/memory_table.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "library/testing/main_column.h"
#include "library/testing/test_room.h"
#include "library/testing/window_driver.h"
#include "reports/jobs/tests/job_fixture.h"

#include <QMdiSubWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace operations {
namespace {

using testdata::table;
namespace id = testing::id;
namespace hid = testing::hid;

constexpr const char* Title = "Штатное расписание ЛПУ";
constexpr const char* Tree = "?Q:BR";

// The tree loads its rows level by level, so the tests open branches first and find rows by their
// text. Row numbers shift whenever a branch above opens, and a number is good only until the next
// expansion.
class ScheduleTreeTest : public testing::StaffTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the store paths are built from its folder.
        StaffTest::SetUp();
        lib::setStoreBases(folder + "app", folder + "loc");
    }
    void TearDown() override
    {
        // The stores are let go before the base class finishes with the folder they point into.
        lib::setStoreBases({}, {});
        StaffTest::TearDown();
    }

    // The row whose text is this; fails when there is none.
    static int rowOf(lib::DriverWindow& w, const std::string& text)
    {
        // The whole text has to match, which keeps "Хирург" apart from "Хирургия". When two rows
        // read the same, the upper one is returned.
        for (int row = 1; row <= w.rowCount(Tree); ++row)
            if (w.cell(Tree, row, 1) == text)
                return row;
        // The failure is recorded without stopping the test, and row 1 is returned so that the
        // caller still has a row to work with.
        ADD_FAILURE() << "no row " << text;
        return 1;
    }

    // Opens the city hospital down to the surgery's positions.
    static void openSurgery(lib::DriverWindow& w)
    {
        // The order runs from hospital to building, department and position, because each row can
        // be found only after its parent has been opened. The last step brings up the persons
        // under the surgeon.
        w.expand(Tree, rowOf(w, "Городская больница № 1"));
        w.expand(Tree, rowOf(w, "Главный корпус"));
        w.expand(Tree, rowOf(w, "Хирургия"));
        w.expand(Tree, rowOf(w, "Хирург"));
    }
};

TEST_F(ScheduleTreeTest, PositionsShowPostsRatesOfWorkingPersonsAndShifts)
{
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU2"); });
    auto w = driver.window(Title);
    EXPECT_EQ(w.cell(Tree, 1, 1), "    Штатное расписание");
    openSurgery(w);
    // Read after the last expansion, so the number stays right for the three cells below.
    const int surgeon = rowOf(w, "Хирург");
    EXPECT_EQ(testing::trimmed(w.cell(Tree, surgeon, 2)), "2.00");
    EXPECT_EQ(testing::trimmed(w.cell(Tree, surgeon, 3)),
              "1.50"); // 1 and 0.5; the dismissed 1 is not counted
    EXPECT_EQ(testing::trimmed(w.cell(Tree, surgeon, 4)), "1");
    const int nurse = rowOf(w, "Медицинская сестра");
    // A sum of nothing shows as blank, not as "0.00".
    EXPECT_EQ(testing::trimmed(w.cell(Tree, nurse, 3)), ""); // no appointments
    // She is the one whose rate of 1 is left out of the surgeon's 1.50; the colour of her row sets
    // her apart from the working persons.
    const int dismissed = rowOf(w, "Орлова Вера Павловна(400)");
    EXPECT_EQ(w.rowTextColour(Tree, dismissed), 255);
    EXPECT_EQ(w.rowTextColour(Tree, rowOf(w, "Иванов Иван Иванович(100)")), -1);
    EXPECT_EQ(testing::trimmed(w.cell(Tree, rowOf(w, "Петрова Анна Сергеевна(200)"), 3)), "0.50");
    EXPECT_EQ(w.rowTextColour(Tree, rowOf(w, "Приёмное отделение")), 255 * 65536); // no kind
    EXPECT_EQ(w.rowTextColour(Tree, rowOf(w, "Реанимация")), 255);                 // a deleted kind
    w.press("?CANCELBUTTON");
}

// In the frame the tree's name column is wide enough for the names shown at the opening and takes
// the width that the window gives the tree beside its figures: positions and persons read whole.
TEST_F(ScheduleTreeTest, TheNameColumnTakesTheWidthTheWindowGives)
{
    // Declared before the driver, so that it is destroyed after it.
    lib::TestRoom room;
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU2"); });
    auto w = driver.window(Title);
    EXPECT_TRUE(w.fits()) << w.placement();
    // An empty list means that no name in the first column is cut short.
    EXPECT_EQ(w.cutTexts(Tree, 1), std::vector<std::string>{});
    lib::expectMainColumnTakesTheMaximisedWidth(driver, w, Tree);
    // Checked once more with the deeper levels open, as positions and persons are indented further
    // than the rows shown at the opening.
    openSurgery(w);
    EXPECT_EQ(w.cutTexts(Tree, 1), std::vector<std::string>{});
    w.close();
}

TEST_F(ScheduleTreeTest, EditButtonsAndDoubleClicksAreRoutedByTheRowsLevel)
{
    // Stand-ins record which window opened with which request and department.
    static std::vector<std::string> opened;
    opened.clear();
    lib::registerProcedure("UPBRAA12", [] {
        opened.push_back("UPBRAA12 " + std::to_string(glo::thread().REQUEST) + " " +
                         testdata::fieldText(table("AA11"), "AA11:IDO") + " " +
                         testdata::fieldText(table("AA10"), "AA10:IDF"));
        glo::thread().RESPONSE = 1;
    });
    lib::registerProcedure("UPAA131", [] {
        // A new appointment is to the position in the AA12 buffer.
        const bool insert = glo::thread().REQUEST == glo::request::Insert;
        // The position is recorded for an insertion only: "UPAA131 1 O1 1" is a new appointment to
        // position 1 of department O1, while a change gives just "UPAA131 2 O1".
        opened.push_back("UPAA131 " + std::to_string(glo::thread().REQUEST) + " " +
                         testdata::fieldText(table("AA12"), "AA12:IDO") +
                         (insert ? " " + testdata::fieldText(table("AA12"), "AA12:CODV") : ""));
        glo::thread().RESPONSE = 2;
    });
    // A department's insertion goes to the schedule and a position's to an appointment. On a
    // person it gives the same result as on the position above, and deleting a position opens the
    // schedule with the same request as changing it.
    const struct {
        const char* row;
        const char* action;   // a button, or "double" for a double click
        const char* expected; // empty: nothing opens
    } cases[] = {
        {"Городская больница № 1", "?BINS", ""},
        {"Главный корпус", "?BCHAN", ""},
        {"Хирургия", "?BINS", "UPBRAA12 1 O1 F1"},
        {"Хирургия", "?BCHAN", ""},
        {"Хирург", "?BCHAN", "UPBRAA12 2 O1 F1"},
        {"Хирург", "?BDEL", "UPBRAA12 2 O1 F1"},
        {"Хирург", "?BINS", "UPAA131 1 O1 1"},
        {"Хирург", "double", ""},
        {"Иванов Иван Иванович(100)", "?BCHAN", "UPAA131 2 O1"},
        {"Иванов Иван Иванович(100)", "?BINS", "UPAA131 1 O1 1"},
        {"Иванов Иван Иванович(100)", "double", ""},
    };
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU2"); });
    auto w = driver.window(Title);
    openSurgery(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.action);
        // Emptied for each case, so that a window opened by the previous row cannot pass for this
        // one's.
        opened.clear();
        // Looked up anew each time, because the tree may have been refreshed after the last
        // button.
        const int row = rowOf(w, c.row);
        if (std::string(c.action) == "double")
            w.doubleClick(Tree, row);
        else
            w.choose(Tree, row).press(c.action);
        // An empty expectation turns into an empty list, so a row that should open nothing fails
        // if anything was called.
        EXPECT_EQ(opened, *c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
    }
    w.press("?CANCELBUTTON");
}

TEST_F(ScheduleTreeTest, APersonMovesOntoAPositionOfAnotherDepartment)
{
    // The intensive care of another hospital's building.
    onThread([] {
        data::TableDirectory("", "AA11", 1, 0);
        rt::TableCopy& t = table("AA11");
        t.record().clear();
        t.record().setText(std::string("AA11:IDO"), hid::Intensive);
        // Reading the full record first means that the put below changes the building and the
        // hospital and leaves the other fields as they were.
        ASSERT_EQ(t.get(t.description().keyIndex("AA11:KIDO")), 0);
        t.record().setText(std::string("AA11:IDF"), hid::BuildingB);
        t.record().setText(std::string("AA11:ID"), hid::RegionalHospital);
        ASSERT_EQ(t.put(), 0);
        data::TableDirectory("", "AA11", 0, 0);
    });
    // The positions carry building and hospital of their own, so the department's row in AA12 has
    // to follow the one in AA11.
    onThread([] {
        data::TableDirectory("", "AA12", 1, 0);
        rt::TableCopy& t = table("AA12");
        t.record().clear();
        t.record().setText(std::string("AA12:IDO"), hid::Intensive);
        t.record().setText(std::string("AA12:CODV"), id::Anaesthetist);
        // The key is made of department and position, so both are set before the read.
        ASSERT_EQ(t.get(t.description().keyIndex("AA12:KIDOC")), 0);
        t.record().setText(std::string("AA12:IDF"), hid::BuildingB);
        t.record().setText(std::string("AA12:ID"), hid::RegionalHospital);
        ASSERT_EQ(t.put(), 0);
        data::TableDirectory("", "AA12", 0, 0);
    });
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU2"); });
    auto w = driver.window(Title);
    // Not a person: the move does not start.
    w.choose(Tree, 2).press("?BMOV");
    // Row 2 is no person, and the message has to be closed before the tree can be used again.
    driver.window("Сообщение").close();
    openSurgery(w);
    // Source and target are both opened before the move starts, because while it is pending the
    // choice of a position row completes it.
    w.expand(Tree, rowOf(w, "Областная больница"));
    w.expand(Tree, rowOf(w, "Корпус Б"));
    w.expand(Tree, rowOf(w, "Реанимация"));
    // The button only begins the move. Its caption then offers to cancel, and the pointer shows
    // that a target is awaited.
    w.choose(Tree, rowOf(w, "Петрова Анна Сергеевна(200)")).press("?BMOV");
    EXPECT_EQ(w.text("?BMOV"), "Отменить");
    EXPECT_EQ(w.window().pointer(), rt::Window::Pointer::DragDrop);
    w.choose(Tree, rowOf(w, "Реанимация")); // a department: the move stays pending
    EXPECT_EQ(w.text("?BMOV"), "Отменить");
    // The surgery has no anaesthetist, so the row found is the one in the intensive care. Choosing
    // it finishes the move without another press, and the caption and the pointer go back.
    w.choose(Tree, rowOf(w, "Анестезиолог"));
    EXPECT_EQ(w.text("?BMOV"), "Переместить");
    EXPECT_EQ(w.window().pointer(), rt::Window::Pointer::Arrow);
    w.press("?CANCELBUTTON");
    // Petrova is second in the order of KIDU. Hospital, building, department and position now come
    // from the target row, while her rate of 0.5 came along unchanged.
    EXPECT_EQ(stored("AA131", "AA131:KIDU",
                     {"AA131:IDU", "AA131:ID", "AA131:IDF", "AA131:IDO", "AA131:CODV", "AA131:DPR",
                      "AA131:STAVKA"})[1],
              id::Petrova + "|" + hid::RegionalHospital + "|" + hid::BuildingB + "|" + hid::Intensive + "|" +
                  id::Anaesthetist + "|80000|0.5");
}

TEST_F(ScheduleTreeTest, TheSearchTabIsHiddenAtAHospital)
{
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU2"); });
    auto w = driver.window(Title);
    // The level is left as the fixture has it; the next test sets "CENTER" and finds the tab
    // visible.
    EXPECT_TRUE(w.hidden("?TAB2"));
    w.press("?CANCELBUTTON");
}

TEST_F(ScheduleTreeTest, ASearchJobSelectsTheFoundHospital)
{
    // Set before the tree is called, since the window decides by the level whether to show the
    // search tab.
    glo::process().LEVEL = "CENTER";
    // The job's single line fills three M_ variables with a hospital's data and adds them as one
    // record, which is why the search list below is expected to hold exactly one row.
    lib::JobLine fill{.NNO = "N",
                      .PROG = "M_1 := 'Областная больница' ; M_2 := 'пр. Мира, 5' ; M_4 := 'H2' ; Fadd('M_')",
                      .TYP = "STRING"};
    // The 0 and 5 here come back in the title of the job window, "(0,5)".
    reports::jobs::testing::FixtureJob job{0, 5, 1, "Поиск", {fill}};
    job.settings.NOREPORT = "1";
    onThread([&] {
        // The name matches the "app" base given in SetUp, so the window reads its jobs from this
        // file; it has to exist before the tree is opened.
        ASSERT_EQ(reports::jobs::testing::writeJobFile(folder + "app.G",
                                                       {{{0, "Служебные"}}, {{0, 5, "Поиск ЛПУ"}}, {job}}),
                  0);
    });
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("TRLPU2"); });
    auto w = driver.window(Title);
    EXPECT_FALSE(w.hidden("?TAB2"));
    w.choose("?SHEET1", 2).press("?BREF:2");
    driver.window("Выполнить из списка! (0,5)").choose("?List", 1).press("Выполнить");
    // The job's result arrives some time after the press, so the test waits for the row. Without
    // it the steps below would have nothing to choose, hence the fatal check.
    ASSERT_TRUE(driver.runUntil([&] { return w.rowCount("?Q:FM") == 1; }, 10000));
    EXPECT_EQ(w.text("?ED21:REC"), "1");
    w.choose("?Q:FM", 1);
    // Nobody touched the tree itself: choosing the found row has moved its selection to the
    // hospital of that name.
    EXPECT_EQ(w.cell(Tree, w.choice(Tree), 1), "Областная больница");
    w.close();
}

} // namespace
} // namespace operations
