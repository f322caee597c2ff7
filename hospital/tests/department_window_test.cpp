// The departments window UPBRAA11 on the hospital fixture: the unit's departments in their order
// with subordinate ones indented and the names coloured by their kind, the live kinds beside them,
// up and down, "Подчиненное", an insert from the chosen kind (refused for a kind deleted meanwhile),
// a delete without a question, and "Закрыть" answering 1 with the selected department.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/shown_texts.h"
#include "library/testing/test_room.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hospital {
namespace {

using testdata::table;
namespace id = testing::id;

constexpr const char* DepartmentsTitle = "Отделения ЛПУ";
constexpr int KindDeletedRed = 255;
constexpr int NoKindBlue = 255 * 65536;

class DepartmentWindowTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        testing::writeHospital();
    }
    void TearDown() override { tearDown(); }

    // The window on the unit; what it answered and the department left in the AA11 buffer.
    struct Answer {
        long response = -1;
        std::string department;
    };
    std::shared_ptr<Answer> open(lib::WindowDriver& driver, const std::string& unit)
    {
        auto answer = std::make_shared<Answer>();
        driver.start([unit, answer] {
            for (const char* label : {"AA10", "AA11"})
                data::TableDirectory("", label, 1, 0);
            table("AA10").record().clear();
            table("AA10").record().setText(std::string("AA10:IDF"), unit);
            glo::thread().REQUEST = glo::request::Change;
            UPBRAA11();
            answer->response = glo::thread().RESPONSE;
            answer->department = std::string(
                rt::clip(table("AA11").record().text(table("AA11").description().fieldIndex("AA11:IDO"))));
            for (const char* label : {"AA11", "AA10"})
                data::TableDirectory("", label, 0, 0);
        });
        return answer;
    }

    static std::vector<std::string> names(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int row = 1; row <= w.rowCount("?Q:BR"); ++row)
            out.push_back(w.cell("?Q:BR", row, 2));
        return out;
    }

    static int nameColour(lib::DriverWindow& w, int row)
    {
        return w.window().cellStyle(w.number("?Q:BR"), row, 2).text;
    }
};

TEST_F(DepartmentWindowTest, ListsTheUnitsDepartmentsAndTheLiveKinds)
{
    lib::WindowDriver driver;
    open(driver, id::MainBuilding);
    auto w = driver.window(DepartmentsTitle);
    EXPECT_EQ(w.text("?NAMELPU"), "Главный корпус");
    EXPECT_EQ(names(w),
              (std::vector<std::string>{"Хирургия", "Реанимация", "Приёмное отделение", "    Кабинет УЗИ"}));
    const struct {
        int row;
        int colour;
    } cases[] = {{1, -1}, {2, KindDeletedRed}, {3, NoKindBlue}, {4, -1}}; // live kind, deleted kind, no kind
    for (const auto& c : cases)
        EXPECT_EQ(nameColour(w, c.row), c.colour) << c.row;
    EXPECT_EQ(w.cell("?Q:BR", 1, 7), id::MainBuilding);
    ASSERT_EQ(w.rowCount("?Q:BR:1"), 1); // the deleted kind is not offered
    EXPECT_EQ(w.cell("?Q:BR:1", 1, 1), "Хирургическое");
}

TEST_F(DepartmentWindowTest, UpAndDownExchangeNeighboursWithinTheUnit)
{
    {
        lib::WindowDriver driver;
        open(driver, id::MainBuilding);
        auto w = driver.window(DepartmentsTitle);
        w.choose("?Q:BR", 2).press("?BUP");
        EXPECT_EQ(names(w), (std::vector<std::string>{"Реанимация", "Хирургия", "Приёмное отделение",
                                                      "    Кабинет УЗИ"}));
        w.choose("?Q:BR", 1).press("?BUP"); // at the top nothing moves
        w.choose("?Q:BR", 3).press("?BDW");
        EXPECT_EQ(names(w), (std::vector<std::string>{"Реанимация", "Хирургия", "    Кабинет УЗИ",
                                                      "Приёмное отделение"}));
        w.choose("?Q:BR", 4).press("?BDW"); // at the end nothing moves
        w.press("?Close");
    }
    EXPECT_EQ(stored("AA11", "AA11:KPP", {"AA11:IDO", "AA11:PP"}),
              (std::vector<std::string>{id::Intensive + "|1", id::Surgery + "|2", id::Ultrasound + "|3",
                                        id::Reception + "|4"}));
}

TEST_F(DepartmentWindowTest, SubordinateSwitchesTheIndentAndIsStored)
{
    {
        lib::WindowDriver driver;
        open(driver, id::MainBuilding);
        auto w = driver.window(DepartmentsTitle);
        w.choose("?Q:BR", 1).press("?BCH");
        EXPECT_EQ(w.cell("?Q:BR", 1, 2), "    Хирургия");
        w.choose("?Q:BR", 4).press("?BCH");
        EXPECT_EQ(w.cell("?Q:BR", 4, 2), "Кабинет УЗИ");
        w.press("?Close");
    }
    EXPECT_EQ(stored("AA11", "AA11:KIDO", {"AA11:IDO", "AA11:CHILD"}),
              (std::vector<std::string>{id::Surgery + "|1", id::Intensive + "|0", id::Reception + "|0",
                                        id::Ultrasound + "|0"}));
}

TEST_F(DepartmentWindowTest, AnInsertTakesTheChosenKindAndCloseAnswersOne)
{
    lib::WindowDriver driver;
    const auto answer = open(driver, id::Polyclinic);
    auto w = driver.window(DepartmentsTitle);
    EXPECT_EQ(w.rowCount("?Q:BR"), 0);
    w.choose("?Q:BR:1", 1).press("?BINS");
    driver.window("Добавление записи").press("?OK");
    ASSERT_EQ(w.rowCount("?Q:BR"), 1);
    EXPECT_EQ(w.cell("?Q:BR", 1, 1), "   1"); // numbers stand right in their columns
    EXPECT_EQ(w.cell("?Q:BR", 1, 2), "Хирургическое");
    EXPECT_EQ(w.cell("?Q:BR", 1, 6), "   1");
    w.press("?Close");
    EXPECT_FALSE(driver.hasWindow(DepartmentsTitle));
    EXPECT_EQ(answer->response, 1);
    EXPECT_EQ(answer->department.size(), 32u);
}

TEST_F(DepartmentWindowTest, AKindDeletedMeanwhileRefusesTheInsert)
{
    lib::WindowDriver driver;
    open(driver, id::Polyclinic);
    auto w = driver.window(DepartmentsTitle);
    w.choose("?Q:BR:1", 1);
    // Another user marks the kind deleted while it stands in the list.
    driver.start([] {
        data::TableDirectory("", "BB5", 1, 0);
        rt::TableCopy& kinds = table("BB5");
        kinds.record().clear();
        kinds.record().setText(std::string("B5:KOD"), "1");
        ASSERT_EQ(kinds.get(kinds.description().keyIndex("B5:KNUM")), 0);
        kinds.record().setText(std::string("B5:DEL"), "1");
        ASSERT_EQ(kinds.put(), 0);
        data::TableDirectory("", "BB5", 0, 0);
    });
    w.press("?BINS");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_TRUE(driver.messagesShown().empty());
    EXPECT_EQ(w.rowCount("?Q:BR"), 0);
    w.press("?Close");
}

TEST_F(DepartmentWindowTest, ADeleteAsksNothingAndCloseLeavesTheSelectedDepartment)
{
    lib::WindowDriver driver;
    const auto answer = open(driver, id::MainBuilding);
    auto w = driver.window(DepartmentsTitle);
    w.choose("?Q:BR", 3).press("?BDEL"); // the reception has no devices
    EXPECT_TRUE(driver.messagesShown().empty());
    EXPECT_EQ(names(w), (std::vector<std::string>{"Хирургия", "Реанимация", "    Кабинет УЗИ"}));
    w.choose("?Q:BR", 2).press("?Close");
    EXPECT_EQ(answer->response, 1);
    EXPECT_EQ(answer->department, id::Intensive);
}

} // namespace
} // namespace hospital

namespace hospital {
namespace {

// Every cell of the window's two lists as painted at its column's width, against its text.
std::vector<std::string> cutCells(lib::DriverWindow& w, const char* list)
{
    std::vector<std::string> cut;
    const auto rows = w.rows(list);
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < rows[row].size(); ++column)
            if (const std::string shown = lib::shownCell(w, list, int(row) + 1, int(column) + 1);
                shown != rows[row][column])
                cut.push_back(shown);
    return cut;
}

// In the frame the kinds' names show whole beside their empty comments, and so does every text of
// the departments, in a window as wide as the area allows for their columns.
TEST_F(DepartmentWindowTest, TheKindsNamesAndTheDepartmentsColumnsShowWhole)
{
    seed("BB5", {{{"B5:KOD", "3"}, {"B5:NAME", "Терапевтическое отделение"}},
                 {{"B5:KOD", "4"}, {"B5:NAME", "Хирургическое отделение стационара"}}});
    lib::TestRoom room;
    lib::WindowDriver driver;
    open(driver, id::MainBuilding);
    auto w = driver.window(DepartmentsTitle);
    EXPECT_TRUE(w.fits()) << w.placement();
    ASSERT_EQ(w.rowCount("?Q:BR:1"), 3);
    EXPECT_EQ(cutCells(w, "?Q:BR:1"), std::vector<std::string>{}) << w.placement();
    EXPECT_EQ(cutCells(w, "?Q:BR"), std::vector<std::string>{}) << w.placement();
    // The departments' columns need more than the area: the window takes the area's whole width.
    auto* departments = static_cast<QTreeWidget*>(w.widget("?Q:BR"));
    ASSERT_GT(departments->header()->length(), departments->viewport()->width());
    EXPECT_EQ(w.window().frame()->width(), room.area()->viewport()->width()) << w.placement();
    w.press("?Close");
}

// The new department's kind, read-only beside its code, shows its whole name in the form, which a
// user can select.
TEST_F(DepartmentWindowTest, TheKindsNameShowsWholeInTheFormAndCanBeSelected)
{
    const std::string name = "Хирургическое отделение стационара для взрослых";
    seed("BB5", {{{"B5:KOD", "3"}, {"B5:NAME", name}}});
    lib::TestRoom room;
    lib::WindowDriver driver;
    open(driver, id::Polyclinic);
    auto w = driver.window(DepartmentsTitle);
    const auto kinds = w.rows("?Q:BR:1");
    const auto chosen = std::find_if(kinds.begin(), kinds.end(),
                                     [&](const std::vector<std::string>& r) { return r.front() == name; });
    ASSERT_NE(chosen, kinds.end());
    w.choose("?Q:BR:1", int(chosen - kinds.begin()) + 1).press("?BINS");
    auto form = driver.window("Добавление записи");
    EXPECT_TRUE(form.fits()) << form.placement();
    EXPECT_EQ(lib::shownText(form, "?B5:NAME"), name) << form.placement();
    EXPECT_TRUE(lib::readOnly(form, "?B5:NAME"));
    form.focus("?B5:NAME").key("?B5:NAME", rt::key::Shift + rt::key::End);
    auto* kind = qobject_cast<QLineEdit*>(form.widget("?B5:NAME"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(std::string(rt::clip(kind->selectedText().toStdString())), name);
    EXPECT_THROW(form.type("?B5:NAME", "Другое"), std::runtime_error);
    form.press("?OK");
    w.press("?Close");
}

} // namespace
} // namespace hospital
