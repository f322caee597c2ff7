// The layout of a window's rows of controls, and of the rows inside its tabs and groups (inside of
// the window layer; not for callers): a vertical box that shares a height too small for what its
// rows want as a window held to its room needs it shared.
// - With more room than its rows want and none of them able to use it (no list, tree, multi-line text
//   or tab sheet among them), the rows keep the heights they want, one under the other from the top,
//   and what is left stays below the last row: a label or a group of one line never grows past its
//   text. With such a row among them, that row takes what is left, as in a vertical box.
// - With room for what every row wants, or less than its rows' least, it lays out as a vertical box
//   does.
// - In between, its least included, the rows that cannot give way (buttons, labels, check boxes) keep
//   their height, and those that can (lists, trees, tab sheets) share what is left above their least
//   heights in proportion to what each wants beyond its least: none is held to its least while
//   another still has more than its own.
#pragma once

#include <QVBoxLayout>

namespace rt {

class RowsLayout final : public QVBoxLayout {
public:
    explicit RowsLayout(QWidget* parent) : QVBoxLayout(parent) {}
    RowsLayout() = default;

    void setGeometry(const QRect& rect) override;
    // The least height of the rows at the width (the layout's, its margins included), the rows that
    // wrap at it counted as high as they wrap, and the sheets and groups that hold lists as low as
    // their own rows at the width.
    int leastHeightForWidth(int width) const;

private:
    bool shareShortHeight(const QRect& rect);
    bool keepRowsAtTop(const QRect& rect);
};

// The least height of the widget at the width: a sheet's, a group's or a page's rows at the width as
// RowsLayout counts them, any other widget's as its layout counts it.
int leastHeightForWidth(QWidget* widget, int width);

} // namespace rt
