// The layout of a window's rows of controls, and of the rows inside its tabs and groups (inside of
// the window layer; not for callers): a vertical box that shares a height too small for what its
// rows want as a window held to its room needs it shared.
// - With room for what every row wants, or no more than its rows' least, it lays out as a vertical
//   box does.
// - In between, the rows that cannot give way (buttons, labels, check boxes) keep their height, and
//   those that can (lists, trees, tab sheets) share what is left above their least heights in
//   proportion to what each wants beyond its least: none is held to its least while another still
//   has more than its own.
#pragma once

#include <QVBoxLayout>

namespace rt {

class RowsLayout final : public QVBoxLayout {
public:
    explicit RowsLayout(QWidget* parent) : QVBoxLayout(parent) {}
    RowsLayout() = default;

    void setGeometry(const QRect& rect) override;

private:
    bool shareShortHeight(const QRect& rect);
};

} // namespace rt
