// A tree given its rows again: whatever the old rows were, the tree shows the new ones with the
// parents their levels give, keeps the items of the rows that stay, and opens what is open.
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using rt::TreeRow;

// Rows from a short text: "1a -2b 3c" is a at level 1, b a closed node at level 2, c at level 3.
std::vector<TreeRow> rowsOf(const std::string& text)
{
    std::vector<TreeRow> rows;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i == text.size())
            break;
        const std::size_t end = text.find(' ', i);
        const std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        std::size_t digits = 0;
        const int level = std::stoi(word, &digits);
        rows.push_back({level, {word.substr(digits), "x" + word.substr(digits)}});
        i = end == std::string::npos ? text.size() : end;
    }
    return rows;
}

// Each row's parent row (0 for the top level) as its levels give it.
std::vector<int> expectedParents(const std::vector<TreeRow>& rows)
{
    std::vector<int> parents, last;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t level = std::size_t(std::max(1, std::abs(rows[i].level)));
        parents.push_back(level > 1 && last.size() >= level - 1 ? last[level - 2] : 0);
        last.resize(level);
        last[level - 1] = int(i) + 1;
    }
    return parents;
}

struct Shown {
    std::vector<int> parents;
    std::vector<std::string> texts;
    std::vector<bool> open;
    int visible = 0; // rows a user sees (inside open parents)
};

Shown shown(rt::Window& w, int tree)
{
    auto* t = static_cast<QTreeWidget*>(w.control(tree));
    Shown s;
    for (int row = 1; row <= w.rowCount(tree); ++row) {
        s.texts.push_back(w.cell(tree, row, 1) + "/" + w.cell(tree, row, 2));
        s.parents.push_back(0);
        s.open.push_back(false);
    }
    std::vector<QTreeWidgetItem*> stack;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        stack.push_back(t->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        const int row = item->data(0, Qt::UserRole).toInt();
        s.parents[std::size_t(row - 1)] = item->parent() ? item->parent()->data(0, Qt::UserRole).toInt() : 0;
        s.open[std::size_t(row - 1)] = item->isExpanded();
        for (int k = 0; k < item->childCount(); ++k)
            stack.push_back(item->child(k));
    }
    for (QTreeWidgetItem* item = t->topLevelItem(0); item; item = t->itemBelow(item))
        ++s.visible;
    return s;
}

struct Case {
    const char* name;
    const char* before;
    const char* after;
    int keptItems; // items of the old rows that the new rows still use
};

const Case cases[] = {
    {"Same", "1a 2b 2c 1d", "1a 2b 2c 1d", 4},
    {"ExpandANode", "1a -1b 1c", "1a 1b 2x 2y 1c", 3},
    {"ContractANode", "1a 1b 2x 3z 2y 1c", "1a -1b 1c", 3},
    {"ExpandALastNode", "1a -2b", "1a 2b 3x 3y", 2},
    {"DeleteARowWithChildren", "1a 2b 3x 3y 2c", "1a 2c", 2},
    {"AddATopRow", "1a 2b", "1a 2b 1c", 2},
    {"ParentsChange", "1a 2b 2c", "1a 1n 2b 2c", 1},
    {"AllNew", "1a 2b", "1q 2r 3s", 0},
    {"FromNothing", "", "0root 1a -1b", 0},
    {"ToNothing", "1a 2b", "", 0},
    {"RootAndLevels", "0root -1a -1b", "0root 1a -2c 1b", 3},
};

class TreeRowsTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override
    {
        rt::closeDownAll();
        EXPECT_EQ(rt::liveThreadCount(), 0);
    }
};

TEST_P(TreeRowsTest, ShowsTheNewRowsAndKeepsThoseThatStay)
{
    const Case& c = GetParam();
    bool ran = false;
    rt::start([&] {
        rt::Window w("Дерево");
        const int tree = w.addTree({"Текст", "Ещё"});
        w.setTreeRows(tree, rowsOf(c.before));
        auto* t = static_cast<QTreeWidget*>(w.control(tree));
        // The old items carry a mark that a new item (perhaps at a freed item's address) lacks.
        constexpr int Mark = Qt::UserRole + 99;
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            (*it)->setData(0, Mark, true);
        const auto after = rowsOf(c.after);
        w.setTreeRows(tree, after);
        const Shown s = shown(w, tree);
        ASSERT_EQ(w.rowCount(tree), int(after.size()));
        EXPECT_EQ(s.parents, expectedParents(after));
        int visible = 0;
        std::vector<int> parents = expectedParents(after);
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(s.texts[i], after[i].cells[0] + "/" + after[i].cells[1]) << i;
            // A row is open when its level is positive and it has rows under it.
            const bool hasChildren = std::count(parents.begin(), parents.end(), int(i) + 1) > 0;
            EXPECT_EQ(s.open[i], after[i].level > 0 && hasChildren) << i;
            bool seen = true;
            for (int p = parents[i]; p; p = parents[std::size_t(p - 1)])
                seen = seen && s.open[std::size_t(p - 1)];
            visible += seen;
        }
        EXPECT_EQ(s.visible, visible);
        int kept = 0;
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            kept += (*it)->data(0, Mark).toBool();
        EXPECT_EQ(kept, c.keptItems);
        ran = true;
    });
    rt::processUntilIdle();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeRowsTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TreeRows, IconsByNumberWithStandardPicturesForMissingFilesAndHiddenColumns)
{
    bool ran = false;
    rt::start([&] {
        rt::Window w("Дерево");
        const int tree = w.addTree({"Текст", "Код"});
        w.setTreeIcons(tree, {"NO_SUCH_PICTURE.ICO", ""});
        std::vector<TreeRow> rows = rowsOf("1a 2b -2c");
        rows[0].icon = 1;
        rows[1].icon = 2;
        rows[2].icon = 1;
        rows[2].background = 65280;
        w.setTreeRows(tree, rows);
        auto* t = static_cast<QTreeWidget*>(w.control(tree));
        EXPECT_EQ(w.rowIcon(tree, 1), 1);
        EXPECT_EQ(w.rowIcon(tree, 2), 2);
        EXPECT_FALSE(t->topLevelItem(0)->icon(0).isNull());
        EXPECT_FALSE(t->topLevelItem(0)->child(0)->icon(0).isNull());
        EXPECT_EQ(w.cellStyle(tree, 3, 1).background, 65280);
        EXPECT_EQ(w.cellStyle(tree, 2, 1).background, rt::DefaultColour);
        w.setColumnHidden(tree, 2, true);
        EXPECT_TRUE(w.columnHidden(tree, 2));
        EXPECT_FALSE(w.columnHidden(tree, 1));
        EXPECT_EQ(w.cell(tree, 1, 2), "xa"); // a hidden column still holds its texts
        ran = true;
    });
    rt::processUntilIdle();
    EXPECT_TRUE(ran);
}

} // namespace
