// The incident categories through their window: the directories on tabs, numbering inside a
// directory, a window's own directory, select mode and the marks of an incident.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/dictionary/dictionary.h"
#include "runtime/windows/list_icons.h"

using namespace dicttest;
using lib::WindowDriver;

namespace incident_test {

// Runs the category window over four directories, one to a tab, and follows the current directory
// through glo::process().MODE. Opened plainly, the window leaves its last tab in MODE; opened for
// a choice, it takes the directory from MODE, so the tests set MODE before they start the call.
// The calling table decides what ?Select does: for S6NSKAT it returns the record, for AA3 it sets
// or clears rows of AA31. Seeded rows leave directory 4 empty and give directory 3 one category
// that cannot be chosen.
constexpr const char* Title = "Категории неблагоприятных событий (инцидентов)";

// Builds one S6NSKAT row from directory and code, which together identify the category: code 1
// occurs in several directories. A value of 1 for ns makes the row one that cannot be chosen.
Values category(int directory, int code, const std::string& name, int ns = 0)
{
    return {{"S6:KOD14", std::to_string(directory)},
            {"S6:KOD", std::to_string(code)},
            {"S6:NAME", name},
            {"S6:NS", std::to_string(ns)}};
}

class IncidentCategories : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("S6NSKAT", {category(1, 1, "Пациент"), category(1, 2, "Персонал"), category(2, 1, "Смерть"),
                         category(3, 1, "Отказ"), category(3, 2, "Поломка"), category(3, 3, "Группа", 1)});
    }
    void TearDown() override { tearDown(); }
    // Reads the third column, because the first is kept for the mark and is hidden in the plain
    // window.
    static std::vector<std::string> names(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            out.push_back(std::string(rt::clip(w.cell("?List", r, 3))));
        return out;
    }
    // Rows come ordered by directory and then by code, which the tests with fixed positions rely
    // on.
    static std::vector<std::string> categories()
    {
        return stored("S6NSKAT", "S6:KNUM", {"S6:KOD14", "S6:KOD", "S6:NAME"});
    }
    static std::vector<std::string> marks()
    {
        return stored("AA31", "AA31:KIDMT", {"AA31:IDMT", "AA31:KOD14", "AA31:KOD"});
    }
    // Icon number of the mark cell: 0 for an unmarked row, 1 for a marked one.
    static int icon(lib::DriverWindow& w, int row)
    {
        return rt::cellIcon(w.window(), w.number("?List"), row, 1);
    }
};

TEST_F(IncidentCategories, TabsShowTheirDirectoryAndLeaveItInMode)
{
    WindowDriver driver;
    driver.start(dict::BRS6NSKAT);
    auto browse = driver.window(Title);
    EXPECT_EQ(browse.choice("?Sheet"), 1);
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Пациент", "Персонал"}));
    EXPECT_EQ(rt::clip(glo::process().MODE), "1");
    // The mark column is of use only when an incident is being marked, so here it must be hidden.
    EXPECT_TRUE(rt::columnHidden(browse.window(), browse.number("?List"), 1));
    browse.choose("?Sheet", 3);
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Отказ", "Поломка", "Группа"}));
    // A change of tab puts the selection back on the first row of the new directory.
    EXPECT_EQ(browse.choice("?List"), 1);
    browse.press("?Close");
    // MODE was 1 on opening; after the move to tab 3 it is 3 and stays so once the window has
    // closed.
    EXPECT_EQ(rt::clip(glo::process().MODE), "3");
}

// A new category is numbered inside the directory of its tab, whatever the others hold.
TEST_F(IncidentCategories, InsertNumbersInsideTheDirectory)
{
    struct Case {
        int tab;
        const char* code;
        const char* name;
    };
    // Directory 4 is empty and starts at 1. Directory 3 holds codes 1 to 3 and goes on with 4,
    // even though directory 4 has just received a row.
    for (const Case& c : {Case{4, "1", "причина события"}, Case{3, "4", "вид события"}}) {
        WindowDriver driver;
        driver.start(dict::BRS6NSKAT);
        auto browse = driver.window(Title);
        browse.choose("?Sheet", c.tab).press("?Insert");
        auto insert = driver.window("Добавление записи");
        EXPECT_EQ(insert.value("?S6:KOD14"), std::to_string(c.tab));
        EXPECT_EQ(insert.value("?S6:KOD"), c.code);
        EXPECT_EQ(insert.text("?DirectoryName"), c.name);
        insert.type("?S6:NAME", "Новая").press("?OK");
        browse.press("?Close");
    }
    const std::vector<std::string> all = categories();
    EXPECT_EQ(all.back(), "4|1|Новая");
    // Six seeded rows and two new ones make eight. Directories 1 to 3 held six of them, so 3|4
    // follows at index 6 and 4|1 comes last.
    EXPECT_EQ(all[6], "3|4|Новая");
}

// Two windows of the dictionary: a tab change in one leaves the directory of the other's insert.
TEST_F(IncidentCategories, EachWindowInsertsIntoItsOwnDirectory)
{
    WindowDriver driver;
    driver.start(dict::BRS6NSKAT);
    // Taken before the second window starts, as both windows have the same title.
    auto first = driver.window(Title);
    first.choose("?Sheet", 2);
    driver.start(dict::BRS6NSKAT);
    auto second = driver.window(Title);
    second.choose("?Sheet", 4);
    // The other window was the last to change its tab, to 4. The insert must still use directory
    // 2, so it cannot rely on a directory shared by the windows.
    first.press("?Insert");
    auto insert = driver.window("Добавление записи");
    EXPECT_EQ(insert.value("?S6:KOD14"), "2");
    EXPECT_EQ(insert.text("?DirectoryName"), "причиненный вред");
    insert.type("?S6:NAME", "Травма").press("?OK");
    EXPECT_EQ(names(first), (std::vector<std::string>{"Смерть", "Травма"}));
    first.press("?Close");
    second.press("?Close");
    // Directory 2 already had code 1, so the new category is 2|2, at index 3 after 1|1, 1|2 and
    // 2|1.
    EXPECT_EQ(categories()[3], "2|2|Травма");
}

TEST_F(IncidentCategories, SelectModeShowsOnlyItsDirectoryAndReturnsTheRecord)
{
    glo::process().MODE = "2";
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS6NSKAT, 4, "S6NSKAT", {}, {"S6:KOD14", "S6:NAME"}));
    auto browse = driver.window(Title);
    // Only the tab of the directory in MODE stays visible, so the caller cannot receive a category
    // from another one.
    for (int tab = 1; tab <= 4; ++tab)
        EXPECT_EQ(browse.hidden("?Tab" + std::to_string(tab)), tab != 2) << tab;
    EXPECT_EQ(browse.text("?Select"), "Выбрать");
    EXPECT_EQ(names(browse), std::vector<std::string>{"Смерть"});
    browse.press("?Select");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S6:KOD14"], "2");
    EXPECT_EQ(out->fields["S6:NAME"], "Смерть");
}

// Marking the kinds of event of an incident: each press adds or removes the AA31 row, the window
// stays open, and a not-selectable row is neither chosen nor marked.
TEST_F(IncidentCategories, SelectModeForAnIncidentMarksAndUnmarks)
{
    glo::process().MODE = "3";
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The caller's record is the incident itself, AA3, and its AA3:IDMT becomes the first field of
    // each AA31 row.
    driver.start(call(out, dict::BRS6NSKAT, 4, "AA3", {{"AA3:IDMT", "ИНЦ-1"}, {"AA3:DATNS", "80000"}}));
    auto browse = driver.window(Title);
    EXPECT_EQ(browse.text("?Select"), "Отметить");
    EXPECT_FALSE(rt::columnHidden(browse.window(), browse.number("?List"), 1));
    EXPECT_EQ(icon(browse, 2), 0);
    browse.choose("?List", 2).press("?Select");
    EXPECT_TRUE(browse.isOpen());
    EXPECT_EQ(icon(browse, 2), 1);
    // Marking one row must leave its neighbour alone; the checks after the next presses repeat
    // this in both directions.
    EXPECT_EQ(icon(browse, 1), 0);
    EXPECT_EQ(browse.cell("?List", 2, 1), ""); // the mark is an icon only
    browse.choose("?List", 1).press("?Select");
    EXPECT_EQ(icon(browse, 1), 1);
    browse.choose("?List", 2).press("?Select");
    EXPECT_EQ(icon(browse, 2), 0);
    EXPECT_EQ(icon(browse, 1), 1);
    // Row 3 is the category with S6:NS set to 1, so the press must add no mark.
    browse.choose("?List", 3).press("?Select");
    EXPECT_EQ(icon(browse, 3), 0);
    browse.press("?Close");
    // Close gives response 2 although marks were made: they are stored by the presses and do not
    // depend on how the window ends.
    EXPECT_EQ(out->response, 2);
    // Rows 2 and 1 were marked and row 2 was then cleared, so category 1 of directory 3 is the one
    // left.
    EXPECT_EQ(marks(), std::vector<std::string>{"ИНЦ-1|3|1"});
}

TEST_F(IncidentCategories, ANotSelectableRowIsNotChosen)
{
    // Becomes row 2 of directory 2, behind the seeded "Смерть".
    seed("S6NSKAT", {category(2, 2, "Группа вреда", 1)});
    glo::process().MODE = "2";
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS6NSKAT, 4, "S6NSKAT"));
    auto browse = driver.window(Title);
    browse.choose("?List", 2).press("?Select");
    EXPECT_TRUE(browse.isOpen());
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 2, 3).background, 12632256);
    browse.press("?Close");
    // Closing after the refused choice gives response 2, so the caller is not told that a record
    // was chosen.
    EXPECT_EQ(out->response, 2);
}

} // namespace incident_test
