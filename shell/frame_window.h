// The frame's widgets: the main window with its window area, the menu bar built from the menu
// layout, the tool bar with the two folders and the status bar. The frame's procedure drives it from
// its program thread; the widgets only turn what the user does into events for that thread.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <QTimer>

#include <map>
#include <optional>
#include <string>

#include "shell/menu_layout.h"
#include "shell/menu_rules.h"

class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;

namespace shell {

class FrameWindow : public QMainWindow {
public:
    // The frame's window area opens at this size where its screen has room for it.
    static constexpr QSize UsualSize{1024, 700};

    // thread: the program thread that receives the frame's events.
    explicit FrameWindow(int thread);
    ~FrameWindow() override;

    QMdiArea* area() const { return area_; }
    // The entry's action; the menus' entries are made first when they are not yet.
    QAction* action(int number);

    // Shows, hides, enables and disables the menu entries as the states say.
    void applyStates(const MenuStates& states);
    // The folder texts and the check marks from their globals.
    void refreshFromGlobals();
    void setStatusText(const std::string& text);
    // The timer posts its events to the frame's thread every interval (hundredths of a second);
    // one at a time, and none while the frame's thread is busy.
    void startTimer(int hundredths);
    void timerEventTaken() { timerPending_ = false; }
    // While the frame's thread waits in a call of its own, its menus take no command.
    void setBusy(bool busy);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    // Makes the entries of the menu bar's menus: at the first opening of any of them, or when an
    // entry is asked for. The frame opens with the menu bar's titles alone.
    void buildEntries();
    void applyState(const MenuEntry& entry, QAction* action) const;
    void buildToolBar();
    void carryOut(StandardAction action);
    void fillWindowList(QMenu* menu);
    void post(int eventNumber, int control = 0);
    // The frame's size and place within the work area of its screen, with its title bar and borders.
    void fitIntoScreen();
    QMargins decorations() const;

    int thread_;
    QMdiArea* area_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, QMenu*> menus_; // the menu bar's menus, and every other once the entries are made
    bool entriesBuilt_ = false;
    // The states and check marks last applied; entries made later take them.
    std::optional<MenuStates> states_;
    bool yesEdit_ = false;
    bool yesEditLpu_ = false;
    QLineEdit* dictionaries_ = nullptr;
    QLineEdit* data_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer timer_;
    bool timerPending_ = false;
    bool busy_ = false;
    bool shownOnce_ = false;
    std::vector<QAction*> windowList_;
};

} // namespace shell
