// The least work a toolkit list does for a page, which a plain query does not: the page's texts put
// into a shown list of the toolkit's own (its own items and cell painter, none of the program's, its
// rows all of one height so that only the first is measured) shaped as the program's list, and its
// first row made current. A plain side puts its page into one in its timed step wherever the
// program's step fills its own list: afresh where the program makes its list, in place of the last
// page where it steps through pages; timed until the toolkit is done with it, its painting untimed.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtAlgorithms>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace bench {

struct ToolkitList {
    std::unique_ptr<QTreeWidget> tree;

    bool shaped() const { return tree != nullptr; }
    // Shaped as the shown list (its columns, header, font and size) and shown, untimed.
    void like(const QTreeWidget& shown)
    {
        tree = std::make_unique<QTreeWidget>();
        tree->setColumnCount(shown.columnCount());
        tree->setUniformRowHeights(true);
        tree->setFont(shown.font());
        tree->setHeaderItem(shown.headerItem()->clone());
        tree->resize(shown.size());
        tree->show();
        rt::processUntilIdle();
    }
    // Shaped as the list control of the open window of the title, or, with no such list, as a plain
    // list of the columns; untimed.
    void likeListOf(const std::string& title, int control, int columns)
    {
        rt::Window* w = rt::findWindow(title);
        if (const auto* shown = w ? qobject_cast<const QTreeWidget*>(w->control(control)) : nullptr) {
            like(*shown);
            return;
        }
        QTreeWidget plain;
        plain.setColumnCount(columns);
        like(plain);
    }
    // The page put in: the last page's rows taken out and deleted (clearing would reset the whole
    // model and have the header measure its titles again), the new rows made and added, the row
    // `current` (from 0; the first where it is none of them) made current. The toolkit paints it
    // after, as it paints the program's list after its step.
    void put(const std::vector<QStringList>& page, int current = 0)
    {
        qDeleteAll(tree->invisibleRootItem()->takeChildren());
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(page.size()));
        for (const QStringList& texts : page)
            items.append(new QTreeWidgetItem(texts));
        tree->addTopLevelItems(items);
        makeCurrent(current);
    }
    // The page shown in place of the last one, as a list steps through pages: the texts of the rows
    // already there replaced, the row `current` made current as put() makes it (a list at its end
    // makes its last row current); a page of another length put in afresh.
    void replace(const std::vector<QStringList>& page, int current = 0)
    {
        if (std::size_t(tree->topLevelItemCount()) != page.size()) {
            put(page, current);
            return;
        }
        // The model tells the view of no cell's change (rows of one height need no measuring): the
        // page's rows are repainted once.
        const bool blocked = tree->model()->blockSignals(true);
        for (std::size_t r = 0; r < page.size(); ++r) {
            QTreeWidgetItem* item = tree->topLevelItem(int(r));
            for (int c = 0; c < page[r].size(); ++c)
                item->setText(c, page[r][c]);
        }
        tree->model()->blockSignals(blocked);
        tree->viewport()->update();
        makeCurrent(current);
    }
    // The row `current` (from 0) of the list made current, the first where it is none of them.
    void makeCurrent(int current)
    {
        const int rows = tree->topLevelItemCount();
        if (rows > 0)
            tree->setCurrentItem(tree->topLevelItem(current >= 0 && current < rows ? current : 0));
    }
    // Runs `change` (a page put in) and what the toolkit does for it before it is idle (the list's
    // deferred layout, deferred deletes), the list's painting held back; the caller times this, as a
    // window's step is timed until the work it set off is done, and paints the list after, untimed.
    void unpainted(const std::function<void()>& change)
    {
        tree->setUpdatesEnabled(false);
        change();
        rt::processUntilIdle();
        tree->setUpdatesEnabled(true);
    }
    // The seconds of putting the page in until the toolkit is done with it (unpainted); painted after,
    // untimed. -1 when the list was never shaped.
    double fill(const std::vector<QStringList>& page)
    {
        if (!tree)
            return -1;
        const auto t0 = std::chrono::steady_clock::now();
        unpainted([&] { put(page); });
        const double seconds = since(t0);
        rt::processUntilIdle();
        return seconds;
    }
};

// A UTF-8 text as the toolkit's.
inline QString toolkitText(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace bench
