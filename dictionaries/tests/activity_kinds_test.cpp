// Activity, responsibility and document kinds: two-number insert numbering, reordering, deletion
// marks, rows of lower levels and rows that may not be selected.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"
#include "library/testing/shown_texts.h"

#include <QWidget>

using namespace dicttest;
using lib::WindowDriver;

namespace {

// Builds one record as the field and text pairs that seed() takes. The code comes before the order
// here, while kinds() prints the order first: kind(40, 3, "Ремонт") reads back as "3|40|Ремонт|".
// The defaults give an unmarked, selectable row of level 0.
Values kind(int code, int order, const std::string& name, const std::string& mark = "", int level = 0,
            int ns = 0)
{
    return {{"S4:KOD", std::to_string(code)},
            {"S4:PP", std::to_string(order)},
            {"S4:NAME", name},
            {"S4:DEL", mark},
            {"S4:LVL", std::to_string(level)},
            {"S4:NS", std::to_string(ns)}};
}

// Gives the tests two views of the same records: names() reads the open list, kinds() the stored
// table. Many tests check both, since a list can look right while the table holds something else.
class ActivityKinds : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
    // Reads the table by its KPP key, one string a record: order, code, name and mark joined by
    // "|". An empty mark leaves a trailing bar, as in "3|6|Разрешение|". The prefix must belong to
    // the table, as in kinds("S4VIDDOC", "S41").
    static std::vector<std::string> kinds(const std::string& label = "S4VIDD", const std::string& p = "S4")
    {
        return stored(label, p + ":KPP", {p + ":PP", p + ":KOD", p + ":NAME", p + ":DEL"});
    }
    // Collects the second column from top to bottom. Rows count from 1, and an empty list gives an
    // empty vector, so a caller that uses back() has to check for that first. The text is clipped
    // to keep padding out of the comparisons.
    static std::vector<std::string> names(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            out.push_back(std::string(rt::clip(w.cell("?List", r, 2))));
        return out;
    }
};

// ---- Insert numbering -------------------------------------------------------------------------

struct NumberingCase {
    const char* name;
    std::vector<Values> seeded;
    const char* code; // the new record's S4:KOD and S4:PP
    const char* order;
};

class Numbering : public ActivityKinds, public ::testing::WithParamInterface<NumberingCase> {};

// Follows the new numbers from the form's values and shown text to the last row of the list and
// the stored record. The code is read-only in the form, so the test types just the name.
TEST_P(Numbering, NewKindGetsTheNextCodeAndOrder)
{
    seed("S4VIDD", GetParam().seeded);
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    browse.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?S4:KOD"), GetParam().code);
    EXPECT_EQ(form.value("?S4:PP"), GetParam().order);
    EXPECT_EQ(form.text("?S4:PP"), GetParam().order);
    EXPECT_TRUE(lib::readOnly(form, "?S4:KOD"));
    form.type("?S4:NAME", "Поверка").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    const std::vector<std::string> shown = names(browse);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Поверка"); // listed last
    // Leading blanks in the cell are cut before comparing: "  13" gives "13". For a wholly blank
    // cell find_first_not_of returns npos and substr throws, which fails the test as well.
    const std::string order = browse.cell("?List", browse.rowCount("?List"), 1);
    EXPECT_EQ(order.substr(order.find_first_not_of(' ')), GetParam().order);
    browse.press("?Close");
    // The new record has the highest order and so comes last: "13|41|Поверка|" in the case
    // "AfterTheLast".
    EXPECT_EQ(kinds().back(), std::string(GetParam().order) + "|" + GetParam().code + "|Поверка|");
}

// In "AfterTheLast" the highest code, 40, and the highest order, 12, belong to different records,
// and neither is the last one seeded. The expected 41 and 13 therefore show that each number is
// one more than its own maximum. With no records both start at 1.
INSTANTIATE_TEST_SUITE_P(
    S4VIDD, Numbering,
    ::testing::Values(NumberingCase{"Empty", {}, "1", "1"},
                      NumberingCase{"AfterTheLast",
                                    {kind(40, 3, "Ремонт"), kind(7, 12, "Монтаж"), kind(17, 5, "Наладка")},
                                    "41",
                                    "13"},
                      // four digits fill the "П/П" column's width without a thousands separator
                      NumberingCase{"PastNineHundredNinetyNine", {kind(998, 999, "Ремонт")}, "999", "1000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The insert adds its record to the table before the form is filled in, so a cancel has to take it
// out again. The test counts the records while the form is open and reads the table once the
// browse has closed.
TEST_F(ActivityKinds, CancelledInsertRemovesTheAddedRecord)
{
    seed("S4VIDD", {kind(1, 1, "Ремонт")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    browse.press("?Insert");
    // Added before the form shows: another thread reads it already.
    auto count = std::make_shared<long>(0);
    // The shared pointer keeps the counter alive for both the lambda and the test. The result is
    // read straight after start() returns, so the lambda must have run to its end by then.
    driver.start([count] {
        data::TableDirectory("", "S4VIDD", 1, 0);
        *count = long(table("S4VIDD").count().value());
        data::TableDirectory("", "S4VIDD", 0, 0);
    });
    EXPECT_EQ(*count, 2);
    driver.window("Добавление записи").press("?Cancel");
    browse.press("?Close");
    EXPECT_EQ(kinds(), std::vector<std::string>{"1|1|Ремонт|"});
}

// The highest code is 5 and the highest order 2, so the new record gets 6 and 3; the different
// values tell the two numbers apart in the result.
TEST_F(ActivityKinds, DocumentKindsAreNumberedTheSameWay)
{
    seed("S4VIDDOC", {{{"S41:KOD", "5"}, {"S41:PP", "2"}, {"S41:NAME", "Лицензия"}}});
    WindowDriver driver;
    driver.start(dict::BRS4VIDDOC);
    auto browse = driver.window("Виды документов");
    browse.press("?Insert");
    driver.window("Добавление записи").type("?S41:NAME", "Разрешение").press("?OK");
    browse.press("?Close");
    EXPECT_EQ(kinds("S4VIDDOC", "S41"), (std::vector<std::string>{"2|5|Лицензия|", "3|6|Разрешение|"}));
}

// ---- Reordering -------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int row;            // the row pressed on
    const char* button; // "?Up" or "?Down"
    std::vector<std::string> after;
    // The current row goes with the moved record: "Б" pressed down from row 2 stands on row 3, and
    // row 3 is current.
    int current; // row current afterwards
};

class Reordering : public ActivityKinds, public ::testing::WithParamInterface<MoveCase> {};

// The codes 10, 20 and 30 differ from the orders 1, 2 and 3, so the stored rows show whether a
// move changed the orders alone and left each code with its name.
TEST_P(Reordering, MovesAKindOnePlace)
{
    seed("S4VIDD", {kind(10, 1, "А"), kind(20, 2, "Б"), kind(30, 3, "В")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    browse.choose("?List", GetParam().row).press(GetParam().button);
    EXPECT_EQ(names(browse), GetParam().after);
    EXPECT_EQ(browse.choice("?List"), GetParam().current);
    browse.press("?Close");
    std::vector<std::string> expected;
    const std::map<std::string, int> codes{{"А", 10}, {"Б", 20}, {"В", 30}};
    // The stored orders must run 1, 2, 3 without gaps. For "Down" the names А, В, Б give
    // "1|10|А|", "2|30|В|" and "3|20|Б|".
    for (std::size_t i = 0; i < GetParam().after.size(); ++i)
        expected.push_back(std::to_string(i + 1) + "|" + std::to_string(codes.at(GetParam().after[i])) + "|" +
                           GetParam().after[i] + "|");
    EXPECT_EQ(kinds(), expected);
}

// The last two cases press a button where there is no neighbour to change places with: the list,
// the current row and the stored orders stay as they were.
INSTANTIATE_TEST_SUITE_P(S4VIDD, Reordering,
                         ::testing::Values(MoveCase{"Down", 2, "?Down", {"А", "В", "Б"}, 3},
                                           MoveCase{"Up", 2, "?Up", {"Б", "А", "В"}, 1},
                                           MoveCase{"UpFromTheTop", 1, "?Up", {"А", "Б", "В"}, 1},
                                           MoveCase{"DownFromTheBottom", 3, "?Down", {"А", "Б", "В"}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Up and Down need both the level "CENTER" and a non-empty SERT, while the box for deleted rows
// depends on the level alone. The second case tells the rules apart: the reorder group is hidden,
// the check box is not.
TEST_F(ActivityKinds, ReorderButtonsNeedTheRightAndTheCentre)
{
    struct Case {
        const char* level;
        const char* sert;
        bool shown;
    };
    for (const Case& c : {Case{"CENTER", "1", true}, Case{"CENTER", "", false}, Case{"REGION", "1", false}}) {
        // The level and the right are set before the browse starts, as the checks are about how
        // the window comes up. Each pass has its own driver and closes its browse before the next.
        glo::process().LEVEL = c.level;
        glo::currentGroup().SERT = c.sert;
        WindowDriver driver;
        driver.start(dict::BRS4VIDD);
        auto browse = driver.window("Виды деятельности");
        // The buttons stand in a group that the rules hide as one.
        EXPECT_EQ(browse.hidden("?Reorder"), !c.shown) << c.level << " " << c.sert;
        // isVisibleTo() tells whether the button would show if the window did, so it takes a
        // hidden parent group into account and does not need the window on the screen.
        EXPECT_EQ(browse.widget("?Up")->isVisibleTo(browse.window().widget()), c.shown);
        EXPECT_EQ(browse.widget("?Down")->isVisibleTo(browse.window().widget()), c.shown);
        EXPECT_EQ(browse.hidden("?ShowDeleted"), std::string(c.level) != "CENTER");
        browse.press("?Close");
    }
}

// ---- Deletion marks ---------------------------------------------------------------------------

TEST_F(ActivityKinds, DeleteMarksTheKindAndShowDeletedBringsItBack)
{
    // Deleting writes "1" into DEL and keeps the record. The list leaves such rows out until the
    // box is checked and drops them again when it is cleared; the table read at the end still
    // holds both records.
    seed("S4VIDDOT", {{{"S42:KOD", "1"}, {"S42:PP", "1"}, {"S42:NAME", "Ответственный"}},
                      {{"S42:KOD", "2"}, {"S42:PP", "2"}, {"S42:NAME", "Заместитель"}}});
    WindowDriver driver;
    driver.start(dict::BRS4VIDDOT);
    auto browse = driver.window("Дополнительные виды технического облуживания");
    browse.choose("?List", 1).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    EXPECT_EQ(names(browse), std::vector<std::string>{"Заместитель"});
    browse.check("?ShowDeleted");
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Ответственный", "Заместитель"}));
    browse.check("?ShowDeleted", false);
    EXPECT_EQ(names(browse), std::vector<std::string>{"Заместитель"});
    browse.press("?Close");
    EXPECT_EQ(kinds("S4VIDDOT", "S42"),
              (std::vector<std::string>{"1|1|Ответственный|1", "2|2|Заместитель|"}));
}

// Nothing may be written before the question is answered: after the refusal the row is still
// listed and its stored mark is still empty.
TEST_F(ActivityKinds, DeleteAnsweredNoKeepsTheKind)
{
    seed("S4VIDD", {kind(1, 1, "Ремонт")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    browse.press("?Delete");
    driver.window("Подтвердите удаление").press("?CANCEL");
    EXPECT_EQ(names(browse), std::vector<std::string>{"Ремонт"});
    browse.press("?Close");
    EXPECT_EQ(kinds(), std::vector<std::string>{"1|1|Ремонт|"});
}

// Without SERT a press opens neither the question nor the form, and the browse stays the sole
// window. The table is read too, so an insert that added a record without showing its form would
// be caught.
TEST_F(ActivityKinds, WithoutTheRightDeleteOpensNothing)
{
    glo::currentGroup().SERT.clear();
    seed("S4VIDD", {kind(1, 1, "Ремонт")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    browse.press("?Delete");
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Виды деятельности"});
    browse.press("?Insert");
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Виды деятельности"});
    browse.press("?Close");
    EXPECT_EQ(kinds(), std::vector<std::string>{"1|1|Ремонт|"});
}

// The name column's style of each row, in the normal and the selected state; the other columns keep
// the list's colours.
struct StyleCase {
    const char* name;
    const char* browse;
    std::vector<std::string> kinds; // "mark|ns|level" of the rows seeded, in display order
    // One style a row: text and background colour in the normal state, the same pair in the
    // selected state, then the indent level. A background of -1 sets no colour of its own.
    std::vector<rt::Window::CellStyle> expected;
};

constexpr int Red = 255;
constexpr int Grey = 12632256;

class NameColumnStyles : public ActivityKinds, public ::testing::WithParamInterface<StyleCase> {};

// Code and order are set to the position in the case, so that row n of the list matches entry n of
// both vectors. The browse name decides the table, the field prefix, the procedure and the window
// title.
TEST_P(NameColumnStyles, ShowMarksNotSelectableRowsAndLevels)
{
    const StyleCase& c = GetParam();
    const std::string browseName = c.browse;
    const bool documents = browseName == "BRS4VIDDOC";
    const std::string table = documents ? "S4VIDDOC" : browseName == "BRS4VIDDOT" ? "S4VIDDOT" : "S4VIDD";
    const std::string p = documents ? "S41" : table == "S4VIDDOT" ? "S42" : "S4";
    std::vector<Values> records;
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
        const std::string& k = c.kinds[i];
        // The mark is what stands before the first bar: "1|1|0" gives "1", "|0|0" an empty mark. A
        // document kind has no bar, so find() returns npos and substr() takes the whole text.
        Values v{{p + ":KOD", std::to_string(i + 1)},
                 {p + ":PP", std::to_string(i + 1)},
                 {p + ":NAME", "Вид " + std::to_string(i + 1)},
                 {p + ":DEL", k.substr(0, k.find('|'))}};
        // Document kinds are described by the mark alone and get neither field. For the others
        // "|1|1" gives NS "1", the one character after the first bar, and LVL "1", everything
        // after the last bar.
        if (!documents) {
            const std::size_t bar = k.find('|');
            v.push_back({p + ":NS", k.substr(bar + 1, 1)});
            v.push_back({p + ":LVL", k.substr(k.rfind('|') + 1)});
        }
        records.push_back(v);
    }
    seed(table, records);
    WindowDriver driver;
    driver.start(documents                    ? dict::BRS4VIDDOC
                 : browseName == "BRS4VIDDOT" ? dict::BRS4VIDDOT
                                              : dict::BRS4VIDD);
    auto browse = driver.window(documents ? "Виды документов"
                                : browseName == "BRS4VIDDOT" ? "Дополнительные виды технического облуживания"
                                                             : "Виды деятельности");
    // Marked rows and activity kinds of level 1 are not listed at first, so the boxes must be
    // checked or the row count below would not match.
    browse.check("?ShowDeleted");
    if (browseName == "BRS4VIDD")
        browse.check("?Levels");
    ASSERT_EQ(browse.rowCount("?List"), int(c.expected.size()));
    const int list = browse.number("?List");
    for (int row = 1; row <= int(c.expected.size()); ++row) {
        browse.choose("?List", row);
        EXPECT_EQ(browse.window().cellStyle(list, row, 2), c.expected[std::size_t(row - 1)]) << "row " << row;
        EXPECT_EQ(browse.window().cellStyle(list, row, 1), rt::Window::CellStyle{}) << "row " << row;
        EXPECT_EQ(browse.window().cellStyle(list, row, 3), rt::Window::CellStyle{}) << "row " << row;
    }
    browse.press("?Close");
}

// The third activity row is both marked and not selectable and comes out red, not grey. The fifth
// is not selectable at level 1 and combines grey with an indent. The responsibility kinds have a
// marked and a not selectable row too, yet expect the default style for both.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NameColumnStyles,
    ::testing::Values(
        StyleCase{"ActivityKinds",
                  "BRS4VIDD",
                  {"1|0|0", "|1|0", "1|1|0", "|0|0", "|1|1"},
                  {{Red, -1, Red, -1, 0},
                   {0, Grey, 0, Grey, 0},
                   {Red, -1, Red, -1, 0}, // the mark comes first
                   {},
                   {0, Grey, 0, Grey, 1}}},
        StyleCase{"ResponsibilityKindsKeepTheDefault", "BRS4VIDDOT", {"1|0|0", "|1|0", "|0|0"}, {{}, {}, {}}},
        StyleCase{"DocumentKinds", "BRS4VIDDOC", {"1", ""}, {{Red, -1, Red, -1, 0}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Levels and select mode -------------------------------------------------------------------

TEST_F(ActivityKinds, AdditionalKindsShowOnlyWithTheirCheckBox)
{
    // The level 1 record has an order between the two main kinds, so checking the box has to put
    // it between them and not at the end.
    seed("S4VIDD", {kind(1, 1, "Ремонт"), kind(2, 2, "Ремонт узлов", "", 1), kind(3, 3, "Монтаж")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    EXPECT_EQ(browse.text("?Levels"), "Дополнительные виды технического облуживания");
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Ремонт", "Монтаж"}));
    browse.check("?Levels");
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Ремонт", "Ремонт узлов", "Монтаж"}));
    // Under its main kind, indented one step.
    const int list = browse.number("?List");
    EXPECT_EQ(browse.window().cellStyle(list, 1, 2).level, 0);
    EXPECT_EQ(browse.window().cellStyle(list, 2, 2).level, 1);
    EXPECT_EQ(browse.window().cellStyle(list, 3, 2).level, 0);
    browse.check("?Levels", false);
    EXPECT_EQ(names(browse), (std::vector<std::string>{"Ремонт", "Монтаж"}));
    // Row 2 is "Монтаж" again and must show its own level, not the indent of the row that stood
    // there before.
    EXPECT_EQ(browse.window().cellStyle(list, 2, 2).level, 0);
    browse.press("?Close");
}

// The level box is hidden in this browse, so the user has no box to bring the level 1 record into
// the list.
TEST_F(ActivityKinds, ResponsibilityKindsListLevelZeroOnly)
{
    seed("S4VIDDOT", {{{"S42:KOD", "1"}, {"S42:PP", "1"}, {"S42:NAME", "Ответственный"}},
                      {{"S42:KOD", "2"}, {"S42:PP", "2"}, {"S42:NAME", "Помощник"}, {"S42:LVL", "1"}}});
    WindowDriver driver;
    driver.start(dict::BRS4VIDDOT);
    auto browse = driver.window("Дополнительные виды технического облуживания");
    EXPECT_TRUE(browse.hidden("?Levels"));
    EXPECT_EQ(names(browse), std::vector<std::string>{"Ответственный"});
    browse.press("?Close");
}

// A row with NS set can be listed and made current but not returned. The call starts with code "1"
// and the chosen row has "2", so the last check shows that the selection replaced the field passed
// in.
TEST_F(ActivityKinds, SelectRefusesANotSelectableKind)
{
    seed("S4VIDD", {kind(1, 1, "Ремонт", "", 0, 1), kind(2, 2, "Монтаж")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS4VIDD, 4, "S4VIDD", {{"S4:KOD", "1"}}, {"S4:KOD", "S4:COMM"}));
    auto browse = driver.window("Виды деятельности");
    browse.choose("?List", 1).press("?Select");
    ASSERT_TRUE(driver.hasWindow("Виды деятельности")); // nothing happens
    browse.choose("?List", 2).press("?Select");
    EXPECT_FALSE(driver.hasWindow("Виды деятельности"));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S4:KOD"], "2");
}

// A deletion mark keeps a row out of the list but, unlike NS, does not bar it from selection: once
// the box shows the row, Select returns its code.
TEST_F(ActivityKinds, DocumentKindsSelectMarkedRowsShownAsDeleted)
{
    seed("S4VIDDOC", {{{"S41:KOD", "5"}, {"S41:PP", "1"}, {"S41:NAME", "Лицензия"}, {"S41:DEL", "1"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS4VIDDOC, 4, "S4VIDDOC", {}, {"S41:KOD"}));
    auto browse = driver.window("Виды документов");
    EXPECT_EQ(browse.rowCount("?List"), 0);
    browse.check("?ShowDeleted");
    ASSERT_EQ(browse.rowCount("?List"), 1);
    browse.press("?Select");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S41:KOD"], "5");
}

// ---- The form away from the centre ------------------------------------------------------------

TEST_F(ActivityKinds, ViewAwayFromTheCentre)
{
    // The level alone turns the browse into a viewer: Insert and Delete go, and Change takes the
    // caption "Просмотр", which is also the title of the form it opens.
    glo::process().LEVEL = "LPU";
    seed("S4VIDD", {kind(1, 1, "Ремонт")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    EXPECT_TRUE(browse.hidden("?Insert"));
    EXPECT_TRUE(browse.hidden("?Delete"));
    EXPECT_EQ(browse.text("?Change"), "Просмотр");
    browse.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_EQ(form.value("?S4:NAME"), "Ремонт");
    form.press("?Cancel");
    browse.press("?Close");
}

// Level and right act in different places. The button's caption follows the level and still reads
// "Изменить"; the missing SERT shows in the form, which opens as a view without OK.
TEST_F(ActivityKinds, WithoutTheRightAChangeIsAViewAtTheCentre)
{
    glo::currentGroup().SERT.clear();
    seed("S4VIDD", {kind(1, 1, "Ремонт")});
    WindowDriver driver;
    driver.start(dict::BRS4VIDD);
    auto browse = driver.window("Виды деятельности");
    EXPECT_EQ(browse.text("?Change"), "Изменить");
    browse.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    browse.press("?Close");
}

// ---- Form windows -----------------------------------------------------------------------------

struct FormCase {
    const char* name;
    void (*browse)();
    const char* title;
    const char* table;
    const char* p;                     // the table's prefix
    std::vector<std::string> controls; // the form's controls by name, in the window's order
};

class FormWindows : public ActivityKinds, public ::testing::WithParamInterface<FormCase> {};

// The equal count together with the number of each name makes the list of controls exact: an
// extra, missing or moved control fails the test.
TEST_P(FormWindows, ShowTheFieldsInTheirOrderAndStoreTheCheckBoxes)
{
    const FormCase& c = GetParam();
    const std::string p = c.p;
    seed(c.table, {{{p + ":KOD", "7"}, {p + ":PP", "1"}, {p + ":NAME", "Ремонт"}}});
    WindowDriver driver;
    driver.start(c.browse);
    auto browse = driver.window(c.title);
    browse.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.window().controlNumbers().size(), c.controls.size());
    for (std::size_t i = 0; i < c.controls.size(); ++i)
        EXPECT_EQ(form.number(c.controls[i]), int(i) + 1) << c.controls[i];
    EXPECT_EQ(form.text("?" + p + ":PP:PROMPT"), "П/П:");
    EXPECT_EQ(form.text("?" + p + ":PP"), "1");
    EXPECT_EQ(form.value("?" + p + ":KOD"), "7");
    EXPECT_TRUE(lib::readOnly(form, "?" + p + ":KOD"));
    EXPECT_EQ(form.text("?" + p + ":DEL"), "Удален");
    EXPECT_EQ(form.value("?" + p + ":DEL"), "0");
    // The record was seeded without a mark, which the box shows as "0". Checking it stores the
    // same "1" that the delete button writes.
    form.check("?" + p + ":DEL").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    browse.press("?Close");
    EXPECT_EQ(kinds(c.table, p), std::vector<std::string>{"1|7|Ремонт|1"});
}

// The forms differ in more than the prefix: S4 has 12 controls, S42 has 13 because its level has a
// label, and S41 has 10, with no level or NS and with KOD before COMM.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FormWindows,
    ::testing::Values(FormCase{"UPS4VIDD",
                               dict::BRS4VIDD,
                               "Виды деятельности",
                               "S4VIDD",
                               "S4",
                               {"?S4:PP:PROMPT", "?S4:PP", "?S4:NAME", "?S4:COMM:PROMPT", "?S4:COMM",
                                "?S4:LVL", "?S4:NS", "?S4:KOD:PROMPT", "?S4:KOD", "?S4:DEL", "?OK",
                                "?Cancel"}},
                      FormCase{"UPS4VIDDOT",
                               dict::BRS4VIDDOT,
                               "Дополнительные виды технического облуживания",
                               "S4VIDDOT",
                               "S42",
                               {"?S42:PP:PROMPT", "?S42:PP", "?S42:NAME", "?S42:COMM:PROMPT", "?S42:COMM",
                                "?S42:LVL:PROMPT", "?S42:LVL", "?S42:NS", "?S42:KOD:PROMPT", "?S42:KOD",
                                "?S42:DEL", "?OK", "?Cancel"}},
                      FormCase{"UPS4VIDDOC",
                               dict::BRS4VIDDOC,
                               "Виды документов",
                               "S4VIDDOC",
                               "S41",
                               {"?S41:PP:PROMPT", "?S41:PP", "?S41:NAME", "?S41:KOD:PROMPT", "?S41:KOD",
                                "?S41:COMM:PROMPT", "?S41:COMM", "?S41:DEL", "?OK", "?Cancel"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
