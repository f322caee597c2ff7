// The window test driver: starts procedures on program threads, runs the scheduler until nothing is
// left to do, finds windows by title and controls by number or name, types, presses, chooses, reads
// texts and colours, and answers message boxes and file, folder and colour dialogs from a script.
//
//   TEST(RiskClasses, InsertsARecord)
//   {
//       lib::WindowDriver driver;
//       driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
//       driver.start([] { BRS5RISK(); });
//       auto browse = driver.window("Классы риска");
//       browse.press("?Insert");
//       auto form = driver.window("Добавление записи");
//       driver.expectMessage("Записать изменения?", "Да"); // before the action that shows it
//       form.type("?NAME", "Класс IIa").press("?OK");
//       EXPECT_EQ(browse.cell("?List", 1, 2), "Класс IIa");
//   }
//
// Every action runs the scheduler until idle before it returns, so the procedure has handled what the
// user did. A message box or dialog that the script did not expect fails the test with its text (and is
// closed, so that nothing hangs); an expected one that never came fails the test at the driver's end.
// A window or control that cannot be found, or a control that a user could not use (hidden,
// disabled, in a disabled window), throws: the test stops there with the reason.
// The driver's end closes every program thread down and checks that every fiber stack was freed:
// declare it after the test's locals that its procedures use, so that they outlive the threads.
#pragma once

#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

#include <QPointer>

class QFileDialog;

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace lib {

// A control by its number or its name ("?OK"); a text that names no control finds the first button,
// check box or tab with that caption ("Отменить").
struct ControlRef {
    ControlRef(int number) : number(number) {}
    ControlRef(const char* name) : name(name) {}
    ControlRef(std::string name) : name(std::move(name)) {}
    int number = 0;
    std::string name;
    std::string describe() const;
};

class WindowDriver;

// An open window as the test sees it. Actions return the window again, so that they chain.
class DriverWindow {
public:
    // ---- What a user does.
    // Replaces the text of an entry, text, spin or combo, then Enter (a text is left instead).
    DriverWindow& type(const ControlRef& control, const std::string& text);
    DriverWindow& press(const ControlRef& control);                 // a button, check box or radio
    DriverWindow& clickPicture(const ControlRef& control);          // an image: a left click on its middle
    DriverWindow& check(const ControlRef& control, bool on = true); // a check box, if not so already
    DriverWindow& choose(const ControlRef& control, int choice); // row, option, drop list or combo item, tab
    DriverWindow& choose(const ControlRef& control, const std::string& text); // the first with that text
    DriverWindow& doubleClick(const ControlRef& control, int row);            // a list's or tree's row
    DriverWindow& doubleClickHeader(const ControlRef& control, int column);   // a list's header, from 1
    // Presses on a list's or tree's row and drags it away; what the window gives to drop comes to
    // the driver's dragged().
    DriverWindow& dragRow(const ControlRef& control, int row);
    // The right button on a list's or tree's row: the items of the menu it opens (separators left
    // out; empty when none opens; the menu is then left with Escape), or the item of that text
    // chosen from it (failing when there is none).
    std::vector<std::string> rowMenu(const ControlRef& control, int row);
    DriverWindow& chooseFromRowMenu(const ControlRef& control, int row, const std::string& item);
    // Whether the menu of the row offers the item active (false for an inactive one or none); the
    // menu is left with Escape.
    bool rowMenuOffers(const ControlRef& control, int row, const std::string& item);
    DriverWindow& expand(const ControlRef& tree, int row);
    DriverWindow& contract(const ControlRef& tree, int row);
    DriverWindow& key(const ControlRef& control,
                      int keyCode); // an rt::key code, e.g. rt::key::Ctrl + rt::key::Enter, or a
                                    // Cyrillic letter's character code
    DriverWindow& focus(const ControlRef& control);
    DriverWindow& close(); // the title bar's close box
    // Input that ends no field: keys typed into an entry that keeps the focus (no Enter, no Tab),
    // and what a screen reader or an outside tool does through the accessibility interface.
    DriverWindow& typeWithoutLeaving(const ControlRef& control, const std::string& text);
    DriverWindow& setAccessibleValue(const ControlRef& control, const std::string& text);
    DriverWindow& pressAccessibly(const ControlRef& control); // its press action; the focus stays

    // ---- What a user sees.
    std::string title() const;
    bool isOpen() const;
    bool usable() const; // enabled (not waiting for a newer window of its thread)
    std::string text(const ControlRef& control) const;
    std::string value(const ControlRef& control) const;
    int choice(const ControlRef& control) const;
    int rowCount(const ControlRef& control) const;
    std::string cell(const ControlRef& control, int row, int column) const;
    std::vector<std::vector<std::string>> rows(const ControlRef& control) const;
    bool enabled(const ControlRef& control) const;
    bool hidden(const ControlRef& control) const;
    int textColour(const ControlRef& control) const;
    int backgroundColour(const ControlRef& control) const;
    int rowTextColour(const ControlRef& control, int row) const;
    rt::Font font(const ControlRef& control) const;
    // The whole window lies inside the room it opened in (the frame's window area, or else the
    // screen), so that a user reaches every part of it (by scrolling where the window scrolls), and
    // the last line of buttons of the window's own (not inside a tab or group) is in view without
    // scrolling. The driver checks it of every window that opens in the frame's area (a TestRoom's),
    // once, when it first finds the window open and nothing left to do.
    bool fits() const;
    // Where the window lies in its room, for a test's message: "636×1345 at 0,0 in 1024×629".
    std::string placement() const;
    // The controls shown in the window (by name or number) that a user reaches only by scrolling the
    // window sideways, wholly or in part; a list's own columns, which it scrolls inside itself, do
    // not count. Empty when the window needs no sideways scroll.
    std::vector<std::string> reachedOnlySideways() const;
    // The texts of a list's or tree's column (from 1) in the rows a user can reach now (a tree's
    // rows under contracted rows left out) that the column is too narrow for, so that they end in "…".
    std::vector<std::string> cutTexts(const ControlRef& control, int column) const;
    // What a screen reader speaks for the control (its accessible name).
    std::string spokenName(const ControlRef& control) const;
    int number(const ControlRef& control) const; // the control's number; throws when there is none
    QWidget* widget(const ControlRef& control) const;
    rt::Window& window() const; // throws when the window has closed
    int thread() const;

private:
    friend class WindowDriver;
    DriverWindow(WindowDriver* driver, rt::Window* window, std::string title);
    QWidget* usableWidget(const ControlRef& control) const;
    QMenu* openRowMenu(const ControlRef& control, int row); // the menu that opened, or none
    WindowDriver* driver_;
    rt::Window* window_;
    std::string title_;
};

class WindowDriver {
public:
    WindowDriver();
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Starts the procedure on a new program thread and runs until idle; returns the thread's number.
    int start(rt::Procedure procedure);
    // Runs the scheduler until idle, answering scripted dialogs on the way.
    void run();
    // Runs until done() (timers included) or the time-out; false on time-out.
    bool runUntil(const std::function<bool()>& done, int timeoutMilliseconds = 5000);
    // Today and the clock as the program sees them, for the rest of the test.
    void fixClock(std::int32_t day, std::int32_t time);

    // The open window with that title (the newest of them); throws when none is open.
    DriverWindow window(const std::string& title);
    bool hasWindow(const std::string& title) const;
    std::vector<std::string> windowTitles() const; // oldest first

    // ---- The script of dialogs, answered in the order given. Script a dialog before the action
    // that opens it: a dialog that opens while the script has nothing for it fails the test.
    // A message box with this text (and caption, when not empty) answered by the button with the
    // reply's caption ("Да", "OK", or a caption of the box's own); an empty reply closes the box.
    // meanwhile, when given, happens while the box is shown, before it is answered (a file put back
    // before the user presses "Повторить").
    WindowDriver& expectMessage(const std::string& text, const std::string& reply,
                                const std::string& caption = {}, std::function<void()> meanwhile = {});
    // A file or folder dialog (title checked when not empty) answered with the path; an empty path
    // cancels it. look, when given, sees the dialog as the user does before it is answered.
    WindowDriver& expectFileDialog(const std::string& path, const std::string& title = {},
                                   std::function<void(QFileDialog&)> look = {});
    // A colour dialog answered with a Windows colour number; -1 cancels it.
    WindowDriver& expectColourDialog(int colour, const std::string& title = {});
    // A print dialog answered by printing into the PDF file; an empty path cancels it.
    WindowDriver& expectPrintDialog(const std::string& pdfPath);
    // Texts of the message boxes shown so far, in order.
    const std::vector<std::string>& messagesShown() const { return shown_; }
    // Texts the windows gave to drag, in order (nothing reaches the platform's drag and drop).
    const std::vector<std::string>& dragged() const { return dragged_; }
    // Fails the test for every scripted dialog that has not come yet, and forgets them.
    void verifyScriptDone();

private:
    struct Expected {
        enum class Kind { Message, File, Colour, Print } kind;
        std::string text; // message text, or the dialog's path answer
        std::string reply;
        std::string caption;
        int colour = -1;
        std::function<void(QFileDialog&)> look = {};
        std::function<void()> meanwhile = {};
    };
    bool answerOneDialog();
    void checkNewWindows();
    std::vector<QPointer<QWidget>> checked_; // the frames of the windows checked to fit
    std::deque<Expected> script_;
    std::vector<std::string> shown_;
    std::vector<std::string> dragged_;
    std::size_t stacksBefore_ = 0;
    bool clockFixed_ = false;
};

} // namespace lib
