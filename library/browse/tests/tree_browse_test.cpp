// The tree browse on a small three-level tree of its own (groups, subgroups, leaves), driven
// through its window as a user drives it.
#include "library/browse/tree_browse.h"

#include "library/browse/level_rule.h"

#include "library/browse/tests/browse_test_support.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace browsetest;

namespace {

constexpr const char* Title = "Дерево";

// G groups (ID), S subgroups (G, ID), L leaves (G, S, ID); each with a NAME.
rt::TableDescription tableOf(const std::string& label, const std::vector<std::string>& ids)
{
    rt::TableDescription d;
    d.label = d.nameInFile = d.prefix = label;
    rt::KeyDescription key{label + ":KID", true, true, false, false, {}};
    for (const auto& id : ids) {
        key.components.push_back({std::uint16_t(d.fields.size()), false});
        d.fields.push_back({label + ":" + id, rt::FieldType::Long, 0, 0});
    }
    d.fields.push_back({label + ":NAME", rt::FieldType::String, 20, 0});
    d.keys = {key};
    return d;
}

const rt::TableDescription& groups()
{
    static const rt::TableDescription d = tableOf("G", {"ID"});
    return d;
}
const rt::TableDescription& subgroups()
{
    static const rt::TableDescription d = tableOf("S", {"G", "ID"});
    return d;
}
const rt::TableDescription& leaves()
{
    static const rt::TableDescription d = tableOf("L", {"G", "S", "ID"});
    return d;
}

// Writes a tree: for each group its subgroups' leaf counts ({{2, 0}, {1}}: group 1 with two
// subgroups of 2 and 0 leaves, group 2 with one subgroup of 1 leaf). Names "g1", "g1.s2", "g1.s2.l3".
void writeTree(const std::string& path, const std::vector<std::vector<int>>& shape)
{
    rt::DataSession s;
    rt::TableCopy g(groups(), s), sg(subgroups(), s), l(leaves(), s);
    ASSERT_EQ(rt::createTables(s, path, {{&groups(), {}}, {&subgroups(), {}}, {&leaves(), {}}}), 0);
    for (auto* t : {&g, &sg, &l})
        ASSERT_EQ(t->open(path), 0);
    rt::DataTransaction tx(s, {&g, &sg, &l}, 5);
    for (std::size_t gi = 0; gi < shape.size(); ++gi) {
        const std::string gn = "g" + std::to_string(gi + 1);
        g.record().clear();
        g.record().setInteger(0, int(gi + 1));
        g.record().setText(1, gn);
        g.add();
        for (std::size_t si = 0; si < shape[gi].size(); ++si) {
            const std::string sn = gn + ".s" + std::to_string(si + 1);
            sg.record().clear();
            sg.record().setInteger(0, int(gi + 1));
            sg.record().setInteger(1, int(si + 1));
            sg.record().setText(2, sn);
            sg.add();
            for (int li = 1; li <= shape[gi][si]; ++li) {
                l.record().clear();
                l.record().setInteger(0, int(gi + 1));
                l.record().setInteger(1, int(si + 1));
                l.record().setInteger(2, li);
                l.record().setText(3, sn + ".l" + std::to_string(li));
                l.add();
            }
        }
    }
    ASSERT_EQ(tx.commit(), 0);
}

// Another station's write: the records of a table whose NAME starts with the text deleted, or renamed.
void elsewhere(const std::string& path, const rt::TableDescription& d, const std::string& name,
               const std::string& rename = {})
{
    rt::DataSession s;
    rt::TableCopy t(d, s);
    ASSERT_EQ(t.open(path), 0);
    const int nameField = int(d.fields.size()) - 1;
    std::vector<std::string> found;
    t.setStart(0);
    while (t.next() == 0)
        if (std::string(rt::clip(t.record().text(nameField))).rfind(name, 0) == 0)
            found.push_back(t.position(-1));
    for (const auto& p : found) {
        ASSERT_EQ(t.getAt(p), 0);
        if (rename.empty()) {
            ASSERT_EQ(t.erase(), 0);
        } else {
            t.record().setText(nameField, rename);
            ASSERT_EQ(t.put(), 0);
        }
    }
}

// Another station's new group.
void groupAddedElsewhere(const std::string& path, int id, const std::string& name)
{
    rt::DataSession s;
    rt::TableCopy g(groups(), s);
    ASSERT_EQ(g.open(path), 0);
    g.record().clear();
    g.record().setInteger(0, id);
    g.record().setText(1, name);
    ASSERT_EQ(g.add(), 0);
}

struct Proc;

class Tree final : public lib::TreeBrowse {
public:
    Tree(rt::Window& w, int list, Proc& p, bool iniexp);
    int CallBack(int level, int code, int argument) override;
    bool keepsEveryRecord(int level) override;
    Proc& p;
};

// The tree's procedure: the window, the levels and links, the loop.
struct Proc {
    std::string path;
    bool root = true;
    bool iniexp = false;
    int noupd = 0;
    bool noClearLeaves = false;
    lib::BrowseLevelRule levelRule = lib::BrowseLevelRule::None;
    bool levelForms = false; // the levels' forms answer code 9 through the tree's own callback
    bool keyOnly = false;    // the callbacks keep every record: children looked for by key
    int leavesOfGroup = 0;   // not 0: the leaves' group link comes from a record of that group the procedure
                             // holds itself, not from the subgroup
    bool leafGroupByValue = false; // the leaves' group link is a value read from the group's buffer
    std::map<int, int> reads;      // code 6 per level
    // Answers code 9 (level, action); the default cancels.
    std::function<int(Tree&, int, int)> update;
    std::function<void(Tree&)> search; // the "?Search" button's action
    std::vector<std::string> log;      // "level:action" of every code 9
    Tree* tree = nullptr;

    void run()
    {
        rt::DataSession session;
        rt::TableCopy g(groups(), session), s(subgroups(), session), l(leaves(), session),
            held(groups(), session);
        for (auto* t : {&g, &s, &l, &held})
            t->open(path);
        held.record().clear();
        held.record().setInteger(0, leavesOfGroup);
        auto bg = bindRecord(g.record(), "G");
        auto bs = bindRecord(s.record(), "S");
        auto bl = bindRecord(l.record(), "L");
        rt::Window w(Title);
        const int list = w.addTree({"Название"}, "?Tree");
        const int sel = w.addButton("Выбрать", "?Select");
        const int ins = w.addButton("Добавить", "?Insert");
        const int cha = w.addButton("Изменить", "?Change");
        const int del = w.addButton("Удалить", "?Delete");
        const int exp = w.addButton("Развернуть", "?ExpandAll");
        const int con = w.addButton("Свернуть", "?ContractAll");
        const int find = w.addButton("Найти", "?Search");
        const int close = w.addButton("Закрыть", "?Close");
        const int counter = w.addLabel("", "?Counter");
        w.hide(sel);
        Tree t(w, list, *this, iniexp);
        t.AddLevel(g, 0, false, true);
        t.AddLevel(s, 0, false, true);
        t.AddRange(0, 0);
        t.AddLevel(l, 0, noClearLeaves, true);
        if (leavesOfGroup)
            t.AddRangeValue(0, [&held] { return std::string(held.record().text(0)); });
        else if (leafGroupByValue)
            t.AddRangeValue(0, [&g] { return g.record().text(0); });
        else
            t.AddRange(0, 0);
        t.AddRange(1, 1);
        t.INS = ins;
        t.CHA = cha;
        t.DEL = del;
        t.EXP = exp;
        t.CON = con;
        t.NOUPD = noupd;
        for (int level = 1; levelForms && level <= 3; ++level)
            t.SetLevelForm(level, [this, level] {
                log.push_back("form " + std::to_string(level) + ":" + std::to_string(glo::thread().REQUEST));
                glo::thread().RESPONSE = level == 3 ? 2 : 1;
            });
        tree = &t;
        rt::Event ev;
        while (w.next(ev)) {
            if (ev.number == rt::event::OpenWindow) {
                w.post(rt::event::AfterResize);
                t.RefuseInsertDelete(lib::applyLevelRule(w, levelRule, ins, cha, del).hideInsertDelete);
            }
            if (ev.number == rt::event::Accepted && ev.control == close) {
                w.close();
                continue;
            }
            if (ev.number == rt::event::Accepted && ev.control == find && search) {
                search(t);
                continue;
            }
            if (t.TakeEvent(ev))
                w.setText(counter, t.SREC);
        }
        tree = nullptr;
        (void)sel;
    }
};

Tree::Tree(rt::Window& w, int list, Proc& proc, bool iniexp)
    : lib::TreeBrowse(w, list, false, true, true, iniexp), p(proc)
{
}

bool Tree::keepsEveryRecord(int /*level*/)
{
    return p.keyOnly;
}

int Tree::CallBack(int level, int code, int argument)
{
    if (code == lib::treeCode::Read)
        ++p.reads[level];
    if (level == 0 && code == lib::treeCode::Root) {
        fillingRow().shown.cells = {"Корень"};
        return p.root ? 1 : 0;
    }
    if (code == lib::treeCode::FillRow) {
        rt::TableCopy& t = levelTable(level);
        fillingRow().shown.cells = {
            std::string(rt::clip(t.record().text(t.description().fields.size() - 1)))};
        return 0;
    }
    if (code == lib::treeCode::Update && !p.levelForms) {
        p.log.push_back(std::to_string(level) + ":" + std::to_string(argument));
        return p.update ? p.update(*this, level, argument) : 2;
    }
    return lib::TreeBrowse::CallBack(level, code, argument);
}

class TreeBrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        proc.path = folder.file("TREE.TPS");
        glo::process().LEVEL = "CENTER";
    }
    lib::DriverWindow start(const std::vector<std::vector<int>>& shape)
    {
        writeTree(proc.path, shape);
        driver.start([this] { proc.run(); });
        return driver.window(Title);
    }
    static std::vector<std::string> texts(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?Tree"); ++r)
            out.push_back(w.cell("?Tree", r, 1));
        return out;
    }
    std::vector<int> levels() const
    {
        std::vector<int> out;
        for (const auto& r : proc.tree->rows())
            out.push_back(r.level);
        return out;
    }
    int row(lib::DriverWindow& w, const std::string& text)
    {
        const auto t = texts(w);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] == text)
                return int(i) + 1;
        ADD_FAILURE() << "no row " << text;
        return 0;
    }
    std::string current(lib::DriverWindow& w) { return w.cell("?Tree", w.choice("?Tree"), 1); }

    TempFolder folder;
    Proc proc;
    lib::WindowDriver driver;
};

TEST_F(TreeBrowseTest, LoadsContractedWithTheRootRow)
{
    auto w = start({{2, 0}, {}, {1}});
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2", "g3"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, -1, 1, -1}));
    EXPECT_EQ(w.choice("?Tree"), 1);
    EXPECT_TRUE(w.enabled("?Change"));
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 4");
}

TEST_F(TreeBrowseTest, LoadsContractedWithoutTheRootRowWhenTheCallbackWantsNone)
{
    proc.root = false;
    auto w = start({{2, 0}, {}, {1}});
    EXPECT_EQ(texts(w), (std::vector<std::string>{"g1", "g2", "g3"}));
    EXPECT_EQ(levels(), (std::vector<int>{-1, 1, -1}));
    EXPECT_EQ(current(w), "g1");
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 3");
}

TEST_F(TreeBrowseTest, ChangeAndDeleteAreDisabledWhileOnlyTheRootShows)
{
    auto w = start({});
    EXPECT_EQ(texts(w), std::vector<std::string>{"Корень"});
    EXPECT_FALSE(w.enabled("?Change"));
    EXPECT_FALSE(w.enabled("?Delete"));
    EXPECT_TRUE(w.enabled("?Insert"));
}

TEST_F(TreeBrowseTest, ALinkToAValueFromAboveTheParentLimitsTheChildren)
{
    proc.leafGroupByValue = true;
    auto w = start({{2, 1}, {1}});
    for (int r = 1; r <= w.rowCount("?Tree"); ++r)
        w.expand("?Tree", r);
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s1.l2", "g1.s2",
                                                  "g1.s2.l1", "g2", "g2.s1", "g2.s1.l1"}));
}

TEST_F(TreeBrowseTest, ExpansionIsRememberedPerNode)
{
    auto w = start({{2, 1}, {1}});
    w.expand("?Tree", row(w, "g1"));
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s2", "g2"}));
    EXPECT_EQ(current(w), "g1");
    w.expand("?Tree", row(w, "g1.s1"));
    EXPECT_EQ(texts(w),
              (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s1.l2", "g1.s2", "g2"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, 1, 2, 3, 3, -2, -1}));
    // Contracting g1 forgets only g1: opened again, g1.s1 shows open.
    w.contract("?Tree", row(w, "g1"));
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, -1, -1}));
    w.expand("?Tree", row(w, "g1"));
    EXPECT_EQ(texts(w),
              (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s1.l2", "g1.s2", "g2"}));
    // Ctrl+Left and Ctrl+Right on the selected row do as the tree's own events.
    w.choose("?Tree", row(w, "g1.s1"));
    w.key("?Tree", rt::key::Ctrl + rt::key::Left);
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s2", "g2"}));
    w.choose("?Tree", row(w, "g2"));
    w.key("?Tree", rt::key::Ctrl + rt::key::Right);
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s2", "g2", "g2.s1"}));
    EXPECT_EQ(current(w), "g2");
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 6");
}

TEST_F(TreeBrowseTest, ChildrenLookedForByKeyAloneMarkTheSameNodes)
{
    struct Case {
        bool keyOnly;
        int leafReads; // the leaves read while every subgroup shows contracted
    };
    for (const auto& c : std::vector<Case>{{false, 2}, {true, 0}}) {
        SCOPED_TRACE(c.keyOnly);
        proc.keyOnly = c.keyOnly;
        proc.reads.clear();
        proc.path = folder.file(c.keyOnly ? "KEYS.TPS" : "RECORDS.TPS");
        auto w = start({{2, 0, 1}, {}, {0}});
        EXPECT_EQ(levels(), (std::vector<int>{0, -1, 1, -1}));
        w.expand("?Tree", row(w, "g1"));
        EXPECT_EQ(texts(w),
                  (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s2", "g1.s3", "g2", "g3"}));
        EXPECT_EQ(levels(), (std::vector<int>{0, 1, -2, 2, -2, 1, -1}));
        EXPECT_EQ(proc.reads[3], c.leafReads);
        w.expand("?Tree", row(w, "g1.s1"));
        EXPECT_EQ(levels(), (std::vector<int>{0, 1, 2, 3, 3, 2, -2, 1, -1}));
        w.close();
        EXPECT_TRUE(driver.runUntil([&w] { return !w.isOpen(); }));
    }
}

// A link to a field of another buffer than the parent level's (a record the procedure holds itself,
// here of the second group) ranges the children on that buffer's value, whether they are read or only
// looked for: every subgroup shows the leaves of the second group's subgroup of its number.
TEST_F(TreeBrowseTest, ALinkFromAnotherBufferRangesTheChildren)
{
    proc.leavesOfGroup = 2;
    for (bool keyOnly : {false, true}) {
        SCOPED_TRACE(keyOnly);
        proc.keyOnly = keyOnly;
        proc.path = folder.file(keyOnly ? "KEYS.TPS" : "RECORDS.TPS");
        auto w = start({{1, 0}, {2}});
        w.press("?ExpandAll");
        EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g2.s1.l1", "g2.s1.l2",
                                                      "g1.s2", "g2", "g2.s1", "g2.s1.l1", "g2.s1.l2"}));
        EXPECT_EQ(levels(), (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 2, 3, 3}));
        w.close();
        EXPECT_TRUE(driver.runUntil([&w] { return !w.isOpen(); }));
    }
}

TEST_F(TreeBrowseTest, ExpandAllAndContractAll)
{
    auto w = start({{1, 0}, {2}});
    w.press("?ExpandAll");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s2", "g2", "g2.s1",
                                                  "g2.s1.l1", "g2.s1.l2"}));
    EXPECT_EQ(w.choice("?Tree"), 1);
    // Every node expanded is remembered: a later reload keeps them open.
    w.contract("?Tree", row(w, "g2.s1"));
    EXPECT_EQ(texts(w),
              (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s2", "g2", "g2.s1"}));
    w.press("?ContractAll");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2"}));
    w.expand("?Tree", row(w, "g2"));
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2", "g2.s1"}));
}

TEST_F(TreeBrowseTest, ResetExpansionOpensAsInitiallyExpandedSays)
{
    proc.iniexp = true;
    auto w = start({{1}, {0}});
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g2", "g2.s1"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, 1, 2, 3, 1, 2}));
}

TEST_F(TreeBrowseTest, ANodeWhoseChildrenWentElsewhereStaysOpenWithNothingUnderIt)
{
    auto w = start({{2}, {1}});
    w.expand("?Tree", row(w, "g1"));
    w.expand("?Tree", row(w, "g1.s1"));
    elsewhere(proc.path, leaves(), "g1.s1.");
    w.expand("?Tree", row(w, "g2"));
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g2", "g2.s1"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, 1, 2, 1, -2}));
    EXPECT_EQ(proc.tree->rows()[2].loaded, 0);
}

TEST_F(TreeBrowseTest, SearchOnTheMiddleLevel)
{
    proc.search = [](Tree& t) {
        t.LVLFND = 2;
        t.DFLT = t.SFND;
        t.ExpandAll();
    };
    auto w = start({{1, 1}, {1}});
    proc.tree->SFND = "S:NAME = 'none'";
    w.press("?Search");
    // No match: every group open with nothing under it.
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, 1, 1}));
    // A match with children shows contracted.
    proc.tree->SFND = "S:NAME = 'g1.s2'";
    w.press("?Search");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s2", "g2"}));
    EXPECT_EQ(levels(), (std::vector<int>{0, 1, -2, 1}));
}

TEST_F(TreeBrowseTest, InsertPlacesTheNewRecordByTheCurrentRow)
{
    std::vector<std::string> seen; // the new level's buffer when the form runs
    proc.noClearLeaves = true;
    proc.update = [&seen](Tree& t, int level, int action) {
        rt::Record& r = t.levelTable(level).record();
        std::string s;
        for (int f = 0; f < r.fieldCount(); ++f)
            s += (f ? "|" : "") + std::string(rt::clip(r.text(f)));
        seen.push_back(s + " dup" + std::to_string(glo::thread().DUPREC));
        if (action != 1)
            return 2;
        // A form of the level: the link values from the parent, a new number, a name.
        if (level == 3) {
            r.setInteger(2, 9);
            r.setText(3, "new leaf");
        } else {
            r.setInteger(0, 1);
            r.setInteger(1, 7);
            r.setText(2, "new sub");
        }
        return t.levelTable(level).add() == 0 ? 1 : 0;
    };
    auto w = start({{2}});
    // On a group: a subgroup, from a cleared buffer.
    w.choose("?Tree", row(w, "g1"));
    w.press("?Insert");
    EXPECT_EQ(seen.back(), "0|0| dup0");
    EXPECT_EQ(proc.log.back(), "2:1");
    // The group was contracted: it stays so, and the new subgroup is not shown.
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1"}));
    w.expand("?Tree", row(w, "g1"));
    w.expand("?Tree", row(w, "g1.s1"));
    // On a leaf of a level that keeps the record: a sibling starting as a copy of it.
    w.choose("?Tree", row(w, "g1.s1.l2"));
    w.press("?Insert");
    EXPECT_EQ(seen.back(), "1|1|2|g1.s1.l2 dup1");
    EXPECT_EQ(proc.log.back(), "3:1");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s1.l2", "new leaf",
                                                  "new sub"}));
    EXPECT_EQ(current(w), "new leaf");
}

TEST_F(TreeBrowseTest, TheThreadsDuplicateFlagStartsTheNewRecordFromTheSelectedOne)
{
    std::vector<std::string> seen; // the leaf's name in the buffer as each insert's form starts
    proc.update = [&seen](Tree& t, int level, int) {
        seen.push_back(std::string(rt::clip(t.levelTable(level).record().text(3))));
        glo::thread().DUPREC = 1; // as a caller leaves it for the next insert
        return 2;
    };
    auto w = start({{2}});
    w.expand("?Tree", row(w, "g1"));
    w.expand("?Tree", row(w, "g1.s1"));
    w.choose("?Tree", row(w, "g1.s1.l1"));
    w.press("?Insert").press("?Insert");
    EXPECT_EQ(seen, (std::vector<std::string>{"", "g1.s1.l1"}));
}

TEST_F(TreeBrowseTest, DeleteTakesTheRowsOfItsDescendantsAlong)
{
    proc.update = [](Tree& t, int level, int action) {
        return action == 3 && t.levelTable(level).erase() == 0 ? 1 : 2;
    };
    auto w = start({{2, 1}});
    w.expand("?Tree", row(w, "g1"));
    w.expand("?Tree", row(w, "g1.s1"));
    w.choose("?Tree", row(w, "g1.s1"));
    w.press("?Delete");
    EXPECT_EQ(proc.log.back(), "2:3");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s2"}));
    EXPECT_EQ(current(w), "g1");
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 3");
}

TEST_F(TreeBrowseTest, ARecordGoneElsewhereIsToldAndTheTreeReloaded)
{
    auto w = start({{2}});
    w.expand("?Tree", row(w, "g1"));
    w.expand("?Tree", row(w, "g1.s1"));
    w.choose("?Tree", row(w, "g1.s1.l2"));
    elsewhere(proc.path, leaves(), "g1.s1.l2");
    driver.expectMessage("Запись удалена другим пользователем!", "OK");
    w.press("?Change");
    EXPECT_TRUE(proc.log.empty());
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1"}));
}

TEST_F(TreeBrowseTest, TheRecordIsReadAgainWithChangeWatching)
{
    int put = -1;
    proc.update = [&put, this](Tree& t, int level, int) {
        elsewhere(proc.path, groups(), "g1", "theirs"); // while the form is open
        t.levelTable(level).record().setText(1, "mine");
        put = t.levelTable(level).put();
        return 2;
    };
    auto w = start({{0}});
    w.choose("?Tree", row(w, "g1"));
    w.press("?Change");
    EXPECT_EQ(put, 89);
}

TEST_F(TreeBrowseTest, ViewOnlyTakesNoInsertOrDeleteAndChangesAsAView)
{
    proc.noupd = 2;
    auto w = start({{1}});
    EXPECT_TRUE(w.hidden("?Insert"));
    EXPECT_TRUE(w.hidden("?Delete"));
    EXPECT_EQ(w.text("?Change"), "Смотреть");
    w.choose("?Tree", row(w, "g1"));
    w.key("?Tree", rt::key::Insert);
    w.key("?Tree", rt::key::Delete);
    EXPECT_TRUE(proc.log.empty());
    w.key("?Tree", rt::key::Ctrl + rt::key::Enter);
    EXPECT_EQ(proc.log, std::vector<std::string>{"1:0"});
}

// The level rules over the installation levels: the buttons hidden, and the insert and delete they
// hide refused by the keys and the popup menu as well; a change goes through.
struct TreeLevelCase {
    const char* name;
    lib::BrowseLevelRule rule;
    const char* level;
    bool hidden;
    const char* changeText;
};

std::ostream& operator<<(std::ostream& out, const TreeLevelCase& c)
{
    return out << c.name;
}

class TreeLevelRules : public TreeBrowseTest, public ::testing::WithParamInterface<TreeLevelCase> {};

TEST_P(TreeLevelRules, HiddenActionsAreRefusedByEveryRoad)
{
    const TreeLevelCase c = GetParam();
    glo::process().LEVEL = c.level;
    proc.levelRule = c.rule;
    auto w = start({{1}});
    EXPECT_EQ(w.hidden("?Insert"), c.hidden);
    EXPECT_EQ(w.hidden("?Delete"), c.hidden);
    EXPECT_FALSE(w.hidden("?Change"));
    EXPECT_EQ(w.text("?Change"), c.changeText);
    w.choose("?Tree", row(w, "g1"));
    w.key("?Tree", rt::key::Insert);
    w.key("?Tree", rt::key::Delete);
    EXPECT_EQ(w.rowMenuOffers("?Tree", row(w, "g1"), "Добавить"), !c.hidden);
    EXPECT_EQ(w.rowMenuOffers("?Tree", row(w, "g1"), "Удалить"), !c.hidden);
    EXPECT_TRUE(w.rowMenuOffers("?Tree", row(w, "g1"), "Изменить"));
    w.key("?Tree", rt::key::Ctrl + rt::key::Enter);
    if (c.hidden)
        EXPECT_EQ(proc.log, std::vector<std::string>{"1:2"});
    else
        EXPECT_EQ(proc.log, (std::vector<std::string>{"2:1", "1:3", "1:2"})); // a new record one level down
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TreeLevelRules,
    ::testing::Values(
        TreeLevelCase{"CentreRuleAtLpu", lib::BrowseLevelRule::ViewOnly, "LPU", true, "Просмотр"},
        TreeLevelCase{"CentreRuleAtCentre1", lib::BrowseLevelRule::ViewOnly, "CENTER1", true, "Просмотр"},
        TreeLevelCase{"CentreRuleAtCentre", lib::BrowseLevelRule::ViewOnly, "CENTER", false, "Изменить"},
        TreeLevelCase{"RegRuleAtRegion", lib::BrowseLevelRule::Reg, "REGION", true, "Изменить"},
        TreeLevelCase{"RegRuleAtRegion1", lib::BrowseLevelRule::Reg, "REGION1", true, "Изменить"},
        TreeLevelCase{"RegRuleAtLpu", lib::BrowseLevelRule::Reg, "LPU", false, "Изменить"},
        TreeLevelCase{"RegRuleAtCentre1", lib::BrowseLevelRule::Reg, "CENTER1", false, "Изменить"},
        TreeLevelCase{"NoRuleAtRegion", lib::BrowseLevelRule::None, "REGION", false, "Изменить"}),
    [](const auto& info) { return std::string(info.param.name); });

// Code 9 calls the form of the level it names (the selected row's; an insert's, the level below)
// with GLO:REQUEST the action and answers its GLO:RESPONSE.
TEST_F(TreeBrowseTest, AnUpdateCallsTheFormOfTheRowsLevel)
{
    proc.levelForms = true;
    auto w = start({{1}});
    w.expand("?Tree", row(w, "g1"));
    w.expand("?Tree", row(w, "g1.s1"));
    w.choose("?Tree", row(w, "g1.s1")).press("?Change");
    w.choose("?Tree", row(w, "g1.s1.l1")).press("?Delete");
    w.choose("?Tree", row(w, "g1")).press("?Insert");
    // An insert on a row adds a record of the level below it.
    EXPECT_EQ(proc.log, (std::vector<std::string>{"form 2:2", "form 3:3", "form 2:1"}));
}

TEST_F(TreeBrowseTest, ReselectsAChangedRowBeyondThirtyTwoThousandRows)
{
    proc.iniexp = true;
    proc.update = [](Tree& t, int level, int action) {
        if (action != 2)
            return 2;
        t.levelTable(level).record().setText(3, "changed");
        return t.levelTable(level).put() == 0 ? 1 : 2;
    };
    auto w = start({{40000}});
    ASSERT_EQ(w.rowCount("?Tree"), 40003);
    w.choose("?Tree", 40000);
    w.press("?Change");
    EXPECT_EQ(w.choice("?Tree"), 40000);
    EXPECT_EQ(w.cell("?Tree", 40000, 1), "changed");
}

// The right button's menu on a row: its "Развернуть все" and "Свернуть все" do what the buttons do.
TEST_F(TreeBrowseTest, ThePopupMenusExpandAllAndContractAllDoAsTheButtons)
{
    auto w = start({{1, 0}, {2}});
    const auto chooseFromMenu = [&](const std::string& item) { w.chooseFromRowMenu("?Tree", 1, item); };
    chooseFromMenu("Развернуть все");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g1.s1", "g1.s1.l1", "g1.s2", "g2", "g2.s1",
                                                  "g2.s1.l1", "g2.s1.l2"}));
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 9");
    chooseFromMenu("Свернуть все");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2"}));
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 3");
    // Contracted through the menu, each node is forgotten as with the button.
    w.expand("?Tree", row(w, "g2"));
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2", "g2.s1"}));
}

// A tree that refreshes on regaining the focus shows another station's new row then, and only then;
// one that does not keeps its rows.
TEST_F(TreeBrowseTest, RegainingTheFocusRefreshesATreeThatAsksForIt)
{
    auto w = start({{0}, {1}});
    w.expand("?Tree", row(w, "g2"));
    w.choose("?Tree", row(w, "g2.s1"));
    const std::vector<std::string> before = {"Корень", "g1", "g2", "g2.s1"};
    ASSERT_EQ(texts(w), before);
    groupAddedElsewhere(proc.path, 3, "g3");
    w.window().post(rt::event::GainFocus);
    driver.run();
    EXPECT_EQ(texts(w), before);
    proc.tree->INITWIN = 2;
    proc.tree->CHILD = true;
    w.window().post(rt::event::GainFocus);
    driver.run();
    EXPECT_EQ(texts(w), before);
    proc.tree->CHILD = false;
    w.window().post(rt::event::GainFocus);
    driver.run();
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Корень", "g1", "g2", "g2.s1", "g3"}));
    EXPECT_EQ(current(w), "g2.s1");
    EXPECT_EQ(w.text("?Counter"), "Развернуто: 5");
}

} // namespace
