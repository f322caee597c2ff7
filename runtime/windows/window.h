// Windows of program threads, over Qt Widgets, in the runtime's vocabulary: a window holds numbered
// controls, the procedure that opened it loops over its events, and the controls are addressed by
// number (select, hide, unhide, enable, disable, texts, values, colours, fonts, icons).
//
//   rt::Window w("Карточка");
//   int name = w.addEntry("@S30", "?NAME");
//   int ok = w.addButton("OK", "?OK");
//   int cancel = w.addButton("Отменить", "?CANCEL");
//   rt::Event ev;
//   while (w.next(ev)) {
//       if (ev.number == rt::event::Accepted && ev.control == ok) { save(w.value(name)); w.close(); }
//       if (ev.number == rt::event::Accepted && ev.control == cancel) w.close();
//   }
//
// A window belongs to the program thread that opened it and lives as long as the Window object
// (open = constructor, close = destructor). It is shown at its first wait (next()), after the
// controls are added, unless openHidden() was called. While a thread waits on its newest window its
// earlier windows are disabled; other threads' windows stay usable. Windows become MDI children of
// the area given to setWindowArea(), or top-level windows when there is none.
//
// Every control carries its name (e.g. "?OK") or else its number as its Qt object name and its
// accessible description, so that tests and accessibility tools find it; its accessible name, what a
// screen reader speaks, is its visible text (a field's: the label before it on its line). A window
// that opens larger than the frame's area (or the screen) wraps its labels, and scrolls inside when
// it is still too large; it announces itself to screen readers when it comes to the front.
#pragma once

#include "runtime/threads/events.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QSize;
class QWidget;

namespace rt {

class ProgramThread;
struct NumberLimits; // runtime/pictures/picture.h

// Events the controls produce (a change made by the procedure itself produces none):
//   Button, Check, Option         Accepted when the user presses or picks
//   Entry, Text, Spin             Accepted when the user changed the value and left it (Enter, or focus)
//   Entry, Spin                   Rejected (Event::param RefusedTyping) instead, when what the user
//                                 typed is no value of its picture and limits (readTyped): the value
//                                 stays as it was, the text stays for the user to mend, and by the
//                                 time the procedure sees the event the window has told the user
//                                 why (a message naming the field) and selected the entry again
//   DropList, Combo               NewSelection, then Accepted, when the user picks an item
//   Combo                         Accepted when the user typed a text and left it (Enter, or focus)
//   List, Tree                    NewSelection when the current row moves; Accepted on a double click or
//                                 Enter; Expanded / Contracted with Event::param the row (trees)
//   Sheet                         NewSelection when the user changes the tab
//   Image                         Accepted when the user clicks it (left button)
//   every control                 Selected when it gets the focus; AlertKey for the keys alert() names
// The window: OpenWindow first, GainFocus when it becomes active, CloseWindow for its close box and
// for Esc (unless Esc is alerted), Timer, and the events posted to its thread.
enum class ControlKind {
    Label,    // text: caption
    Entry,    // one-line entry with a picture; value: the stored (deformatted) value; it takes no
              // more characters than an "@S" picture's width
    Text,     // multi-line text; value: the text; with an "@S" picture it takes no more characters
              // than the picture's width
    List,     // rows of columns; choice: current row from 1
    Button,   // text: caption; Accepted when pressed
    Check,    // text: caption; value "1" or "0"; Accepted when toggled
    Option,   // a group of choices (radio buttons); choice: the chosen one from 1, 0 none
    DropList, // choices in a drop-down list; choice from 1
    Spin,     // number entry with up/down arrows; value: the number as text
    Sheet,    // tab sheet; choice: the current tab from 1
    Tab,      // one tab of a sheet; text: caption; holds the controls added into it
    Image,    // picture from a file (icon())
    Tree,     // rows with levels; choice: current row from 1 in the order given
    Progress, // progress bar; value: the position, range by setRange()
    Group,    // a framed group of controls; text: its caption (may be empty); holds the controls added
              // into it, and hiding or disabling it does so to all of them; a grid (addGrid) is a
              // group without a frame or caption whose controls stand in columns
    Combo,    // a drop list that also takes typing: text and value the text it shows (typed or
              // picked); choice: the item (from 1) whose text it shows, 0 for a text of no item
};

// Event::param of the Rejected event that an entry raises for what the user typed.
constexpr int RefusedTyping = 1;

// Windows colour numbers: red + 256 * green + 65536 * blue (0x00BBGGRR); -1 keeps the default.
constexpr int DefaultColour = -1;
constexpr int colourNumber(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

// Font of a control. Style: the weight (100 thin, 400 regular, 700 bold) plus 4096 italic,
// 8192 underline, 16384 strike-out; 0 keeps the default. Size in points, 0 keeps it.
struct Font {
    std::string name; // empty keeps the family
    int size = 0;
    int style = 0;
    int colour = DefaultColour;
};
namespace fontStyle {
constexpr int Thin = 100;
constexpr int Regular = 400;
constexpr int Bold = 700;
constexpr int Italic = 4096;
constexpr int Underline = 8192;
constexpr int StrikeOut = 16384;
} // namespace fontStyle

// A row of a tree: its level (1 the top level; a negative level marks a contracted node that has
// children, as the library's tree lists hold it), the texts of its columns, its icon and the colours
// of its first column.
struct TreeRow {
    int level = 1;
    std::vector<std::string> cells;
    int icon = 0; // number (from 1) of its picture in the tree's icon list; 0 none
    int text = DefaultColour, background = DefaultColour;                 // Windows colour numbers
    int selectedText = DefaultColour, selectedBackground = DefaultColour; // while the row is current
    // Its cells too long for their columns lose their middle rather than their end (a file's path
    // keeps its name in view), and each shows its whole text in its tip.
    bool cutInMiddle = false;
    bool operator==(const TreeRow&) const = default;
};

struct ControlSpec {
    ControlKind kind = ControlKind::Label;
    std::string name;                 // e.g. "?OK"; empty: the object name is the number
    std::string text;                 // caption of labels, buttons, check boxes, option groups, tabs
    std::string picture;              // entries and spins; e.g. "@S30", "@N10.2", "@D6"
    std::vector<std::string> choices; // option groups and drop lists; column headers of lists and trees
    int number = 0;                   // 0: the next number in order of declaration
    std::string tip = {};             // tool tip; empty: none
    int columns = 0;                  // a group: its controls stand in a grid of that many columns
};

class Window {
public:
    // Opens the window on the current program thread (it must be called on one).
    explicit Window(const std::string& title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- Building. Each add returns the control's number (declaration order from 1 unless the
    // description gives one). Controls go into the current container (the window, or a tab: into()).
    int add(const ControlSpec& desc);
    int addLabel(const std::string& text, const std::string& name = {});
    int addEntry(const std::string& picture, const std::string& name = {});
    int addText(const std::string& name = {}, const std::string& picture = {});
    int addList(const std::vector<std::string>& headers, const std::string& name = {});
    int addButton(const std::string& text, const std::string& name = {});
    int addCheck(const std::string& text, const std::string& name = {});
    int addOption(const std::string& text, const std::vector<std::string>& choices,
                  const std::string& name = {});
    int addDropList(const std::vector<std::string>& choices, const std::string& name = {});
    // An "@S" picture limits the typed text to its width; other pictures change nothing.
    int addCombo(const std::vector<std::string>& choices, const std::string& picture = {},
                 const std::string& name = {});
    int addSpin(const std::string& picture, int low, int high, int step = 1, const std::string& name = {});
    int addSheet(const std::string& name = {});
    int addTab(int sheet, const std::string& text, const std::string& name = {});
    int addImage(const std::string& file, const std::string& name = {});
    int addTree(const std::vector<std::string>& headers, const std::string& name = {});
    int addProgress(int low, int high, const std::string& name = {});
    // A group box; its caption may be empty (a frame only).
    int addGroup(const std::string& text, const std::string& name = {});
    // A grid: a container without a frame whose controls stand in cells of that many columns, in the
    // order they are added, left to right and then row by row (sameLine() changes nothing in it).
    // A column is as wide as its widest cell; a label stands centred over its column, and a button
    // is as wide as its caption needs, never narrower than it is high, not as wide as the buttons
    // of a window's lines.
    int addGrid(int columns, const std::string& name = {});
    // Controls added from now on go into the container: a tab, a group or a grid (0, or any other
    // control: the window itself). Containers nest: a group can stand in a tab or in another group. A control
    // that belongs to a container is shown, hidden, enabled and disabled with it.
    void into(int container);
    // The next control added stands on the line of the one added before it (in the same container).
    void sameLine();
    // The window is not shown at its first wait; showWindow() shows it.
    void openHidden();

    // ---- The event loop.
    // Waits for the next event of this window (or one posted to the thread) and returns true, or
    // returns false once the window is closed. The first event is OpenWindow. CloseWindow and
    // CloseDown close the window when the loop comes back, unless cycle() was called meanwhile.
    bool next(Event& event);
    // True when next() would return at once: an event waits for this window or its thread.
    bool pending() const;
    // Keeps the window open after the current CloseWindow/CloseDown (the default action is skipped).
    void cycle();
    // Leaves the event loop: next() returns false.
    void close();
    bool closing() const;
    // Queues an event for this window (e.g. Accepted for a button: "press" it).
    void post(int eventNumber, int control = 0);
    // Keys that produce AlertKey events: for the whole window (control 0) or one control.
    void alert(int keyCode, int control = 0);
    // The window's timer in hundredths of a second (0 stops it): a Timer event each time.
    void setTimer(int hundredths);
    int timer() const;

    // ---- The window.
    void setTitle(const std::string& title);
    std::string title() const;
    void showWindow();
    void hideWindow();
    // The title bar's maximise box (every window has one unless it is taken away), and the window
    // filling its room (the frame's area or the screen) as the maximise box does.
    void setMaximizeBox(bool shown);
    bool maximizeBox() const;
    void maximize();
    bool maximized() const;
    ProgramThread* thread() const;

    // ---- Controls by number.
    bool exists(int control) const;
    int controlNumber(const std::string& name) const; // 0 when the window has none by that name
    ControlKind kind(int control) const;
    void select(int control);             // give it the focus
    void select(int control, int choice); // and make the choice (row, tab, option) current
    // Hiding or disabling a tab or group hides or disables everything inside it; each control keeps
    // its own state, which shows again when the container comes back. hidden() tells the control's
    // own state (a control inside a hidden group is not hidden itself); enabled() tells whether the
    // user can use it as far as the window goes (false inside a disabled group or tab).
    void hide(int control);
    void unhide(int control);
    bool hidden(int control) const;
    void enable(int control);
    void disable(int control);
    bool enabled(int control) const;
    // Tool tip of a control (empty: none); "\r\n" in the tip breaks the line.
    void setTip(int control, const std::string& tip);
    std::string tip(int control) const;
    // Caption of a label, button, check box, option group, group or tab; the shown text of an entry, text,
    // drop list, spin or progress bar (a list's: its current row's first column). setText on a list,
    // tree, sheet or image changes nothing.
    void setText(int control, const std::string& text);
    std::string text(int control) const;
    // Value of an entry (deformatted), multi-line text, check box ("1"/"0"), spin, progress bar.
    void setValue(int control, const std::string& value);
    std::string value(int control) const;
    void setPicture(int control, const std::string& picture);
    // What a number entry takes beyond what its picture shows (the field behind it): its lowest and
    // highest number and its most digits after the point.
    void setLimits(int control, const NumberLimits& limits);
    // Why the control cannot take the text it shows (an entry or spin typed into and not yet left, or left
    // with a text it refused), as the message that tells the user, naming the field by the label
    // before it; empty when it can. refusalTold: that message was shown for this very text while
    // the event now handled was waiting (a click on OK that left the entry and was refused).
    std::string refusal(int control) const;
    bool refusalTold(int control) const;
    // Current choice from 1 (0 none) of a list, tree, option group, drop list, combo or sheet.
    void setChoice(int control, int choice);
    int choice(int control) const;
    // Whether the tab is the current tab of its sheet.
    bool isCurrentTab(int tab) const;
    // Rows of a list (each row its columns) and of a tree; choices of a drop list, combo or option
    // group.
    void setRows(int control, const std::vector<std::vector<std::string>>& rows);
    void setTreeRows(int control, const std::vector<TreeRow>& rows);
    // A tree given rows again keeps the rows that stay as they were (only what changed between them
    // is built anew), so that opening one node of a long tree costs what the node shows.
    // The pictures the rows' icon numbers name, from 1: files; where a file is missing, Qt's standard
    // folder picture (for a node) or item picture. Changes the icons of the rows given afterwards.
    void setTreeIcons(int control, const std::vector<std::string>& files);
    int rowIcon(int control, int row) const; // the row's icon number, 0 none
    // Columns of a list or tree (from 1) shown or hidden.
    void setColumnHidden(int control, int column, bool hidden);
    bool columnHidden(int control, int column) const;
    // The main column of a list or tree (from 1; 0 none, as a list starts): it takes whatever width
    // the list has beside its other columns, never less than its own (what the rows shown at the
    // window's opening need, or the width the procedure or the user gives it), and the list asks its
    // window for room to show it. Without one the last column takes what is left.
    void setMainColumn(int control, int column);
    int mainColumn(int control) const;
    // A flag column of a list or tree (from 1), whose cells hold a mark or nothing: it opens as
    // narrow as a mark needs rather than as wide as its title, which its header then shows cut, the
    // whole title in the header's tip, so that the list's text columns get their room first.
    void setFlagColumn(int control, int column);
    void setChoices(int control, const std::vector<std::string>& choices);
    int rowCount(int control) const;
    std::string cell(int control, int row, int column) const; // from 1
    // A spin shows its number through its picture: "@n4b" leaves 0 blank, "@n02" shows leading zeros,
    // "N_5.2b" a decimal (its value "12.5", shown "12.50"); it takes what its picture can show,
    // within its range, and is as wide as the widest number of its range shown so.
    void setRange(int control, int low, int high); // spin and progress bar
    // Colours as Windows colour numbers; -1 keeps the default.
    void setColours(int control, int text, int background = DefaultColour, int selectedText = DefaultColour,
                    int selectedBackground = DefaultColour);
    int textColour(int control) const;       // -1 when not set
    int backgroundColour(int control) const; // -1 when not set
    // Colours of one row of a list or tree (row from 1).
    void setRowColours(int control, int row, int text, int background = DefaultColour);
    int rowTextColour(int control, int row) const;
    // Style of one cell of a list (row and column from 1): its four colours, the selected ones
    // applying while the row is the current one, and its tree level, the indent steps its text
    // stands in by (0 none). -1 keeps the list's colour. Rows set anew start without styles.
    struct CellStyle {
        int text = DefaultColour;
        int background = DefaultColour;
        int selectedText = DefaultColour;
        int selectedBackground = DefaultColour;
        int level = 0;
        bool operator==(const CellStyle&) const = default;
    };
    void setCellStyle(int control, int row, int column, const CellStyle& style);
    CellStyle cellStyle(int control, int row, int column) const;
    void setFont(int control, const Font& font);
    Font font(int control) const;
    // Icon of a button or the window (control 0), picture of an image control: a file name.
    void setIcon(int control, const std::string& file);
    std::string icon(int control) const;
    // The mouse pointer over the window: the arrow, the pointer of a pending drag-and-drop move (a
    // record picked up to be put elsewhere), the hourglass.
    enum class Pointer { Arrow, DragDrop, Wait };
    void setPointer(Pointer pointer);
    Pointer pointer() const;
    // Rows of a list or tree that the user can drag out: beginning to drag one makes it the current
    // row and queues Drag (Event::param the row); the procedure answers with drag(), whose text is
    // what the place where the user drops it receives (any control or program that takes text).
    void setDraggable(int control, bool on = true);
    bool draggable(int control) const;
    void drag(int control, const std::string& text);

    // ---- For the window layer's extensions and tests; procedures use the calls above.
    QWidget* widget() const;             // the window's own widget, holding the controls
    QWidget* frame() const;              // what the user sees: its MDI child or the widget itself
    QWidget* control(int control) const; // nullptr when none
    std::vector<int> controlNumbers() const;
    // The size of the frame when the window is neither maximised nor minimised: what it opened
    // with, or was given since. A maximised window takes it back when it is restored.
    QSize normalFrameSize() const;

    struct State;

private:
    std::unique_ptr<State> d;
};

// Where windows live: the frame's MDI area, or nullptr for top-level windows. Windows opened before
// keep their place. Close every program thread down before the area is destroyed.
void setWindowArea(QMdiArea* area);
QMdiArea* windowArea();

// Does the layouts that wait for the toolkit's next round of events now (a tab shown again, controls
// shown or hidden), so that the sizes read afterwards are those the user sees.
void layOutNow();

// Where dragged texts go instead of the platform's drag and drop (tests); an empty function gives
// them back to the platform.
void setDragHandler(std::function<void(const std::string& text)> handler);

// Open windows of every thread, oldest first; the windows of one thread, oldest first.
std::vector<Window*> openWindows();
std::vector<Window*> threadWindows(int threadNumber);
// The open window with that title (the newest when several), or nullptr.
Window* findWindow(const std::string& title);
// The Window behind a window's top widget, or nullptr.
Window* windowOf(const QWidget* widget);

} // namespace rt
