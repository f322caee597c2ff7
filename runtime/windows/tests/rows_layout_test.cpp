// The rows of a window held to its room: what the rows that give way (lists, sheets) share when the
// height is short of what they want, against the plain vertical box everywhere else.
#include "runtime/windows/rows_layout.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A row of the least and wanted heights given: a list or sheet when they differ, which takes what
// height it is given, a line of buttons or a label when they are the same.
class Row final : public QWidget {
public:
    Row(QWidget* parent, int least, int wanted) : QWidget(parent), least_(least), wanted_(wanted)
    {
        if (least != wanted)
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {100, wanted_}; }
    QSize minimumSizeHint() const override { return {100, least_}; }

private:
    int least_, wanted_;
};

struct Heights {
    int least, wanted;
};

constexpr int Gap = 6;

// The heights the rows get in a layout of the height given.
template <class Layout> std::vector<int> laidOut(const std::vector<Heights>& rows, int height)
{
    QWidget host;
    auto* layout = new Layout(&host);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(Gap);
    std::vector<Row*> widgets;
    for (const Heights& h : rows) {
        widgets.push_back(new Row(&host, h.least, h.wanted));
        layout->addWidget(widgets.back());
    }
    layout->setGeometry(QRect(0, 0, 300, height));
    std::vector<int> out;
    int y = 9;
    for (Row* w : widgets) {
        EXPECT_EQ(w->y(), y) << "the rows stand one below the other";
        y = w->y() + w->height() + Gap;
        out.push_back(w->height());
    }
    return out;
}

// The height of a layout whose rows that give way have the room given between them.
int heightFor(const std::vector<Heights>& rows, int room)
{
    int height = 2 * 9 + Gap * (int(rows.size()) - 1) + room;
    for (const Heights& h : rows)
        if (h.least == h.wanted)
            height += h.wanted;
    return height;
}

TEST(RowsLayout, ListsShortOfWhatTheyWantShareTheRestAboveTheirLeastByWhatEachWantsBeyond)
{
    const Heights tree{98, 162}, sheet{370, 560}, checks{25, 25}, buttons{30, 30};
    const struct {
        const char* name;
        std::vector<Heights> rows;
        int room; // for the rows that give way
        std::vector<int> heights;
    } cases[] = {
        // The tree wants 64 beyond its least, the sheet 190: the 42 above their least go 10 and 32.
        {"a tree above a sheet", {tree, checks, buttons, sheet}, 510, {108, 25, 30, 402}},
        {"one pixel above the least", {tree, sheet, buttons}, 469, {98, 371, 30}},
        {"one pixel short of the wants", {tree, sheet, buttons}, 721, {161, 560, 30}},
        // Three lists: none is held to its least while another has more than its own.
        {"three lists", {{100, 200}, {100, 200}, buttons, {100, 400}}, 500, {140, 140, 30, 220}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(laidOut<rt::RowsLayout>(c.rows, heightFor(c.rows, c.room)), c.heights);
    }
}

TEST(RowsLayout, WithRoomForEveryWantOrNoMoreThanTheLeastItLaysOutAsAVerticalBox)
{
    const std::vector<Heights> rows{{98, 162}, {25, 25}, {370, 560}, {30, 30}};
    const struct {
        const char* name;
        int room;
    } cases[] = {
        {"room for every want", 722},
        {"room to spare", 900},
        {"the least", 468},
        {"less than the least", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = heightFor(rows, c.room);
        EXPECT_EQ(laidOut<rt::RowsLayout>(rows, height), laidOut<QVBoxLayout>(rows, height));
    }
    // A single list gives way as in a vertical box.
    const std::vector<Heights> one{{98, 162}, {30, 30}};
    EXPECT_EQ(laidOut<rt::RowsLayout>(one, heightFor(one, 120)),
              laidOut<QVBoxLayout>(one, heightFor(one, 120)));
}

TEST(RowsLayout, RowsThatCannotUseMoreHeightKeepWhatTheyWantFromTheTopAndLeaveTheRestBelow)
{
    const Heights label{16, 16}, line{24, 24}, group{60, 60}, list{98, 162};
    const struct {
        const char* name;
        std::vector<Heights> rows;
        int height;
        std::vector<int> heights;
    } cases[] = {
        {"a heading, a line and a group of one line", {label, line, group}, 600, {16, 24, 60}},
        {"exactly what they want", {label, line, group}, 2 * 9 + 2 * Gap + 100, {16, 24, 60}},
        // A list takes the rest: the rows around it keep theirs.
        {"a list among them", {label, list, line}, 600, {16, 600 - 2 * 9 - 2 * Gap - 16 - 24, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(laidOut<rt::RowsLayout>(c.rows, c.height), c.heights);
    }
}

// A group whose label wraps at its width holds a list: its height depends on its width, and it gives
// way beside a tree as its list does, neither list held to its least while the other has more.
TEST(RowsLayout, AGroupWhoseLinesWrapGivesWayAsItsListsDo)
{
    QWidget host;
    auto* layout = new rt::RowsLayout(&host);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(Gap);
    auto* tree = new Row(&host, 90, 164);
    layout->addWidget(tree);
    auto* group = new QWidget(&host);
    auto* inside = new rt::RowsLayout(group);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(Gap);
    auto* label = new QLabel(QString("Накладные отделения за выбранный период, ").repeated(6), group);
    label->setWordWrap(true);
    inside->addWidget(label);
    auto* list = new Row(group, 90, 164);
    inside->addWidget(list);
    layout->addWidget(group);
    const int wrapped = label->heightForWidth(200);
    ASSERT_GT(wrapped, label->sizeHint().height()) << "the label wraps at the width";
    // 40 above what both lists need at their least.
    layout->setGeometry(QRect(0, 0, 218, 2 * 9 + Gap + 90 + wrapped + Gap + 90 + 40));
    inside->setGeometry(group->rect()); // the group's own rows, as its shown widget lays them out
    EXPECT_GT(tree->height(), 90);
    EXPECT_GT(list->height(), 90);
    EXPECT_EQ(tree->height() + list->height(), 90 + 90 + 40);
    EXPECT_EQ(label->height(), wrapped);
}

// A sheet: what it wants depends on its width (the page it shows, its lines wrapped at the width),
// and it gives way down to its least.
class SheetRow final : public QWidget {
public:
    SheetRow(QWidget* parent, int least, int wanted) : QWidget(parent), least_(least), wanted_(wanted)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {100, wanted_}; }
    QSize minimumSizeHint() const override { return {100, least_}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return wanted_; }

private:
    int least_, wanted_;
};

// Rows whose height depends on their width are never held to what they want at it where the height
// is short of that: a sheet gives way down to its least, alone or beside another, and a group of a
// wrapped label keeps its lines whole, as low as the room leaves the sheet. (The vertical box takes
// the height from the tallest rows alike: the group's label lost its last lines, a sheet its least.)
TEST(RowsLayout, RowsThatWrapGiveWayToTheirLeastAndAWrappedLabelKeepsItsLines)
{
    const struct {
        const char* name;
        std::vector<Heights> sheets;
        int room; // for the sheets, at their least or above
        std::vector<int> heights;
    } cases[] = {
        // The group of the label's lines is taller than the room left to the sheet.
        {"a sheet below the group", {{60, 400}}, 70, {70}},
        {"a sheet at its least", {{60, 400}}, 60, {60}},
        {"two sheets at their least", {{198, 240}, {300, 370}}, 498, {198, 300}},
        {"two sheets above their least", {{198, 240}, {300, 370}}, 498 + 56, {219, 335}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        auto* layout = new rt::RowsLayout(&host);
        layout->setContentsMargins(9, 9, 9, 9);
        layout->setSpacing(Gap);
        auto* group = new QWidget(&host);
        auto* inside = new rt::RowsLayout(group);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QString("Страна происхождения: ").repeated(8), group);
        label->setWordWrap(true);
        inside->addWidget(label);
        layout->addWidget(group);
        std::vector<SheetRow*> sheets;
        for (const Heights& h : c.sheets) {
            sheets.push_back(new SheetRow(&host, h.least, h.wanted));
            layout->addWidget(sheets.back());
        }
        const int wrapped = label->heightForWidth(200);
        ASSERT_GT(wrapped, 70) << "the label wraps at the width";
        layout->setGeometry(QRect(0, 0, 218, 2 * 9 + wrapped + int(c.sheets.size()) * Gap + c.room));
        inside->setGeometry(group->rect());
        EXPECT_EQ(label->height(), wrapped);
        std::vector<int> heights;
        for (const SheetRow* sheet : sheets)
            heights.push_back(sheet->height());
        EXPECT_EQ(heights, c.heights);
    }
}

} // namespace
