// The widget of every tab sheet of a window (inside of the window layer; not for callers): a tab
// widget whose pages behind hidden tabs claim no room while the window is laid out, but count when
// the window takes its opening size.
// - Laid out, a sheet needs and wants what its shown pages need and want: a sheet that shows no tab
//   neither needs nor takes the room of its pages, and leaves it to the lists beside it.
// - In the part of a window that scrolls (opening_size.h), it needs and wants what the page it shows
//   needs and wants, so that a short page leaves nothing to scroll and the lists of a page take the
//   room of the window's view; the window measures again when another page is turned to.
// - While the window measures its opening size whole (opening_size.h), every page counts, shown or
//   not, so that the window has room for the tabs its procedure shows later, and so does the whole
//   bar of its tabs' titles (unless the window measures with its widgets giving way).
// - A bar narrower than its tabs' titles (the window's room is) shortens its long titles, a short one
//   staying whole, before it hides tabs behind its arrows.
#pragma once

#include <QFont>
#include <QTabWidget>

#include <utility>
#include <vector>

namespace rt {

class SheetWidget final : public QTabWidget {
public:
    explicit SheetWidget(QWidget* parent);

    // Shows or hides the tab of the page; a sheet that shows no tab does not grow with its window.
    void showTab(QWidget* page, bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // The least height at the width, its shown pages' lines wrapped at the width of its pages.
    int leastHeightForWidth(int width) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QSize wholeSizeHint() const;
    // The page that the sheet measures alone (in the part of a window that scrolls); nullptr none.
    QWidget* pageAlone() const;
    int pageWidth(int width) const; // the width of its pages in a sheet of the width
    // The sheet's height around a page of the height, under its bar.
    int heightAround(int page) const;
    // The size of a bar of all its tabs, shown, with the whole of their titles.
    QSize wholeBar() const;

    // The whole bar as last measured, with what it was measured by.
    struct WholeBar {
        const QStyle* style = nullptr;
        QFont font;
        std::vector<std::pair<QString, qint64>> tabs; // each tab's title and its icon's key
        QSize size;
    };
    mutable WholeBar wholeBar_;
};

} // namespace rt
