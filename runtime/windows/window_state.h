// Inside of a Window, shared by the window's sources; not for callers.
#pragma once

#include "runtime/pictures/picture.h"
#include "runtime/windows/window.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QMdiSubWindow;
class QRect;
class QScrollArea;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace rt {

class WindowFilter;

struct ControlData {
    int number = 0;
    ControlKind kind = ControlKind::Label;
    std::string name;
    std::string picture;
    std::string value;           // an entry's stored value
    NumberLimits limits;         // an entry's limits beyond its picture
    std::string told;            // the text whose refusal the window told last, and the last of the window's
    std::uint64_t toldUntil = 0; // events that were waiting then (its `taken` count; 0 none)
    std::string icon;
    std::string tip;
    QWidget* widget = nullptr;
    QWidget* page = nullptr;            // a tab's page (widget is the sheet then)
    QButtonGroup* group = nullptr;      // an option group's radio buttons
    std::vector<QTreeWidgetItem*> rows; // lists and trees: rows in the order given
    std::vector<TreeRow> treeRows;      // trees: the rows as given, to keep what a new set repeats
    std::vector<std::string> iconFiles; // trees: the icon list
    // Trees: the pictures of the icon list as read, two per file (an item's, a node's); a long tree
    // names the same few pictures on every row.
    mutable std::vector<QIcon> iconPictures;
    std::vector<int> alerts; // the key codes alerted, in order
    int textColour = DefaultColour;
    int background = DefaultColour;
    int selectedText = DefaultColour;
    int selectedBackground = DefaultColour;
    bool quiet = false; // set while the procedure changes the control: no events
};

// One row of controls inside a container, so that a label and its field, or a run of buttons, share
// a line.
struct Container {
    QWidget* widget = nullptr;
    QVBoxLayout* rows = nullptr;
    QBoxLayout* openRow = nullptr;
    bool rowOfButtons = false;
    bool rowAfterLabel = false;
    QWidget* lastWidget = nullptr; // the control added last, and the line it stands on (nullptr: alone)
    QBoxLayout* lastRow = nullptr;
    bool joinRow = false; // the next control joins lastRow
    // A grid's cells instead of lines (rows is then nullptr): its columns and the cells taken.
    QGridLayout* grid = nullptr;
    int columns = 0;
    int cells = 0;
};

struct Window::State {
    Window* self = nullptr;
    ProgramThread* thread = nullptr;
    QPointer<QWidget> body;      // the window's own widget
    QPointer<QMdiSubWindow> sub; // its MDI frame, when it lives in the area
    WindowFilter* filter = nullptr;
    QScrollArea* scroll = nullptr; // holds the controls when the window had to scroll
    QTimer* timer = nullptr;
    int timerHundredths = 0;
    std::deque<Event> queue;
    std::map<int, ControlData> controls;
    std::map<int, Container> containers; // 0: the window, else a tab's or group's number
    std::vector<int> windowAlerts;       // in order
    int nextNumber = 1;
    int into = 0;
    std::string iconFile;
    bool openDelivered = false;
    bool closed = false;
    bool cycled = false;
    bool lastWasClose = false;
    bool shown = false;
    bool opening = false; // shown, and the thread has not waited for the user yet
    QSize placed;         // the size the window was last given by place(), or the user's own
    // Where the window stands when neither maximised nor minimised: taken as it leaves that state,
    // given back, with the size it was placed at, when it returns to it.
    std::optional<QPoint> normalAt;
    // The window was maximised when its opening ended: it has not yet taken the size of what its
    // procedure put into it, and takes it when it first comes back.
    bool placeWhenBack = false;
    // Maximised by its user, the window was restored by the area only to maximise a window opened
    // over it: it is maximised again when it next comes to the front.
    bool maximiseWhenBack = false;
    bool openHidden = false;
    bool deleting = false;
    bool disabledByThread = false;
    std::uint64_t taken = 0; // events next() has taken from the queue
    bool fromQueue = false;  // the event next() delivered last came from the queue

    // Tells the user why the entry refused the text it shows (when it still does), and selects it.
    void tellRefusal(int control);

    QObject* filterObject() const;
    QWidget* frame() const; // what the user sees as the window: the MDI frame or the body
    void queueEvent(const Event& event);
    ControlData& data(int control);
    const ControlData& data(int control) const;
    ControlData* find(int control);
    int numberOf(const QObject* object) const; // the control a widget belongs to, 0 none
    // window_fit.cpp, opening sizes: tab bars and lists wider than the room give way before the labels
    // wrap; an open window, at a size of its own (not opening, maximised, minimised or scrolling),
    // widens for the rows opened in its tree, as far as the room allows.
    void giveWayInto(const QRect& room);
    void widenForRows(QWidget* tree);
    bool mayWiden() const;
    void widenTo(int width);
    // window_fit.cpp: the window's size in its room (the frame's window area or the screen).
    QRect room() const;
    void place();      // the size the controls want, held to the room
    void keepInRoom(); // moves a window of the area back inside where it stands partly outside
    void fitInto(const QRect& room);
    void growToLeast(const QRect& room);                       // a size of its own lower than its rows need
    void scrollWithin(const QSize& wanted, const QRect& room); // scrolls, as large as wanted and room allow
    void scrollBody();
    void fitMaximized();           // a maximised window held to its room
    void growForShown(int before); // an open window grows for the controls shown in it
    bool listsSqueezed() const;    // a list or tree shows fewer than its useful rows
    void widenForContents();       // an open window widens for what its controls need
    bool takesTheRoom() const;     // a maximise box and a list or tree that grows with the window
    void settle();                 // the end of the opening: the size of what the procedure put in meanwhile
    // window_room.cpp: the window's normal geometry inside its room whenever it comes to the front.
    void noteStateChange(Qt::WindowStates before); // before the toolkit acts on a new window state
    void restoreInRoom(Qt::WindowStates before);   // back from maximised or minimised: its own place
                                                   // and size, inside the room
    void holdInRoom();      // shown, activated or returned to: moved in, then made smaller
    void aboutToActivate(); // whether the area maximises it over a maximised window
    // Activated, maximised again where the area restored it (above); maximised, no longer.
    void maximiseAgain(Qt::WindowStates before, Qt::WindowStates now);
    void comeBackMaximised(); // its thread's window over it closed: maximised again where so
};

// Gives a tree its rows, keeping the items of the rows that stay the same (tree_rows.cpp); true when
// its main column grew for the rows.
bool updateTreeRows(Window& window, ControlData& data, const std::vector<TreeRow>& rows);

// A list or tree widget with the cell delegate of list_cells.cpp: its rows of one line are measured
// by their font and icons, their texts' widths only when a column is sized to its contents.
QTreeWidget* makeListWidget(QWidget* parent);
// A row of such a list with the texts of its columns.
QTreeWidgetItem* makeListItem(QStringList texts);

// Applies the colours kept in data to its widget.
void applyColours(ControlData& data);
// Windows colour number <-> Qt colour.
QColor qtColour(int colour);
int colourOf(const QColor& colour);

} // namespace rt
