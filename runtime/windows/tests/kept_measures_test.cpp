// What a sheet and a list keep between the hints a window asks as it opens (the whole bar of a sheet's
// tabs, a list's row height) is measured again where what it depends on changed: a sheet or list
// changed after it was measured asks for the same size as one made anew with the change.
#include "runtime/windows/list_widget.h"
#include "runtime/windows/opening_size.h"
#include "runtime/windows/sheet_widget.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A change made to a sheet or a list, by name.
struct Change {
    std::string name;
    std::function<void(QWidget*)> apply;
};

QFont larger(const QWidget* w)
{
    QFont f = w->font();
    f.setPointSizeF(f.pointSizeF() * 2);
    return f;
}

// A sheet of three tabs in a window of its own.
struct Sheet {
    QWidget window;
    rt::SheetWidget* sheet = new rt::SheetWidget(&window);
    Sheet()
    {
        for (const char* title : {"Общие", "Поверки", "Ремонты"})
            sheet->addTab(new QWidget, title);
    }
    // Its size as the window measures its opening size.
    QSize whole()
    {
        const rt::opening::Whole measuring(&window);
        return sheet->sizeHint();
    }
};

TEST(KeptMeasures, ASheetChangedAfterItWasMeasuredWantsWhatANewOneWants)
{
    const std::vector<Change> changes = {
        {"a longer title",
         [](QWidget* s) {
             static_cast<rt::SheetWidget*>(s)->setTabText(1, "Поверки и калибровки за последние пять лет");
         }},
        {"a tab more", [](QWidget* s) { static_cast<rt::SheetWidget*>(s)->addTab(new QWidget, "Списание"); }},
        {"an icon",
         [](QWidget* s) {
             QPixmap p(32, 32);
             p.fill(Qt::red);
             static_cast<rt::SheetWidget*>(s)->setTabIcon(0, QIcon(p));
         }},
        {"a larger font", [](QWidget* s) { s->setFont(larger(s)); }},
    };
    for (const Change& change : changes) {
        Sheet measured, fresh;
        const QSize before = measured.whole();
        change.apply(measured.sheet);
        change.apply(fresh.sheet);
        const QSize after = measured.whole();
        EXPECT_EQ(after, fresh.whole()) << change.name;
        EXPECT_GT(after.width(), before.width()) << change.name;
    }
}

// A list of two columns whose rows show icons, in a window of its own.
struct List {
    QWidget window;
    rt::ListWidget* list = new rt::ListWidget(&window);
    List()
    {
        list->setColumnCount(2);
        list->setRowIcons(true);
    }
};

TEST(KeptMeasures, AListChangedAfterItWasMeasuredWantsWhatANewOneWants)
{
    const std::vector<Change> changes = {
        {"a larger font", [](QWidget* l) { l->setFont(larger(l)); }},
        {"larger icons",
         [](QWidget* l) {
             static_cast<rt::ListWidget*>(l)->setIconSize({64, 64});
         }},
        {"a style sheet", [](QWidget* l) { l->setStyleSheet("QTreeView::item { padding: 20px; }"); }},
    };
    for (const Change& change : changes) {
        List measured, fresh;
        const QSize before = measured.list->sizeHint(), leastBefore = measured.list->minimumSizeHint();
        change.apply(measured.list);
        change.apply(fresh.list);
        EXPECT_EQ(measured.list->sizeHint(), fresh.list->sizeHint()) << change.name;
        EXPECT_EQ(measured.list->minimumSizeHint(), fresh.list->minimumSizeHint()) << change.name;
        EXPECT_GT(measured.list->sizeHint().height(), before.height()) << change.name;
        EXPECT_GT(measured.list->minimumSizeHint().height(), leastBefore.height()) << change.name;
    }
}

} // namespace
