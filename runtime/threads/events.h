// Events as the procedures see them: a number in the runtime's event numbering, the control it
// belongs to (0 for a window or program event) and, for an alert key, the key code.
#pragma once

namespace rt {

// The runtime's event numbers. Control events are small numbers, window events start at 0x200
// and the program's own events at 1023; a posted event keeps its number, so a procedure may post
// any of them (514 closes a thread down, 1024 refreshes the menus, and so on).
namespace event {
// Control events (Event::control names the control).
constexpr int Accepted = 0x01;     // a button pressed, an entry or choice completed
constexpr int NewSelection = 0x02; // the current row of a list, drop list or tree moved
// A list's scroll events, raised by the list classes from the scroll bar, the wheel and the keys.
constexpr int ScrollUp = 0x03;
constexpr int ScrollDown = 0x04;
constexpr int PageUp = 0x05;
constexpr int PageDown = 0x06;
constexpr int ScrollTop = 0x07;
constexpr int ScrollBottom = 0x08;
constexpr int ScrollTrack = 0x09;
constexpr int ScrollDrag = 0x0A;
constexpr int Expanded = 0x0B;     // a tree node opened
constexpr int Contracted = 0x0C;   // a tree node closed
constexpr int Selected = 0x101;    // the control got the focus
constexpr int AlertKey = 0x104;    // a key or mouse click the window (or control) alerted
constexpr int Drag = 0x107;        // the user began to drag a row out of a list (Event::param the row)
// Window events (Event::control is 0).
constexpr int CloseWindow = 0x201; // 513: the window is asked to close (title-bar close, Esc)
constexpr int CloseDown = 0x202;   // 514: the thread is asked to close down
constexpr int OpenWindow = 0x203;  // the window is shown; the first event every window sees
constexpr int GainFocus = 0x20F;   // the window became the active one
constexpr int Timer = 0x20B;       // 523: the window's timer
constexpr int Completed = 0x20C;   // a record form: every control passed its validation after OK
constexpr int Rejected = 0x20D;    // a record form: a control refused its input (Event::control)
// The program's own events, posted between threads.
constexpr int Resize = 1023;      // lay the window out (after opening and on every resize)
constexpr int MenuRefresh = 1024; // re-apply the menus
constexpr int SpellCheck = 1114;  // spell-check the focused field
constexpr int AfterResize = 1122; // lists open or re-measure after the layout
constexpr int ListInit = 1123;    // set a list up again
constexpr int RowAnnounced = 1036; // a list class announces that the current row of a list changed
constexpr int FirstProgramEvent = 1023;
} // namespace event

// Key codes of alert keys: the key's code plus 0x100 for Shift, 0x200 for Ctrl and 0x400 for Alt.
namespace key {
constexpr int Shift = 0x100;
constexpr int Ctrl = 0x200;
constexpr int Alt = 0x400;
constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
constexpr int MouseLeft2 = 5; // double click with the left button
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F1 = 112; // F2 .. F12 follow
} // namespace key

struct Event {
    int number = 0;  // one of rt::event, or any number a procedure posted
    int control = 0; // the control's number for control events, 0 otherwise
    int keyCode = 0; // the key of an AlertKey event
    int param = 0;   // free for the poster of a program event
};

} // namespace rt
