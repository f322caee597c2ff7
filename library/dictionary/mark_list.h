// The mark list: a list of a dictionary whose rows show the mark icon while a link row of the
// current record (an incident, a register entry, a certificate...) exists for them, and a button
// that toggles that link row. A list's callback hands the mark list the codes it concerns:
//
//   lib::MarkList marks(list, {.linkTable = "AA31", .linkKey = "AA31:KIDMT",
//                              .setLink = [](rt::Record& link) { /* the key from both records */ }});
//   marks.showIcons(window, 1);                // column 1 shows the mark; the list's icon 1
//   case browseCode::Read:    marks.read();    // looks the row's link up as the row is read
//   case browseCode::FillRow: marks.fillRow(); // the icon
//   on the button:            marks.toggle();  // adds or removes the link row, then refreshes
//
// The link table must be open on the calling thread while the list lives.
#pragma once

#include "library/browse/view_browse.h"

#include <functional>
#include <string>

namespace rt {
class Record;
class TableCopy;
class Window;
} // namespace rt

namespace lib {

// The list's icon of a marked row.
inline constexpr const char* MarkIcon = "~MARK.ICO";

struct MarkListDescription {
    std::string linkTable; // "AA31"
    std::string linkKey;   // its unique key over the owner and the dictionary row: "AA31:KIDMT"
    // Puts the key of the link row of the list's current record into the link record (the other
    // fields are cleared before).
    std::function<void(rt::Record& link)> setLink;
    // Removes the link row through the link table's own delete routine (0 done); empty: a plain
    // delete in a transaction over the link table with a time-out of 1 second.
    std::function<int()> erase;
};

class MarkList {
public:
    MarkList(ViewBrowse& list, MarkListDescription description);

    // The mark column: column (from 1) of the list shows icon 1, MarkIcon, on marked rows.
    void showIcons(rt::Window& window, int listControl, int column);
    // Code 6: looks up the link row of the record just read; the link buffer holds it, or is cleared
    // when there is none.
    bool read();
    // Whether the row read last is marked.
    bool marked() const { return marked_; }
    // Code 5: the icon of the row being filled.
    void fillRow();
    // The button: re-reads the selected row, adds its link row or removes it, refreshes the whole list
    // and gives it the focus. False when the list is empty or the write failed (nothing changed).
    bool toggle();

private:
    rt::TableCopy& link();
    ViewBrowse& list_;
    MarkListDescription d_;
    int key_ = -1;
    int column_ = 0;
    bool marked_ = false;
};

// A list whose rows show their marks: a ViewBrowse with its MarkList, which looks each row's link
// up as the row is read (code 6) and sets the row's icon in the column given as it is filled (code
// 5). A derived list answers the other codes, and styles a row further in styleRow.
class MarkedList : public ViewBrowse {
public:
    MarkedList(rt::Window& window, rt::TableCopy& table, BrowseDescription description,
               MarkListDescription marks, int iconColumn = 1);

    int CallBack(int code, int argument) override;
    MarkList& marks() { return marks_; }

protected:
    // After the icon of the row being filled.
    virtual void styleRow(BrowseRow&) {}

private:
    MarkList marks_;
};

} // namespace lib
