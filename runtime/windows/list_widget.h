// The widget of every list and tree of a window (inside of the window layer; not for callers): a
// tree widget whose rows the cell delegate of list_cells.cpp measures, with the room it asks for in
// its window and its main column.
// - A list asks for the width of its shown columns, up to WidestChars average characters across
//   (all of them while its window measures its opening size whole, opening_size.h), and for
//   PreferredRows rows under its header; when its window must be held to its room it gives way down
//   to UsefulRows rows of its own with room for a sideways scroll bar below them, and the window
//   scrolls inside where even that does not fit (window_fit.cpp). The rows it asks for are measured
//   with an icon where its rows show icons. Controls shown in an open window take its room from a
//   list only while the list keeps UsefulRows rows of its own in view. In the part of a window that
//   scrolls (opening_size.h) it takes the room that the window's view leaves it down to its least.
// - The main column (none unless one is named) takes whatever width the list has beside its other
//   columns, and never less than its own width: MainChars characters at first, what the rows shown
//   at the window's opening need, or the width that the procedure or the user gave it since.
// - The rows shown at the window's opening give the room first to the columns whose cells hold text
//   (fitColumnsToRows): each widens to its texts, up to MainChars characters (the main column up to
//   WidestChars), and a main column none of whose cells holds text narrows to its title and leaves
//   its part to the text column that needs the most room.
// - A flag column (a mark or nothing in each cell) asks for FlagChars characters whatever its title,
//   which its header shows cut and its tip whole.
#pragma once

#include <QTreeWidget>

namespace rt {

class ListWidget final : public QTreeWidget {
public:
    static constexpr int PreferredRows = 8;
    static constexpr int UsefulRows = 5;
    static constexpr int MainChars = 40;
    static constexpr int WidestChars = 100;
    static constexpr int FlagChars = 5;
    // The rows whose texts are looked at for the columns' widths, as the toolkit measures a column.
    static constexpr int MeasuredRows = 1000;

    explicit ListWidget(QWidget* parent);

    using QTreeWidget::indexFromItem;

    // The main column, from 0; -1 none.
    void setMainColumn(int column);
    int mainColumn() const { return main_; }
    int mainColumnOwnWidth() const { return own_; }
    // The main column's own width grows to what the rows shown now need, up to WidestChars
    // characters; true when it grew.
    bool widenMainColumnToRows();
    // The columns take the room that the rows shown now need, text columns first (above); true
    // when a column grew.
    bool fitColumnsToRows();
    // A flag column, from 0: FlagChars characters wide, its whole title in its header's tip.
    void setFlagColumn(int column);
    // Its rows show icons (a tree's icon list, a list's cell icons): the rows it asks for are
    // measured with one.
    void setRowIcons(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Its height, as laid out now, shows UsefulRows whole rows of its own (with an icon where they
    // show one) under its header.
    bool showsUsefulRows() const;

    // True while a list measures its cells' texts for a column's width (sizing a column to its
    // contents): only then is a cell asked for the width of its text.
    static bool measuringWidths() { return measuring_ > 0; }

protected:
    int sizeHintForColumn(int column) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The main column takes the width the list has beside the other columns.
    void fitMainColumn();
    int columnsWidth() const; // the shown columns, the main one at its own width
    int rowHeight(bool withIcon) const;
    int measureRowHeight(bool withIcon) const;
    // The main column's own width grows to the rows' need, up to WidestChars characters.
    bool widenMainColumnTo(int needed);
    int chromeHeight() const; // the header and the frame

    int main_ = -1;
    int own_ = 0;
    bool fitting_ = false;
    bool rowIcons_ = false;
    QMetaObject::Connection watch_;
    // The heights of a row without and with an icon, as last measured, with what they were
    // measured by (-1: not yet).
    struct RowHeights {
        const QStyle* style = nullptr;
        QFont font;
        QSize iconSize;
        int height[2] = {-1, -1};
    };
    mutable RowHeights rowHeights_;
    static int measuring_;
};

} // namespace rt
