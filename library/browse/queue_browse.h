// QueueBrowse: a list over a memory queue that the user edits directly (sorting by a header click,
// type-ahead location in the sorted column, rows moved, duplicated, added and deleted by buttons,
// single cells edited in place), and EditInPlace, the cell editor it and the query dialog use.
//
// The queue is the caller's: rows of texts, list column n showing field n through the column's
// picture. A procedure derives its class and overrides CallBack:
//
//   struct Conditions : lib::QueueBrowse {
//       int CallBack(int column) override {
//           if (column == 2) { ED1.FMU = "LIST(=|<>|<|>)"; return 1; } // operator column: a drop list
//           return column == 3;                                       // value column: an entry
//       }
//   } qb;
//   qb.Init(window, list, rows, {"@S20", "@S3", "@S40"});
//   qb.UP = upButton; qb.DW = downButton; qb.ADD = addButton; qb.DEL = deleteButton;
//   while (window.next(ev)) if (qb.TakeEvent(ev)) ...;
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/browse/list_control.h"

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace lib {

using QueueRows = std::vector<std::vector<std::string>>;

// The cell editor's state.
struct EditState {
    QueueRows* Q = nullptr;
    rt::Window* window = nullptr;
    ListControl* list = nullptr;
    std::vector<std::string>* pictures = nullptr; // the columns' display pictures
    int LBL = 0;                                  // the list control
    int CT = 0;                                   // the editing control's number: the list's plus 800
    int CL = 0;                                   // column being edited
    int ROW = 0;                                  // row being edited
    int OP = 0;                                   // 1 while an editing control is shown
    std::string SV;                               // the cell's value when editing started
    std::string EXP;                              // values or expression of the editor
    int LEFT2 = 0;                    // 0: a single click (Accepted) starts an edit; else only a double click
    int YESCHANGE = 0;                // edits that changed a cell
    std::string HE, FMU, FM, DRP;     // heading, kind text, picture and drop rows set by the callback
    const rt::Event* EVENT = nullptr; // the event being handled
    struct Editor;
    std::shared_ptr<Editor> editor;
};

// "WORK": "1" when the current event starts an edit; "KILL": handles an event of the editing control
// ("1" when the edit was accepted); anything else starts an edit of column CL, the text doubling
// as the drop count: "1" when an editor was shown or an expression ran.
std::string EditInPlace(EditState& ed, const std::string& operation, const std::string& picture = {},
                        const std::string& kind = {}, const std::string& heading = {});

class QueueBrowse {
public:
    virtual ~QueueBrowse();

    void Init(rt::Window& window, int list, QueueRows& queue, std::vector<std::string> pictures);
    void Reset();
    void Clear();
    void Kill();
    // 1 when the current row or the queue changed, else 0.
    int TakeEvent(const rt::Event& event);
    void ShowPageCounter();
    // Shows the queue in the list (after the caller changed it).
    void Display();

    // Column n >= 1: may the cell be edited (the callback prepares ED1.HE, FMU, FM, DRP); column 0:
    // a row was added or duplicated, BUFFER holds it; nonzero stores BUFFER into the new row.
    virtual int CallBack(int column);

    int YESSORT = 0;
    int SRT = 0;
    int NSRT = 1;
    int LBL = 0;
    long POS = 0;
    long REC = 0;
    std::string SREC;
    std::string HLOC;
    int NLOC = 0;
    std::string LOC;
    EditState ED1;
    int UP = 0, DW = 0, DUP = 0, ADD = 0, DEL = 0;
    std::vector<std::string> BUFFER; // the queue buffer: the selected row

private:
    int commonEnding();
    void readSelected();
    void locateTyped();
    void sortByColumn(int column);
    int selected() const;

    rt::Window* window_ = nullptr;
    QueueRows* queue_ = nullptr;
    std::vector<std::string> pictures_;
    std::unique_ptr<ListControl> list_;
};

} // namespace lib
