// Icons in list cells: the window layer's icons by number, and a browse whose row callback gives
// icons, as its pages are refilled in place.
#include "library/browse/view_browse.h"

#include "library/browse/tests/browse_test_support.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace browsetest;

namespace cell_icons_test {

// A list of T, five rows a page; the rows of group 3 carry icon 1 in their code column.
void markedBrowse(const std::string& path)
{
    const rt::TableDescription d = dictionary();
    rt::DataSession session;
    rt::TableCopy t(d, session);
    t.open(path);
    rt::Window w("Отметки");
    lib::BrowseDescription desc;
    desc.list = w.addList({"Код", "Название"}, "?List");
    const int close = w.addButton("Закрыть", "?Close");
    rt::setListIcon(w, desc.list, 1, "~MARK.ICO");
    desc.columns = {{KOD, "@s8"}, {NAME, "@s40"}};
    desc.orders = {{KKOD, KOD}};
    desc.pageRows = 5;
    struct Marked : lib::ViewBrowse {
        using lib::ViewBrowse::ViewBrowse;
        int CallBack(int code, int argument) override
        {
            if (code == lib::browseCode::FillRow && table().record().integer(GRP) == 3)
                fillingRow().icon(1) = 1;
            return lib::ViewBrowse::CallBack(code, argument);
        }
    } b(w, t, desc);
    runBrowse(w, b, close);
}

// Every page shows the icons of its own records, none left over from the rows refilled in place.
TEST(CellIcons, FollowTheRecordsAcrossPages)
{
    TempFolder folder;
    fill(dictionary(), folder.file("DICT.TPS"), 20, [](int i) { return i % 4; });
    lib::WindowDriver driver;
    driver.start([path = folder.file("DICT.TPS")] { markedBrowse(path); });
    auto w = driver.window("Отметки");
    const int list = w.number("?List");
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            w.key("?List", rt::key::PageDown);
        ASSERT_EQ(w.rowCount("?List"), 5);
        for (int row = 1; row <= 5; ++row) {
            const int record = page * 5 + row;
            EXPECT_EQ(rt::cellIcon(w.window(), list, row, 1), record % 4 == 3 ? 1 : 0) << "record " << record;
            EXPECT_EQ(rt::cellIcon(w.window(), list, row, 2), 0);
        }
    }
    w.press("?Close");
}

// The icon of its number is painted; a number without an icon, or 0, shows none.
TEST(CellIcons, ShowTheIconOfTheirNumber)
{
    TempFolder folder;
    const std::string file = folder.file("red.png");
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(file)));
    auto seen = std::make_shared<std::vector<int>>();
    lib::WindowDriver driver;
    driver.start([seen, file] {
        rt::Window w("Значки");
        const int list = w.addList({"", "Б"}, "?List");
        rt::setListIcon(w, list, 1, file);
        w.setRows(list, {{"", "один"}, {"", "два"}, {"", "три"}});
        rt::setCellIcon(w, list, 1, 1, 1);
        rt::setCellIcon(w, list, 2, 1, 2);
        rt::setCellIcon(w, list, 9, 1, 1); // no such row
        auto* tree = static_cast<QTreeWidget*>(w.control(list));
        for (int row = 0; row < 3; ++row)
            seen->push_back(tree->topLevelItem(row)->icon(0).isNull() ? 0 : 1);
        for (int row = 1; row <= 3; ++row)
            seen->push_back(rt::cellIcon(w, list, row, 1));
        rt::setCellIcon(w, list, 1, 1, 0);
        seen->push_back(tree->topLevelItem(0)->icon(0).isNull() ? 0 : 1);
        w.setRows(list, {{"", "один"}});
        seen->push_back(rt::cellIcon(w, list, 1, 1));
        rt::setColumnHidden(w, list, 1, true);
        seen->push_back(rt::columnHidden(w, list, 1) ? 1 : 0);
    });
    EXPECT_EQ(*seen, (std::vector<int>{1, 0, 0, 1, 2, 0, 0, 0, 1}));
}

} // namespace cell_icons_test
