// The department links: device kinds, services and workplaces linked with a press each way, the
// candidates' colours, the questions before removing, and the level rule.
#include "standards/department_links.h"
#include "standards/tests/standards_fixture.h"

#include "library/globals/globals.h"

using namespace standardstest;
using lib::WindowDriver;
namespace dc = standards::departmentLinkControl;

namespace department_links_test {

constexpr const char* Title = "Отделение - вид и РМ";
// Colours are plain integers with red in the lowest byte, then green, then blue, so 255 alone is
// pure red. By the same layout Pink is 0x8080FF: 255 of red, 128 of green and 128 of blue.
constexpr int Red = 255;
constexpr int Grey = 0xC0C0C0;
constexpr int Pink = 255 + 128 * 256 + 128 * 65536;

class DepartmentLinks : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        // The fixture's own setUp comes before the first seed; the tables below are filled on top
        // of it.
        setUp();
        // Department 1 carries no mark and department 2 is marked by B5:DEL, so a freshly opened
        // window lists one department. The tests that add links rely on department 1 being the
        // current one, without choosing it.
        seed("BB5", {{{"B5:KOD", "1"}, {"B5:NAME", "Терапевтическое"}, {"B5:PP", "1"}},
                     {{"B5:KOD", "2"}, {"B5:NAME", "Хирургическое"}, {"B5:PP", "2"}, {"B5:DEL", "1"}}});
        seed("BB4",
             {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}}, {{"BB4:V", "6"}, {"BB4:NAME", "Монитор"}}});
        seed("BB3", {{{"BB3:RM", "1200"}, {"BB3:NAME", "Операционный блок"}},
                     {{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}},
                     {{"BB3:RM", "1202"}, {"BB3:NAME", "Перевязочная"}},
                     {{"BB3:RM", "1203"}, {"BB3:NAME", "Процедурная"}}});
        // 1201 has kinds and a department (of another kind), 1202 kinds only, 1203 none.
        seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "1"}},
                    {{"D1:RM", "1202"}, {"D1:VID", "5"}, {"D1:PP", "1"}}});
        // This link belongs to the marked department 2. It gives workplace 1201 a department from
        // the start, and the tests expect to find it untouched at the end as "2|1201".
        seed("BB5R", {{{"B5R:KOD", "2"}, {"B5R:RM", "1201"}}});
        seedServices();
    }
    void TearDown() override { tearDown(); }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRBB5PR", 0));
        return driver.window(Title);
    }
    // A link comes back as its fields joined by "|", in the order of the key LV:KKV: department 1
    // with kind 5 reads "1|5". The two helpers below give workplace and service links in the same
    // form, department first.
    static std::vector<std::string> kindLinks() { return stored("LV", "LV:KKV", {"LV:KOD", "LV:VID"}); }
    static std::vector<std::string> workplaceLinks()
    {
        return stored("BB5R", "B5R:KNUM", {"B5R:KOD", "B5R:RM"});
    }
    static std::vector<std::string> serviceLinks()
    {
        return stored("BB5P", "B5P:KNUM", {"B5P:KOD", "B5P:ID"});
    }
    // The style is asked of the window itself, which takes a control's number, so the list's name
    // is translated first. Rows and columns count from 1.
    static int cellText(lib::DriverWindow& w, const char* list, int row, int column)
    {
        return w.window().cellStyle(w.number(list), row, column).text;
    }
    static int cellBackground(lib::DriverWindow& w, const char* list, int row, int column)
    {
        return w.window().cellStyle(w.number(list), row, column).background;
    }
};

TEST_F(DepartmentLinks, KindsAreLinkedOnceAndRemovedWithoutAQuestion)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 1, dc::Departments), std::vector<std::string>{"Терапевтическое"});
    EXPECT_EQ(w.rowCount(dc::Kinds), 0);
    // Row 2 of the candidates is kind 6, "Монитор". The link goes to the department current in the
    // left list.
    w.choose(dc::AllKinds, 2).press(dc::AddKind);
    w.choose(dc::AllKinds, 2).press(dc::AddKind); // the second add leaves one link and says nothing
    EXPECT_EQ(column(w, 1, dc::Kinds), std::vector<std::string>{"Монитор"});
    EXPECT_EQ(w.text(dc::KindCount), "1");
    // Grey text marks a candidate already linked to the current department; kind 5 in row 1 is not
    // linked and must keep its own colour.
    EXPECT_EQ(cellText(w, dc::AllKinds, 2, 1), Grey);
    EXPECT_NE(cellText(w, dc::AllKinds, 1, 1), Grey);
    w.choose(dc::Kinds, 1).press(dc::RemoveKind);
    // Kinds differ here from workplaces and services, whose removal waits for an answer in the
    // "Подтвердите" window.
    EXPECT_FALSE(driver.hasWindow("Подтвердите"));
    EXPECT_EQ(w.rowCount(dc::Kinds), 0);
    EXPECT_NE(cellText(w, dc::AllKinds, 2, 1), Grey);
    // Kind 5 is linked last so that the table can be told apart from the screen: "1|5" alone at
    // the end shows that the removed kind 6 has left the stored links too.
    w.choose(dc::AllKinds, 1).press(dc::AddKind);
    w.press(dc::Close);
    EXPECT_EQ(kindLinks(), std::vector<std::string>{"1|5"});
}

TEST_F(DepartmentLinks, DeletedDepartmentsShowOnlyWhileAsked)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 1, dc::Departments), std::vector<std::string>{"Терапевтическое"});
    // The marked department 2 joins the list as row 2 with red text, and clearing the box must
    // take it out again.
    w.check(dc::ShowDeletedDepartments);
    EXPECT_EQ(column(w, 1, dc::Departments), (std::vector<std::string>{"Терапевтическое", "Хирургическое"}));
    EXPECT_EQ(cellText(w, dc::Departments, 2, 1), Red);
    w.check(dc::ShowDeletedDepartments, false);
    EXPECT_EQ(column(w, 1, dc::Departments), std::vector<std::string>{"Терапевтическое"});
    w.press(dc::Close);
}

TEST_F(DepartmentLinks, WorkplacesAreColouredAndRemovedAfterAQuestion)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(dc::Sheet, 3);
    // The heading 1200 is not offered.
    EXPECT_EQ(column(w, 1, dc::AllWorkplaces), (std::vector<std::string>{"1201", "1202", "1203"}));
    // The background depends on two things, kinds and a department. 1201 has both and stays
    // uncoloured (-1), although its department is 2 and not the current one; 1202 has kinds but no
    // department and is grey; 1203 has no kinds and is pink.
    EXPECT_EQ(cellBackground(w, dc::AllWorkplaces, 1, 2), -1);
    EXPECT_EQ(cellBackground(w, dc::AllWorkplaces, 2, 2), Grey);
    EXPECT_EQ(cellBackground(w, dc::AllWorkplaces, 3, 2), Pink);
    w.choose(dc::AllWorkplaces, 2).press(dc::AddWorkplace);
    // The repeated add must leave a single link, as with kinds.
    w.choose(dc::AllWorkplaces, 2).press(dc::AddWorkplace);
    EXPECT_EQ(column(w, 2, dc::Workplaces), std::vector<std::string>{"Перевязочная"});
    EXPECT_EQ(cellBackground(w, dc::AllWorkplaces, 2, 2), -1); // it has a department now
    w.choose(dc::Workplaces, 1).press(dc::RemoveWorkplace);
    auto question = driver.window("Подтвердите");
    EXPECT_EQ(question.value("?VIEW"), "Удалить?");
    // The link goes once the question is answered with OK; the row count is checked after that.
    question.press("?OK");
    EXPECT_EQ(w.rowCount(dc::Workplaces), 0);
    w.press(dc::Close);
    // Department 1 is left without links, and the seeded link of department 2 has survived both
    // the adding and the removing.
    EXPECT_EQ(workplaceLinks(), std::vector<std::string>{"2|1201"});
}

TEST_F(DepartmentLinks, OnlyAServiceRowIsLinked)
{
    // S4 is seeded without a name field. The link to it below exists before the window opens, so
    // the zero row counts in the loop also show that it is not listed.
    seed("SMU3",
         {{{"SMU3:BUKVA", "A"}, {"SMU3:TYP", "1"}, {"SMU3:CLA", "2"}, {"SMU3:VID", "4"}, {"SMU3:ID", "S4"}}});
    // A link to a service without a name is neither listed nor counted.
    seed("BB5P", {{{"B5P:KOD", "1"}, {"B5P:ID", "S4"}}});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(dc::Sheet, 2);
    EXPECT_EQ(w.cell(dc::ServiceTree, 1, 1), "ПМУ для выбора");
    // Expanding a row brings its children in below it, so the loop has to go down in this order:
    // row 3 exists after row 2 is expanded, and row 5, the service, after row 4. Pressing add on
    // these three grouping rows must link nothing.
    for (int row : {2, 3, 4}) {
        w.expand(dc::ServiceTree, row);
        w.choose(dc::ServiceTree, row).press(dc::AddService);
        EXPECT_EQ(w.rowCount(dc::Services), 0) << row;
    }
    EXPECT_EQ(w.cell(dc::ServiceTree, 2, 1), "A Лечение");
    EXPECT_EQ(w.cell(dc::ServiceTree, 3, 1), "01 Процедуры");
    EXPECT_EQ(w.cell(dc::ServiceTree, 4, 1), "02 Ингаляции");
    EXPECT_EQ(w.cell(dc::ServiceTree, 5, 1), "0003 Ингаляция");
    w.choose(dc::ServiceTree, 5).press(dc::AddService);
    // The linked service is shown by its full code, built from the levels above it: A, 01, 002 and
    // 0003. The tree shows the third part with two digits, "02", the list with three, "002".
    EXPECT_EQ(column(w, 1, dc::Services), std::vector<std::string>{"A.01.002.0003  Ингаляция"});
    EXPECT_EQ(w.text(dc::ServiceCount), "1");
    w.choose(dc::Services, 1).press(dc::RemoveService);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(dc::Services), 0);
    w.press(dc::Close);
    // The link to S4 was hidden from the list and the count but is still stored, and removing the
    // other service has not touched it.
    EXPECT_EQ(serviceLinks(), std::vector<std::string>{"1|S4"});
}

TEST_F(DepartmentLinks, AwayFromTheCentreOnlyKindsAreLinked)
{
    // The level is set before the window is opened, and the checks below go by what the window
    // shows under it.
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    // Each tab is brought to the front before its buttons are checked, so a hidden button is not
    // merely one on a tab behind.
    w.choose(dc::Sheet, 2);
    for (const char* name : {dc::AddService, dc::RemoveService})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.choose(dc::Sheet, 3);
    for (const char* name : {dc::AddWorkplace, dc::RemoveWorkplace})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.choose(dc::Sheet, 1);
    for (const char* name : {dc::AddKind, dc::RemoveKind})
        EXPECT_FALSE(w.hidden(name)) << name;
    // The kind buttons must work as well as show: the link made here has to reach the table, while
    // the workplace links stay as seeded.
    w.choose(dc::AllKinds, 1).press(dc::AddKind);
    w.press(dc::Close);
    EXPECT_EQ(kindLinks(), std::vector<std::string>{"1|5"});
    EXPECT_TRUE(workplaceLinks() == std::vector<std::string>{"2|1201"});
}

} // namespace department_links_test

namespace department_links_test {

TEST_F(DepartmentLinks, SelectPicksTheCurrentDepartment)
{
    // This adds to the departments of SetUp. Codes 1 and 3 are offered, 2 being marked; by name
    // "Приемное" comes before "Терапевтическое", so row 2 is code 1 although its order number is
    // the lower.
    seed("BB5", {{{"B5:KOD", "3"}, {"B5:NAME", "Приемное"}, {"B5:PP", "3"}}});
    const auto out = selectInWindow("BRBB5PR", Title, "BB5", "B5:KOD", dc::Departments, 2, dc::Select);
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields.at("B5:KOD"), "1");
}

} // namespace department_links_test
