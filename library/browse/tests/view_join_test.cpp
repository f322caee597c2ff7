// Lists over a table joined with a second one: rows in an order of the joined table's field, page by
// page in both directions; outer and inner joins; a ranged detail list that follows its master's
// value; the joined record of the chosen row left in its buffer.
#include "library/browse/view_browse.h"

#include "library/browse/tests/browse_test_support.h"
#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace browsetest;

namespace {

constexpr const char* Title = "Соединение";
constexpr int Records = 22;

// T's rows: groups i % 5. K: the kinds of groups 0..3 (group 4 has none), named out of their order.
int groupOf(int i)
{
    return i % 5;
}
const char* const KindNames[] = {"Жгут", "Бинт", "Дренаж", "Аппарат"};

enum KindField { KGRP = 0, KNAME = 1 };

const rt::TableDescription& kinds()
{
    static const rt::TableDescription d = [] {
        rt::TableDescription d;
        d.label = d.nameInFile = d.prefix = "K";
        d.fields = {{"K:GRP", rt::FieldType::Long, 0, 0}, {"K:NAME", rt::FieldType::String, 20, 0}};
        d.keys = {{"K:KGRP", true, true, false, false, {{KGRP, false}}}};
        return d;
    }();
    return d;
}

void fillKinds(const std::string& path)
{
    rt::DataSession s;
    rt::TableCopy k(kinds(), s);
    k.create(path);
    rt::DataTransaction tx(s, {&k}, 5);
    for (int g = 0; g < 4; ++g) {
        k.record().clear();
        k.record().setInteger(KGRP, g);
        k.record().setText(KNAME, KindNames[g]);
        k.add();
    }
    tx.commit();
    k.close();
}

std::string kindOf(int i)
{
    return groupOf(i) < 4 ? KindNames[groupOf(i)] : "";
}

// The list of T joined with K, four rows a page: code and kind name.
struct JoinedBrowse {
    std::string path, kindPath;
    bool inner = false;
    const char* viewOrder = "+K:NAME,+T:KOD";
    int rangeGroup = -1; // >= 0: the order's key is T:KGRP with T:GRP equal to it
    std::string selecting;
    std::string chosenKind; // the kind buffer's name after the list closed
    lib::ViewBrowse* browse = nullptr;
    // A write to the tables the list reads, made by writeNow() on the list's own copies.
    std::function<void(rt::TableCopy&, rt::TableCopy&)> write;
    rt::TableCopy* tTable = nullptr;
    rt::TableCopy* kTable = nullptr;
    void writeNow() { write(*tTable, *kTable); }

    void run()
    {
        const rt::TableDescription d = dictionary();
        rt::DataSession session;
        rt::TableCopy t(d, session), k(kinds(), session);
        t.open(path);
        k.open(kindPath);
        rt::Window w(Title);
        lib::BrowseDescription desc;
        desc.list = w.addList({"Код", "Вид"}, "?List");
        const int close = w.addButton("Закрыть", "?Close");
        if (!selecting.empty()) {
            desc.selectButton = w.addButton("Выбрать", "?Select");
            t.record().setText(KOD, selecting);
        }
        desc.joins = {{&k, 0, {{KGRP, GRP}}, 0, inner}};
        desc.columns = {{KOD, "@s8"}, {.field = KNAME, .picture = "@s20", .table = 1}};
        lib::BrowseOrder o(rangeGroup < 0 ? KKOD : KGRP);
        o.viewOrder = viewOrder;
        if (rangeGroup >= 0)
            o.range = {{GRP, [this] { return std::to_string(rangeGroup); }}};
        desc.orders = {o};
        desc.pageRows = 4;
        lib::ViewBrowse b(w, t, desc);
        browse = &b;
        tTable = &t;
        kTable = &k;
        runBrowse(w, b, close);
        browse = nullptr;
        chosenKind = rt::clip(k.record().text(KNAME));
    }
};

class ViewJoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill(dictionary(), folder.file("DICT.TPS"), Records, groupOf);
        fillKinds(folder.file("KINDS.TPS"));
        proc.path = folder.file("DICT.TPS");
        proc.kindPath = folder.file("KINDS.TPS");
    }
    void start()
    {
        driver.start([this] { proc.run(); });
    }

    // The codes and kinds of the rows the case shows, in its order: kind name, then code.
    static std::vector<std::pair<std::string, std::string>> expected(bool inner, int group = -1)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 1; i <= Records; ++i)
            if ((!inner || groupOf(i) < 4) && (group < 0 || groupOf(i) == group))
                rows.emplace_back(code(i), kindOf(i));
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        return rows;
    }
    static std::vector<std::pair<std::string, std::string>> shown(lib::DriverWindow& w)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            out.emplace_back(w.cell("?List", r, 1), w.cell("?List", r, 2));
        return out;
    }

    TempFolder folder;
    JoinedBrowse proc;
    lib::WindowDriver driver;
};

// Line by line down from the top, then up from the bottom: every row once, in the joined order; an
// outer join lists the rows without a kind (blank, first), an inner join leaves them out.
TEST_F(ViewJoinTest, PagesInTheJoinedTablesOrderBothWays)
{
    for (const bool inner : {false, true}) {
        SCOPED_TRACE(inner ? "inner" : "outer");
        proc.inner = inner;
        const auto all = expected(inner);
        start();
        auto w = driver.window(Title);
        auto seen = shown(w);
        ASSERT_EQ(seen, decltype(seen)(all.begin(), all.begin() + 4));
        for (std::size_t step = 0; step < all.size() + 2; ++step) {
            w.choose("?List", w.rowCount("?List"));
            w.key("?List", rt::key::Down);
            const auto now = shown(w);
            if (now.back() != seen.back())
                seen.push_back(now.back());
        }
        EXPECT_EQ(seen, all);
        w.key("?List", rt::key::Ctrl + rt::key::End);
        auto back = shown(w);
        ASSERT_EQ(back, decltype(back)(all.end() - 4, all.end()));
        for (std::size_t step = 0; step < all.size() + 2; ++step) {
            w.choose("?List", 1);
            w.key("?List", rt::key::Up);
            const auto now = shown(w);
            if (now.front() != back.front())
                back.insert(back.begin(), now.front());
        }
        EXPECT_EQ(back, all);
        w.press("?Close");
    }
}

// A key order without an expression of its own reads the key's fields through the join; its range
// follows the value it is given when the list starts again.
TEST_F(ViewJoinTest, ARangedDetailListFollowsItsMaster)
{
    proc.viewOrder = "";
    proc.rangeGroup = 2;
    start();
    auto w = driver.window(Title);
    auto codesOf = [](int group) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 1; i <= Records && rows.size() < 4; ++i)
            if (groupOf(i) == group)
                rows.emplace_back(code(i), kindOf(i));
        return rows;
    };
    EXPECT_EQ(shown(w), codesOf(2));
    for (const int group : {4, 1}) {
        proc.rangeGroup = group;
        proc.browse->ResetToStart();
        driver.run();
        EXPECT_EQ(shown(w), codesOf(group)) << group;
    }
    w.press("?Close");
}

// Select mode opens on the caller's record and leaves the chosen row's kind in the kind's buffer.
TEST_F(ViewJoinTest, TheChosenRowsJoinedRecordIsInItsBuffer)
{
    proc.selecting = code(13); // group 3
    start();
    auto w = driver.window(Title);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), code(13));
    // The page's first row, of another kind than the rows read after it.
    w.choose("?List", 1);
    const std::string first = w.cell("?List", 1, 1);
    const std::string kind = w.cell("?List", 1, 2);
    ASSERT_NE(kind, w.cell("?List", w.rowCount("?List"), 2)) << first;
    w.press("?Select");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(proc.chosenKind, kind);
}

// After a write to either table, a refresh shows the stored values, not the rows the view read ahead.
TEST_F(ViewJoinTest, ARefreshShowsWhatWasWrittenMeanwhile)
{
    start();
    auto w = driver.window(Title);
    ASSERT_EQ(shown(w).front().second, ""); // the first rows: group 4, without a kind
    proc.write = [](rt::TableCopy& t, rt::TableCopy& k) {
        k.record().clear();
        k.record().setInteger(KGRP, 1);
        ASSERT_EQ(k.get(0), 0);
        k.record().setText(KNAME, "Аааа");
        ASSERT_EQ(k.put(), 0);
        t.record().clear();
        t.record().setText(KOD, code(4));
        ASSERT_EQ(t.get(KKOD), 0);
        t.record().setInteger(GRP, 1);
        ASSERT_EQ(t.put(), 0);
    };
    w.choose("?List", 4); // the current row the last one the view read
    driver.run();
    proc.writeNow();
    proc.browse->RefreshAll();
    driver.run();
    // Group 4 (no kind) first, then group 1, whose kind now sorts first among the named ones; K00004
    // left group 4 for group 1.
    const auto now = shown(w);
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0], std::make_pair(code(9), std::string()));
    EXPECT_EQ(now[1], std::make_pair(code(14), std::string()));
    EXPECT_EQ(now[2], std::make_pair(code(19), std::string()));
    EXPECT_EQ(now[3], std::make_pair(code(1), std::string("Аааа")));
    w.choose("?List", 4);
    w.key("?List", rt::key::Down);
    EXPECT_EQ(shown(w).back(), std::make_pair(code(4), std::string("Аааа")));
    w.press("?Close");
}

TEST(ViewJoin, AColumnOfATableNotJoinedIsRefused)
{
    lib::WindowDriver driver;
    bool refused = false;
    driver.start([&] {
        const rt::TableDescription d = dictionary();
        rt::DataSession session;
        rt::TableCopy t(d, session);
        rt::Window w(Title);
        lib::BrowseDescription desc;
        desc.list = w.addList({"Вид"}, "?List");
        desc.columns = {{.field = KNAME, .table = 1}};
        try {
            lib::ViewBrowse b(w, t, desc);
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    driver.run();
    EXPECT_TRUE(refused);
}

} // namespace
