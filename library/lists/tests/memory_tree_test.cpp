#include "library/lists/memory_tree.h"

#include "data/directory/current_table.h"
#include "library/dialogs/job_state.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/memory_table.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lib {
namespace {

const char* const Title = "Выбор и последовательность";

// A table row: its first texts, and the tree level in the first integer field.
struct Row {
    std::string name;
    std::string code;
    int level = 1;
};

// What a pattern of "%" wildcards at either end matches, without regard to case, as the formulas'
// Find1 does for these patterns.
bool findOne(const std::string& pattern, const std::string& text)
{
    std::string p = rt::lowerText(pattern);
    const std::string t = rt::lowerText(text);
    const bool any = !p.empty() && p.front() == '%';
    if (any)
        p.erase(0, 1);
    const bool rest = !p.empty() && p.back() == '%';
    if (rest)
        p.pop_back();
    if (any && rest)
        return t.find(p) != std::string::npos;
    if (rest)
        return t.rfind(p, 0) == 0;
    if (any)
        return t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0;
    return t == p;
}

// The formula engine's handle resolution as the list meets it: _MEM1_ (or its prefix) is the
// second memory table, any other name none.
void resolveMemOneStandIn(std::string_view given)
{
    data::CurrentTable& c = data::currentTable();
    c = {};
    const std::string name = rt::upperText(rt::clip(given));
    if (name == "_MEM1_" || name == "M1_") {
        c.LABEL1 = "_MEM1_";
        c.PRE1 = "M1_";
        c.VID1 = 2;
    }
}

class BrMEMTest : public ::testing::Test {
protected:
    void SetUp() override { setHandleResolver(resolveMemOneStandIn); }
    void TearDown() override { setHandleResolver(nullptr); }

    // Starts BrMEM over _MEM1_ filled with the rows, on a program thread with the formula stand-ins
    // bound; afterwards the table's first texts and the result are kept.
    DriverWindow open(std::vector<Row> rows, std::string options, std::string expressions = {},
                      std::string headers = "Название~Код", std::string dragFormula = {})
    {
        driver.start([=, this] {
            rt::Bindings& scope = rt::currentBindings();
            scope.bindProcedure("T_", 2, [](std::span<const std::string> q) { return T_(q[0], q[1]); });
            if (!dragFormula.empty())
                keepNamed("-1", dragFormula);
            scope.bindProcedure("Find1", 2, [](std::span<const std::string> q) {
                return findOne(q[0], q[1]) ? std::string("1") : std::string();
            });
            scope.bindProcedure("CALC", 2, [](std::span<const std::string> q) {
                return rt::Expression::compile(q[0]).evaluate(rt::currentBindings());
            });
            // The expression list: "KEEP" keeps the window open the first time; any list records
            // the row it ran for, through the named string "1" or the table's record.
            scope.bindProcedure("PRG", 1, [this](std::span<const std::string> q) {
                ran.push_back(q[0] == "KEEP" ? keepNamed("1", "") : std::string("run"));
                return q[0] == "KEEP" && ran.size() == 1 ? std::string("1") : std::string();
            });
            MemoryTable& t = memoryTable(1);
            t.clear();
            for (const Row& r : rows) {
                MemoryRow m;
                m.text[0] = r.name;
                m.text[1] = r.code;
                m.integer[0] = r.level;
                t.append(m);
            }
            result = BrMEM(options, "", headers, "_MEM1_", expressions, "");
            after.clear();
            for (std::size_t i = 0; i < t.size(); ++i)
                after.push_back(t.row(i).text[0]);
        });
        return driver.window(Title);
    }

    // The first texts of the rows shown, in order.
    std::vector<std::string> names(DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?QQ"); ++r)
            out.push_back(w.cell("?QQ", r, 2));
        return out;
    }
    std::vector<int> marks(DriverWindow& w)
    {
        std::vector<int> out;
        for (int r = 1; r <= w.rowCount("?QQ"); ++r)
            out.push_back(w.window().rowIcon(w.number("?QQ"), r));
        return out;
    }

    std::string result = "not returned";
    std::vector<std::string> after;
    std::vector<std::string> ran;
    WindowDriver driver;
};

using Names = std::vector<std::string>;

const std::vector<Row> Pumps = {
    {"Насос", "1"}, {"Насосная станция", "2"}, {"Станция насосов", "3"}, {"Кабель", "4"}};

TEST_F(BrMEMTest, SearchWithoutPercentFindsRowsContainingTheTextAndWithATrailingOneRowsBeginningWithIt)
{
    auto w = open(Pumps, "MARK");
    EXPECT_FALSE(w.hidden("?FIN"));
    EXPECT_TRUE(w.hidden("?BMALL"));
    EXPECT_TRUE(w.hidden("?BEXP"));
    EXPECT_EQ(w.text("?REC"), "Записей 4");
    EXPECT_FALSE(w.enabled("?OK"));
    EXPECT_EQ(names(w), (Names{"Насос", "Насосная станция", "Станция насосов", "Кабель"}));

    w.type("?FIN", "насос").press("?BFIND");
    EXPECT_EQ(names(w), (Names{"Насос", "Насосная станция", "Станция насосов"}));
    EXPECT_EQ(w.text("?SMR"), "Найдено 3");

    w.press("?BOTM");
    EXPECT_EQ(names(w).size(), 4u);
    EXPECT_EQ(w.text("?SMR"), "");

    w.type("?FIN", "насос%").press("?BFIND");
    EXPECT_EQ(names(w), (Names{"Насос", "Насосная станция"}));

    // The search column limits the search to the codes.
    w.type("?FIN", "2").type("?CL", "2").press("?BFIND");
    EXPECT_EQ(names(w), (Names{"Насосная станция"}));
    w.press("?BNO");
    EXPECT_EQ(result, "");
    EXPECT_EQ(after.size(), 4u); // cancelling leaves the table as it was
}

TEST_F(BrMEMTest, FindAndMarkMarksTheRowsFound)
{
    auto w = open(Pumps, "MARK,1");
    EXPECT_EQ(w.text("?BFIND"), "Найти и отметить");
    w.type("?FIN", "станция").press("?BFIND");
    EXPECT_EQ(names(w).size(), 4u);
    EXPECT_EQ(marks(w), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(w.text("?SMR"), "Найдено 4 Отечено 2");
    w.press("?OK");
    EXPECT_EQ(result, "2");
    EXPECT_EQ(after, (Names{"Насосная станция", "Станция насосов"}));
}

TEST_F(BrMEMTest, ResetTakesEveryMarkOffAndOkWaitsForAMarkAgain)
{
    auto w = open(Pumps, "MARKINV");
    w.press("?BMALL");
    EXPECT_EQ(marks(w), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(w.text("?SMR"), "Отечено 4");
    EXPECT_TRUE(w.enabled("?OK"));
    w.press("?BCL");
    EXPECT_EQ(marks(w), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(w.text("?SMR"), "");
    EXPECT_FALSE(w.enabled("?OK"));
    w.press("?BNO");
    EXPECT_EQ(result, "");
    EXPECT_EQ(after.size(), 4u);
}

const std::vector<Row> Departments = {{"Отделение", "1", 1},
                                      {"Прибор А", "2", 2},
                                      {"Прибор Б", "3", 2},
                                      {"Склад", "4", 1},
                                      {"Прибор В", "5", 2}};

TEST_F(BrMEMTest, WithTheConditionTwoOnlyRowsOfLevelTwoAreMarked)
{
    auto w = open(Departments, "MARKINV,,,31,2");
    EXPECT_FALSE(w.hidden("?BMALL"));
    EXPECT_FALSE(w.hidden("?BEXP"));
    EXPECT_TRUE(w.fits());
    w.choose("?QQ", 1).press("?BM");
    EXPECT_EQ(marks(w), (std::vector<int>{0, 0, 0, 0, 0}));
    w.choose("?QQ", 2).press("?BM");
    EXPECT_EQ(marks(w), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(w.choice("?QQ"), 2); // a tree keeps the row selected
    w.press("?BMALL");
    EXPECT_EQ(marks(w), (std::vector<int>{0, 0, 1, 0, 1}));
    EXPECT_EQ(w.text("?SMR"), "Отечено 2");

    // Contracted, the nodes hide their rows and the node takes the selection; the marks stay.
    w.choose("?QQ", 5).press("?BCON");
    EXPECT_EQ(names(w), (Names{"Отделение", "Склад"}));
    EXPECT_EQ(w.choice("?QQ"), 2);
    w.press("?BEXP");
    EXPECT_EQ(names(w).size(), 5u);

    w.press("?OK");
    EXPECT_EQ(result, "2");
    EXPECT_EQ(after, (Names{"Прибор Б", "Прибор В"}));
}

TEST_F(BrMEMTest, ATreeStartsContractedAndOpensNodeByNode)
{
    auto w = open(Departments, "MARK,,,31,,1");
    EXPECT_EQ(names(w), (Names{"Отделение", "Склад"}));
    w.expand("?QQ", 2);
    EXPECT_EQ(names(w), (Names{"Отделение", "Склад", "Прибор В"}));
    w.close();
    EXPECT_EQ(result, "");
}

TEST_F(BrMEMTest, OkInMarkModeAfterSortingPutsTheMarkedRowsBackInTheSortedOrder)
{
    auto w = open({{"В", "1"}, {"А", "2"}, {"Б", "3"}, {"Г", "4"}}, "MARK", "M1_3:='x';");
    w.doubleClickHeader("?QQ", 2);
    EXPECT_EQ(names(w), (Names{"А", "Б", "В", "Г"}));
    w.doubleClickHeader("?QQ", 2);
    EXPECT_EQ(names(w), (Names{"Г", "В", "Б", "А"}));
    // Marking moves the selection to the next row.
    w.choose("?QQ", 2).press("?BM").press("?BM");
    EXPECT_EQ(w.choice("?QQ"), 4);
    w.choose("?QQ", 4).press("?BM");
    EXPECT_EQ(marks(w), (std::vector<int>{0, 1, 1, 1}));
    w.choose("?QQ", 3).press("?BM");
    EXPECT_EQ(w.text("?SMR"), "Отечено 2");
    w.press("?OK");
    EXPECT_EQ(result, "2");
    EXPECT_EQ(after, (Names{"В", "А"}));
    EXPECT_EQ(ran.size(), 2u); // the expression list ran for each row put back
}

TEST_F(BrMEMTest, AChoiceWhoseExpressionListGivesOneKeepsTheWindowOpen)
{
    auto w = open(Pumps, "SELECT", "KEEP");
    EXPECT_EQ(w.text("?OK"), "Выбрать");
    EXPECT_TRUE(w.hidden("?FIN"));
    w.doubleClick("?QQ", 2);
    ASSERT_TRUE(w.isOpen());
    EXPECT_EQ(ran, (Names{"Насосная станция"})); // the row was in the named strings
    w.choose("?QQ", 3).press("?OK");
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(result, "Станция насосов\t3");
}

TEST_F(BrMEMTest, ADraggedRowCarriesItsFirstTextOrTheValueOfTheFormulaKeptForDragging)
{
    auto w = open(Pumps, "MARK");
    w.dragRow("?QQ", 2);
    EXPECT_EQ(driver.dragged(), (Names{"Насосная станция"}));
    w.press("?BNO");

    // The formula reads the dragged row's fields in the numbered named strings.
    auto again = open(Pumps, "SELECT", "", "Название~Код", "T_('2', '') & ':' & T_('1', '')");
    again.dragRow("?QQ", 3);
    EXPECT_EQ(driver.dragged(), (Names{"Насосная станция", "3:Станция насосов"}));
    EXPECT_EQ(again.choice("?QQ"), 3);
    again.press("?BNO");
    EXPECT_EQ(result, "");
}

TEST(BrMEM, InTheTestModesNothingOpens)
{
    std::string result;
    WindowDriver driver;
    driver.start([&] {
        setTestMode(1);
        result = BrMEM("SELECT", "", "", "_MEM1_", "", "");
        setTestMode(0);
    });
    EXPECT_EQ(result, "Runtime only. или TESt1 !");
    EXPECT_TRUE(driver.windowTitles().empty());
}

} // namespace
} // namespace lib
