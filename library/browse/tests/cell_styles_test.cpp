// Cell styles of a browse: colour rules for one column or the whole row, a tree-styled column, the
// row callback's own styles, rows refilled in place by a page step, and the colours as painted.
#include "library/browse/view_browse.h"

#include "library/browse/tests/browse_test_support.h"
#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace browsetest;

namespace {

constexpr const char* Title = "Стили";
using Style = rt::Window::CellStyle;

constexpr int Red = 255;
constexpr int Green = 65280;
constexpr int Blue = 16711680;
constexpr int Grey = 12632256;
constexpr int Yellow = 65535;

// A list of T, five rows a page, with the rules below; groups are i % 4.
//   group 1: the name column red, selected red on green; the code column blue (a later rule)
//   group 2: the whole row on grey, selected black on grey
//   the name column is tree-styled by the group; the row callback puts K00004's code on yellow
void styledBrowse(const std::string& path)
{
    const rt::TableDescription d = dictionary();
    rt::DataSession session;
    rt::TableCopy t(d, session);
    t.open(path);
    rt::Window w(Title);
    lib::BrowseDescription desc;
    desc.list = w.addList({"Код", "Название"}, "?List");
    const int close = w.addButton("Закрыть", "?Close");
    desc.columns = {{KOD, "@s8"}, {NAME, "@s40", GRP}};
    desc.orders = {{KKOD, KOD}};
    desc.pageRows = 5;
    rt::Record* r = &t.record();
    auto group = [r](int g) { return [r, g] { return r->integer(GRP) == g; }; };
    desc.colours = {{group(1), Red, -1, Red, Green, 2},
                    {group(2), -1, Grey, 0, Grey, 0},
                    {[r] { return r->integer(GRP) == 1 || r->integer(GRP) == 2; }, Blue, -1, -1, -1, 0}};
    struct Styled : lib::ViewBrowse {
        using lib::ViewBrowse::ViewBrowse;
        int CallBack(int code, int argument) override
        {
            if (code == lib::browseCode::FillRow && rt::clip(table().record().text(KOD)) == code4)
                fillingRow().style(1).background = Yellow;
            return lib::ViewBrowse::CallBack(code, argument);
        }
        std::string code4 = code(4);
    } b(w, t, desc);
    runBrowse(w, b, close);
}

class CellStylesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill(dictionary(), folder.file("DICT.TPS"), 20, [](int i) { return i % 4; });
        driver.start([path = folder.file("DICT.TPS")] { styledBrowse(path); });
    }
    Style style(lib::DriverWindow& w, int row, int column)
    {
        return w.window().cellStyle(w.number("?List"), row, column);
    }

    TempFolder folder;
    lib::WindowDriver driver;
};

// The styles of record i's code and name cells.
std::pair<Style, Style> expectedFor(int i)
{
    Style kod, name;
    switch (i % 4) {
    case 1:
        kod = {Blue, -1, -1, -1, 0};
        name = {Red, -1, Red, Green, 1};
        break;
    case 2:
        kod = {-1, Grey, 0, Grey, 0};
        name = {-1, Grey, 0, Grey, 2};
        break;
    case 3:
        name.level = 3;
        break;
    default:
        break;
    }
    if (i == 4)
        kod.background = Yellow;
    return {kod, name};
}

struct PageCase {
    const char* name;
    int pageDowns;
    int pageUps;
    int first; // the record shown in row 1
};

class CellStylesPaged : public CellStylesTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(CellStylesPaged, FollowTheRecordsShown)
{
    auto w = driver.window(Title);
    for (int i = 0; i < GetParam().pageDowns; ++i)
        w.key("?List", rt::key::PageDown);
    for (int i = 0; i < GetParam().pageUps; ++i)
        w.key("?List", rt::key::PageUp);
    ASSERT_EQ(w.rowCount("?List"), 5);
    for (int row = 1; row <= 5; ++row) {
        const int record = GetParam().first + row - 1;
        ASSERT_EQ(w.cell("?List", row, 1), code(record));
        const auto [kod, name] = expectedFor(record);
        EXPECT_EQ(style(w, row, 1), kod) << "record " << record;
        EXPECT_EQ(style(w, row, 2), name) << "record " << record;
    }
    w.press("?Close");
}

// A page step refills the rows in place: every cell takes its new record's style, none keeps the
// style of the record it showed before.
INSTANTIATE_TEST_SUITE_P(Pages, CellStylesPaged,
                         ::testing::Values(PageCase{"First", 0, 0, 1}, PageCase{"Second", 1, 0, 6},
                                           PageCase{"Third", 2, 0, 11}, PageCase{"BackToTheFirst", 2, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The colour at the middle of a cell's right part, away from its text.
QColor painted(QTreeWidget* list, int row, int column)
{
    const QRect cell = list->visualRect(list->model()->index(row - 1, column - 1));
    const QImage image = list->viewport()->grab().toImage();
    return image.pixelColor(cell.right() - 3, cell.center().y());
}

// The style may shade a selection a little: near is close enough.
::testing::AssertionResult near(const QColor& painted, const QColor& colour)
{
    const int d =
        std::max({std::abs(painted.red() - colour.red()), std::abs(painted.green() - colour.green()),
                  std::abs(painted.blue() - colour.blue())});
    if (d <= 32)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << painted.name().toStdString() << " is not near " << colour.name().toStdString();
}

// The leftmost pixel of a cell's text: the first column, from the left, that is not the background.
int textStart(QTreeWidget* list, int row, int column)
{
    const QRect cell = list->visualRect(list->model()->index(row - 1, column - 1));
    const QImage image = list->viewport()->grab().toImage();
    const QColor background = image.pixelColor(cell.right() - 3, cell.center().y());
    for (int x = cell.left(); x < cell.right() - 3; ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            if (image.pixelColor(x, y) != background)
                return x - cell.left();
    return -1;
}

TEST_F(CellStylesTest, SelectedColoursAreThoseOfTheCurrentRow)
{
    auto w = driver.window(Title);
    auto* list = qobject_cast<QTreeWidget*>(w.widget("?List"));
    ASSERT_NE(list, nullptr);
    w.choose("?List", 1); // K00001, group 1
    driver.run();
    EXPECT_TRUE(near(painted(list, 1, 2), QColor(0, 255, 0)));      // selected: green
    EXPECT_EQ(painted(list, 2, 2), QColor(192, 192, 192));          // K00002 not selected: grey
    EXPECT_FALSE(near(painted(list, 1, 1), QColor(192, 192, 192))); // the list's own selection
    w.choose("?List", 2);
    driver.run();
    EXPECT_TRUE(near(painted(list, 2, 1), QColor(192, 192, 192)));         // selected: grey still
    EXPECT_EQ(painted(list, 1, 2), list->palette().color(QPalette::Base)); // back to the list's own
    w.press("?Close");
}

TEST_F(CellStylesTest, ATreeLevelIndentsTheText)
{
    auto w = driver.window(Title);
    auto* list = qobject_cast<QTreeWidget*>(w.widget("?List"));
    ASSERT_NE(list, nullptr);
    w.choose("?List", 5);
    driver.run();
    // K00003 is at level 3, K00004 at level 0; both names begin with the same letter.
    const int level0 = textStart(list, 4, 2);
    const int level3 = textStart(list, 3, 2);
    if (level0 < 0)
        GTEST_SKIP() << "no font to paint text with";
    EXPECT_EQ(level3 - level0, 3 * list->indentation());
    w.press("?Close");
}

// The window layer's own rules: rows from 1, set anew without styles, cells beyond the list ignored.
TEST(ListCells, ReadBackOutOfRangeAndRowsSetAnew)
{
    auto seen = std::make_shared<std::vector<Style>>();
    lib::WindowDriver driver;
    driver.start([seen] {
        rt::Window w("Ячейки");
        const int list = w.addList({"А", "Б"}, "?List");
        w.setRows(list, {{"1", "один"}, {"2", "два"}});
        const Style style{Red, Grey, Blue, Green, 2};
        w.setCellStyle(list, 2, 2, style);
        w.setCellStyle(list, 3, 1, style); // no row 3
        w.setCellStyle(list, 1, 3, style); // no column 3
        w.setCellStyle(list, 0, 1, style);
        seen->push_back(w.cellStyle(list, 2, 2));
        seen->push_back(w.cellStyle(list, 2, 1));
        seen->push_back(w.cellStyle(list, 1, 2));
        seen->push_back(w.cellStyle(list, 3, 1));
        w.setCellStyle(list, 2, 2, Style{});
        seen->push_back(w.cellStyle(list, 2, 2));
        w.setCellStyle(list, 1, 1, style);
        w.setRows(list, {{"1", "один"}, {"2", "два"}});
        seen->push_back(w.cellStyle(list, 1, 1));
    });
    EXPECT_EQ(*seen, (std::vector<Style>{{Red, Grey, Blue, Green, 2}, {}, {}, {}, {}, {}}));
}

} // namespace
