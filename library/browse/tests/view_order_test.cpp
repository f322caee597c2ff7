// Sort orders with an order expression of their own: rows in that order, page by page across rows
// with equal values without a skipped or repeated row, in both directions; the key's range; the
// current record kept across a switch of orders; an expression that names no field.
#include "library/browse/view_browse.h"

#include "library/browse/tests/browse_test_support.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_errors.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

using namespace browsetest;

namespace {

constexpr const char* Title = "Порядок";
constexpr int Records = 23;

int groupOf(int i)
{
    return i % 3;
}
std::string nameOf(int i)
{
    return "Имя " + std::to_string(i);
}

struct OrderCase {
    const char* name;
    const char* viewOrder;
    int rangeGroup; // -1: no range; else the order's key is T:KGRP with T:GRP in range
    // Whether record a comes before record b (records with equal values come in file order).
    std::function<bool(int, int)> before;
    std::function<bool(int)> shown = [](int) { return true; };
};

// The list of T in the case's order, four rows a page. order 2, when asked for, is the code key.
struct OrderedBrowse {
    std::string path;
    OrderCase c;
    bool second = false;
    std::string selecting; // select mode with this code in the record buffer
    bool locator = false;  // the locator types into T:KOD
    lib::ViewBrowse* browse = nullptr;

    void run()
    {
        const rt::TableDescription d = dictionary();
        rt::DataSession session;
        rt::TableCopy t(d, session);
        t.open(path);
        rt::Window w(Title);
        lib::BrowseDescription desc;
        desc.list = w.addList({"Код", "Название", "Группа"}, "?List");
        const int close = w.addButton("Закрыть", "?Close");
        if (!selecting.empty()) {
            desc.selectButton = w.addButton("Выбрать", "?Select");
            t.record().setText(KOD, selecting);
        }
        desc.columns = {{KOD, "@s8"}, {NAME, "@s40"}, {GRP, "@n3"}};
        lib::BrowseOrder o(c.rangeGroup < 0 ? KKOD : KGRP, locator ? KOD : -1);
        o.viewOrder = c.viewOrder;
        if (c.rangeGroup >= 0)
            o.range = {{GRP, [g = c.rangeGroup] { return std::to_string(g); }}};
        desc.orders = {o};
        if (second)
            desc.orders.push_back({KKOD, KOD});
        desc.pageRows = 4;
        lib::ViewBrowse b(w, t, desc);
        browse = &b;
        runBrowse(w, b, close);
        browse = nullptr;
    }
};

class ViewOrderTest : public ::testing::Test {
protected:
    void SetUp() override { fill(dictionary(), folder.file("DICT.TPS"), Records, groupOf); }
    void start(const OrderCase& c, bool second = false)
    {
        proc.path = folder.file("DICT.TPS");
        proc.c = c;
        proc.second = second;
        driver.start([this] { proc.run(); });
    }
    static std::vector<std::string> expected(const OrderCase& c)
    {
        std::vector<int> records;
        for (int i = 1; i <= Records; ++i)
            if (c.shown(i))
                records.push_back(i);
        std::stable_sort(records.begin(), records.end(), c.before);
        std::vector<std::string> out;
        for (int i : records)
            out.push_back(code(i));
        return out;
    }

    TempFolder folder;
    OrderedBrowse proc;
    lib::WindowDriver driver;
};

std::vector<std::string> shownCodes(lib::DriverWindow& w)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?List"); ++r)
        out.push_back(w.cell("?List", r, 1));
    return out;
}

class ViewOrderWalk : public ViewOrderTest, public ::testing::WithParamInterface<OrderCase> {};

// Line by line down from the top, then up from the bottom: each step shows one new row.
TEST_P(ViewOrderWalk, PagesThroughEveryRowOnceBothWays)
{
    const std::vector<std::string> all = expected(GetParam());
    start(GetParam());
    auto w = driver.window(Title);
    std::vector<std::string> seen = shownCodes(w);
    ASSERT_EQ(seen,
              std::vector<std::string>(all.begin(), all.begin() + std::min<std::size_t>(4, all.size())));
    for (std::size_t step = 0; step < all.size() + 2; ++step) {
        w.choose("?List", w.rowCount("?List"));
        w.key("?List", rt::key::Down);
        const std::vector<std::string> now = shownCodes(w);
        if (now.back() != seen.back())
            seen.push_back(now.back());
    }
    EXPECT_EQ(seen, all);

    w.key("?List", rt::key::Ctrl + rt::key::End);
    std::vector<std::string> back = shownCodes(w);
    ASSERT_EQ(back, std::vector<std::string>(all.end() - std::min<std::size_t>(4, all.size()), all.end()));
    for (std::size_t step = 0; step < all.size() + 2; ++step) {
        w.choose("?List", 1);
        w.key("?List", rt::key::Up);
        const std::vector<std::string> now = shownCodes(w);
        if (now.front() != back.front())
            back.insert(back.begin(), now.front());
    }
    EXPECT_EQ(back, all);
    w.press("?Close");
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ViewOrderWalk,
    ::testing::Values(OrderCase{"GroupsWithTies", "+T:GRP", -1,
                                [](int a, int b) { return groupOf(a) < groupOf(b); }},
                      OrderCase{"GroupsDescendingThenCodes", "-T:GRP, +T:KOD", -1,
                                [](int a, int b) {
                                    return groupOf(a) != groupOf(b) ? groupOf(a) > groupOf(b)
                                                                    : code(a) < code(b);
                                }},
                      OrderCase{"NamesDescendingWithoutCase", "-upper(T:NAME)", -1,
                                [](int a, int b) {
                                    return rt::compareText(nameOf(a), nameOf(b), rt::Case::Insensitive) > 0;
                                }},
                      OrderCase{"RangeOfTheKeyInAnotherOrder", "-T:KOD", 1,
                                [](int a, int b) { return a > b; }, [](int i) { return groupOf(i) == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps that turn round: each page is the slice of the order it should be.
TEST_F(ViewOrderTest, StepsBackAndForthShowTheRightSlice)
{
    const OrderCase c{"", "+T:GRP", -1, [](int a, int b) { return groupOf(a) < groupOf(b); }};
    const std::vector<std::string> all = expected(c);
    start(c);
    auto w = driver.window(Title);
    auto slice = [&](std::size_t first) {
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(first),
                                        all.begin() + std::ptrdiff_t(first) + 4);
    };
    struct Move {
        int key;
        int row; // the row chosen first; 0 none
        std::size_t first;
    };
    const Move moves[] = {{rt::key::PageDown, 0, 4}, {rt::key::PageDown, 0, 8}, {rt::key::PageUp, 0, 4},
                          {rt::key::Down, 4, 5},     {rt::key::Up, 1, 4},       {rt::key::Up, 1, 3},
                          {rt::key::PageDown, 0, 7}, {rt::key::Up, 1, 6},       {rt::key::Down, 4, 7}};
    for (const Move& m : moves) {
        if (m.row)
            w.choose("?List", m.row);
        w.key("?List", m.key);
        EXPECT_EQ(shownCodes(w), slice(m.first)) << "after the move to " << m.first;
    }
    w.press("?Close");
}

// The typed locator goes to the first row at or after the typed value in the order's direction.
TEST_F(ViewOrderTest, TheLocatorFindsItsPlaceInTheOrder)
{
    struct Case {
        const char* viewOrder;
        std::string current;
    };
    for (const Case& c : {Case{"+T:KOD", code(10)}, Case{"-T:KOD", code(9)}}) {
        proc.locator = true;
        start({"", c.viewOrder, -1, {}});
        auto w = driver.window(Title);
        proc.browse->LOC = "K0001";
        proc.browse->LocateAndClear();
        driver.run();
        EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), c.current) << c.viewOrder;
        w.press("?Close");
    }
}

TEST_F(ViewOrderTest, SwitchingOrdersKeepsTheCurrentRecord)
{
    start({"", "-T:GRP,-T:KOD", -1, {}}, true);
    auto w = driver.window(Title);
    // Group 2 first, codes descending: K00023, K00020, K00017, K00014.
    EXPECT_EQ(shownCodes(w), (std::vector<std::string>{code(23), code(20), code(17), code(14)}));
    w.choose("?List", 3);
    driver.run();
    proc.browse->SetSortOrder(2);
    driver.run();
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), code(17));
    w.choose("?List", w.choice("?List") + 1);
    driver.run();
    proc.browse->SetSortOrder(1);
    driver.run();
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), code(18));
    w.press("?Close");
}

TEST_F(ViewOrderTest, SelectModeFindsTheCallersRecord)
{
    proc.selecting = code(11);
    start({"", "-T:GRP,-T:KOD", -1, {}});
    auto w = driver.window(Title);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), code(11));
    w.press("?Select");
    EXPECT_FALSE(driver.hasWindow(Title));
}

TEST_F(ViewOrderTest, AnOrderOfNoFieldShowsTheOpenError)
{
    driver.expectMessage("Ошибка открытия View!\n80 " + rt::dataErrorText(80), "OK", "Сообщение");
    start({"", "+T:NONE", -1, {}});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?List"), 0);
    driver.verifyScriptDone();
    w.press("?Close");
}

} // namespace
