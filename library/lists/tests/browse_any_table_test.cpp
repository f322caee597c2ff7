#include "library/lists/browse_any_table.h"

#include "data/directory/record_binding.h"
#include "library/dialogs/job_state.h"
#include "library/stores/library_tables.h"
#include "library/testing/data_folder.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace lib {
namespace {

const char* const Columns = "S6:KOD,Код,@N4~S6:NAME,Название,@S20";
const char* const Title = "Выбор статьи";

class BrowseAnyTableTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        std::vector<testdata::Values> records;
        int kod = 0;
        for (const char* name : {"a", "b", "a'b", "", "c"})
            records.push_back({{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(++kod)}, {"S6:NAME", name}});
        seed("S6NSKAT", records);
    }
    void TearDown() override { tearDown(); }

    // Starts BrVNT on a program thread with the table's fields and the formula stand-ins bound.
    void start(std::vector<std::string> p)
    {
        driver.start([this, p] {
            rt::Bindings& scope = rt::currentBindings();
            scope.bindProcedure("CALC", 2, [](std::span<const std::string> q) {
                return rt::Expression::compile(q[0]).evaluate(rt::currentBindings());
            });
            scope.bindProcedure("Filtr", 1, [](std::span<const std::string> q) -> std::string {
                return rt::Expression::compile(q[0]).test(rt::currentBindings()) ? "1" : "";
            });
            // A search filter that called a function would fail: nothing typed may call one.
            scope.bindProcedure("Stop", 1, [this](std::span<const std::string>) {
                called = true;
                return std::string();
            });
            auto binding = data::makeRecordBinding(testdata::table("S6NSKAT").record());
            data::bindRecordFields(*binding, "S6:");
            // The update procedure: an insert adds the record "new" with the number 200.
            scope.bindProcedure("ExeProc", 6, [this](std::span<const std::string> q) -> std::string {
                calls.push_back(q[0] + " " + q[1]);
                if (q[0] != "INS")
                    return "";
                rt::TableCopy& t = testdata::table("S6NSKAT");
                t.record().setText("S6:KOD14", "7");
                t.record().setText("S6:KOD", "200");
                t.record().setText("S6:NAME", "new");
                return t.add() == 0 ? "OK" : "";
            });
            scope.bindProcedure("Feditor", 3, [this](std::span<const std::string> q) {
                calls.push_back(q[1] + "|" + q[2]);
                return std::string("S6:KOD>=4");
            });
            result = p.size() > 2 ? BrVNT(p[0], p[2], p[3], source, p[1], "", "", "", "")
                                  : BrVNT(p[0], Title, Columns, source, p[1], "", "", "", "");
            for (const char* name : {"0", "1", "2", "RES"})
                named[name] = keepNamed(name, "");
            finished = true;
            data::unbindRecordFields(*binding);
        });
    }

    std::string result;
    bool finished = false;
    bool called = false;
    std::string source = "S6NSKAT";
    std::vector<std::string> calls;           // the update procedure's calls
    std::map<std::string, std::string> named; // what BrVNT left in the named strings
    WindowDriver driver;
};

TEST_F(BrowseAnyTableTest, AChoiceStoresTheColumnValues)
{
    start({"SELECT,,all", ""});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 5);
    EXPECT_EQ(w.text("?BOK"), "Выбрать");
    EXPECT_EQ(w.cell("?Q", 2, 3), "b");
    w.choose("?Q", 2).press("?BOK");
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(named["1"], "2");
    EXPECT_EQ(named["2"], "b");
    EXPECT_EQ(named["0"], "Ok");
}

TEST_F(BrowseAnyTableTest, OkOnAnEmptyPageDoesNothing)
{
    start({"SELECT,,all", "S6:KOD>100"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 0);
    w.press("?BOK");
    EXPECT_FALSE(finished);
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "");
}

TEST_F(BrowseAnyTableTest, MarkResultsAsSqlListsAndTabLists)
{
    struct Case {
        const char* mode;
        std::vector<int> rows;
        const char* result;
    };
    const Case cases[] = {
        {"MARK,S6:NAME,,1", {1, 2}, "in ('a','b')"},
        {"MARK,2,,", {1, 2}, "\ta\tb\t"},
        {"MARK,2,,1", {3}, "in ('a''b')"},
        {"MARK,1,,1", {1, 5}, "in (1,5)"},
    };
    for (const Case& k : cases) {
        finished = false;
        start({k.mode, ""});
        auto w = driver.window(Title);
        EXPECT_FALSE(w.enabled("?BOK"));
        for (int row : k.rows)
            w.choose("?Q", row).press("?BM");
        EXPECT_EQ(w.text("?SM"), "Отмечено: " + std::to_string(k.rows.size())) << k.mode;
        w.press("?BOK");
        ASSERT_TRUE(finished) << k.mode;
        EXPECT_EQ(result, k.result) << k.mode;
        EXPECT_EQ(named["RES"], k.result) << k.mode;
    }
}

TEST_F(BrowseAnyTableTest, InversionWithAFilterAndNoMarksTakesEveryRowThatPasses)
{
    start({"MARKINV,2,,1", "S6:KOD<=2"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 2);
    w.press("?BI");
    EXPECT_EQ(w.text("?SM"), "Исключено: 0");
    EXPECT_TRUE(w.enabled("?BOK"));
    w.press("?BOK");
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "in ('a','b')");
}

TEST_F(BrowseAnyTableTest, TypedSearchTextIsData)
{
    struct Case {
        const char* typed;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a'b", {"a'b"}},
        {"''", {""}},
        {"x') or Stop('", {}},
    };
    for (const Case& k : cases) {
        finished = false;
        start({"SELECT", ""});
        auto w = driver.window(Title);
        w.type("?NUMCOL", "2");
        w.choose("?OP", "=");
        w.type("?SFND", k.typed).press("?BFIND");
        std::vector<std::string> names;
        for (int r = 1; r <= w.rowCount("?Q"); ++r)
            names.push_back(w.cell("?Q", r, 3));
        EXPECT_EQ(names, k.names) << k.typed << " " << w.text("?SFND");
        EXPECT_TRUE(w.enabled("?BNOFND"));
        w.press("?BNOFND");
        EXPECT_EQ(w.rowCount("?Q"), 5) << k.typed;
        w.press("?CLOSE");
        ASSERT_TRUE(finished);
    }
    EXPECT_FALSE(called);
}

TEST_F(BrowseAnyTableTest, KeysTypedOnTheListLocateHalfASecondLater)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    w.type("?NUMCOL", "2");
    EXPECT_EQ(w.cell("?Q", 1, 3), "");
    w.key("?Q", 'B');
    EXPECT_EQ(w.value("?LOC"), "b");
    ASSERT_TRUE(driver.runUntil([&] { return w.value("?LOC").empty(); }));
    EXPECT_EQ(w.choice("?Q"), 4);
    EXPECT_EQ(w.cell("?Q", 4, 3), "b");
    // No match: the bottom, the locator kept.
    w.type("?LOC", "zz");
    EXPECT_EQ(w.choice("?Q"), 5);
    EXPECT_EQ(w.value("?LOC"), "zz");
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, AResizeBelowTheCurrentRowKeepsItTheLastRowShown)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    ASSERT_EQ(w.rowCount("?Q"), 5);
    w.choose("?Q", 4);
    QWidget* frame = w.window().frame();
    frame->resize(frame->width(), frame->height() / 3);
    driver.run();
    const int shown = w.rowCount("?Q");
    ASSERT_LT(shown, 4);
    EXPECT_EQ(w.choice("?Q"), shown);
    EXPECT_EQ(w.cell("?Q", shown, 2), "4");
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, TheOwnFilterIsWrittenInTheFormulaEditor)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    w.type("?NUMCOL", "2");
    w.choose("?OP", "Я хочу сделать фильтр сам(а)");
    EXPECT_EQ(calls, std::vector<std::string>{
                         "Введите логическое выражение для S6NSKAT поля S6:KOD S6:NAME|NOTEST"});
    EXPECT_EQ(w.value("?SFND"), "S6:KOD>=4");
    w.press("?BFIND");
    ASSERT_EQ(w.rowCount("?Q"), 2);
    EXPECT_EQ(w.cell("?Q", 1, 2), "4");
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, AnInsertIsPossibleOnAnEmptyPageAndShowsTheNewRecord)
{
    source = "S6NSKAT,ups6";
    start({"", "S6:KOD>100"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 0);
    EXPECT_FALSE(w.hidden("?BINS"));
    EXPECT_TRUE(w.hidden("?BDUP"));
    EXPECT_TRUE(w.hidden("?BVIEW"));
    for (const char* button : {"?BCHAN", "?BDEL", "?BFIELD"})
        EXPECT_FALSE(w.enabled(button)) << button;
    w.press("?BINS");
    EXPECT_EQ(calls, std::vector<std::string>{"INS UPS6"});
    ASSERT_EQ(w.rowCount("?Q"), 1);
    EXPECT_EQ(w.cell("?Q", 1, 3), "new");
    EXPECT_TRUE(w.enabled("?BCHAN"));
    w.press("?BCHAN");
    EXPECT_EQ(calls.back(), "CHA UPS6");
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
}

TEST_F(BrowseAnyTableTest, TheBatchWindowChoosesAJobWhoseGroupIsAboveZero)
{
    libraryTableFileName(ZSQL) = folder + "app.J\\!FMS";
    driver.start([] {
        data::TableDirectory("", "ZSQL", 1, 0);
        rt::TableCopy& t = libraryThreadTable(ZSQL);
        for (auto [gr, num, name] :
             {std::tuple{0, 1, "Скрытое"}, {1, 1, "Отчёт по приборам"}, {2, 3, "Сводка"}}) {
            t.record().clear();
            t.record().setText("ZSQ:GR", std::to_string(gr));
            t.record().setText("ZSQ:NUM", std::to_string(num));
            t.record().setText("ZSQ:NAME", name);
            ASSERT_EQ(t.add(), 0);
        }
        data::TableDirectory("", "ZSQL", 0, 0);
    });
    source = "ZSQL";
    start({"SELECT,,all", "ZSQ:GR>0", "Выберите задание,maxbox",
           "ZSQ:GR,Группа,@N4,,<кол.симв>~ZSQ:PGR, Подгруппа, @N4,,~ZSQ:NUM, П/П, "
           "@N4,,~ZSQ:Name,Наименование,@S255,<UnderLine>,<кол.симв>"});
    auto w = driver.window("Выберите задание");
    ASSERT_EQ(w.rowCount("?Q"), 2);
    EXPECT_EQ(w.cell("?Q", 1, 5), "Отчёт по приборам");
    w.doubleClick("?Q", 2);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(named["1"], "2");
    EXPECT_EQ(named["2"], "0");
    EXPECT_EQ(named["0"], "Ok");
}

} // namespace
} // namespace lib
