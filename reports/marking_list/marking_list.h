// The marking list: the window "Просмотр" in which a BROWSE level of a running job shows its
// records. The user pages, searches, edits through the table's update procedure, and takes one
// record ("Выбрать") or marks several ("Отметить", "Invert") for which "Ok для отмеченных" runs the
// level's lines; Exit runs nothing. The run loop hands the level over through
// reports::executor::setMarkingList; when the list returns, the level is finished.
//
// Rows are read as the run reads the level (NextAcceptedRecord: its filters and LOOKUP lines
// apply), by key from the row at the page's edge, never by counting or skipping rows.
#pragma once

#include <string>
#include <string_view>

namespace reports::jobs {
struct LineQueueEntry;
}

namespace reports::marking {

// The 88 characters of list settings between "<" and ">" of the BROWSE line's head.
struct MarkingSettings {
    std::string VID;                          // 2: the list's mode
    int ROWMAX = 5;                           // visible rows, at least 5
    int COLMAX = 55;                          // width in characters, at least 55
    std::string XDCF, YDCF;                   // "C" centred, "F" fixed at XFIX/YFIX, else the default place
    int XFIX = 0, YFIX = 0;                   // the fixed place in dialog units
    bool BLD = false;                         // bold type
    bool NOLC = false;                        // no locator
    std::string UPDID;                        // the update procedure; blank: "UP" and the table name
    int FG = -1, BG = -1, SFG = -1, SBG = -1; // Windows colour numbers; -1 the default
};
MarkingSettings readMarkingSettings(std::string_view param);

// What a mode leaves available.
struct ModeButtons {
    bool select = false; // "Выбрать" (modes 1 and 2) or "Отметить" (modes 3 to 6)
    bool marks = false;  // the select button marks instead of choosing
    bool invert = false, reset = false, ok = false;
    bool updates = false; // "Добавить", "Изменить", "Удалить"
};
ModeButtons modeButtons(std::string_view vid);

// The list for the BROWSE SELECT line of the innermost open level, on the calling program thread
// (the one running the job); returns when the list closes.
void MarkingList(jobs::LineQueueEntry& line);

// Lends the list to the run loop (on) or takes it back.
void installMarkingList(bool on);

} // namespace reports::marking
