// SearchList: the shape of the formulas' two search lists, BrVNT over a table and BrSQL1 over an
// SQL result. One window: the list with a mark column, a locator, a sort column, a search line with
// its operations, the marks with their counter, Ok (or "Выбрать") and "Отменить"; and the one event
// loop, which hands each event to the handler named for it. A list derived from it gives what
// differs: where its rows come from and how it steps through them, sorts, searches and shows them,
// and what Ok hands back.
#pragma once

#include "library/lists/list_core.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace lib {

class ListControl;
class UpdateForm;

// The controls both lists have, by the number the window gave each.
struct SearchListControls {
    int list = 0;
    int counter = 0;
    int locator = 0;
    int resetMarks = 0;
    int contract = 0;
    int expand = 0;
    int sortHead = 0;
    int sortColumn = 0;
    int operation = 0;
    int invert = 0;
    int mark = 0;
    int searchText = 0;
    int sortLabel = 0;
    int find = 0;
    int all = 0;
    int ok = 0;
    int cancel = 0;
};

class SearchList {
public:
    // mode "mode,...,format flag,sql list flag": the mode in capitals and the two flags.
    explicit SearchList(std::string_view modeParam);
    virtual ~SearchList();
    SearchList(const SearchList&) = delete;
    SearchList& operator=(const SearchList&) = delete;

    // Loops over the window's events until it closes; the list's source is closed then. Gives the
    // result ('' when cancelled).
    std::string run();

protected:
    // The n-th element (from 1) of a comma list of parameters.
    static std::string element(std::string_view text, int n);
    static bool blank(std::string_view text);

    bool choosing() const { return mode == "SELECT" || mode == "SELTAB"; }
    bool marking() const { return mode == "MARK" || mode == "MARKINV"; }

    // ---- Building the window, in this order; a list adds its own controls in between.

    // Opens the window and adds the list of the described columns ("?Q").
    std::vector<LayoutColumn> openWindow(const std::string& title, std::string_view columns);
    // "?SM" the counter, "?LOC" the locator, "?BCL", "?BCON", "?BEXP".
    void addLocatorControls();
    // "?SHEAD" the sort column's head and "?NUMCOL" its number, from 1 to the column count.
    void addSortControls(std::size_t columns);
    // "?OP" the operations, "?BI", "?BM", "?SFND" the search line, "?SORT" (a label or a check box),
    // "?BFIND", "?BNOFND", "?BOK"; the tips of the locator, the sort column, the operations and the
    // search line.
    void addSearchControls(const std::vector<std::string>& operations, bool sortCheck,
                           const std::string& operationTip);
    // "?CLOSE".
    void addCancel();
    // The controls only some modes show are hidden; "Все" and Ok wait.
    void hideOptionalControls();
    // Choosing: Ok reads "Выбрать" and the mark column is hidden; marking: the controls given show,
    // with "Invert" when the marks may be inverted.
    void showForMode(std::initializer_list<int> markingControls);
    // The list's font, when one is given.
    void applyFont(std::string_view font);
    // The form's handling of the window and the list's, with the keys the locator takes.
    void openForm();

    rt::Window& w() const { return *window_; }
    ListControl& list() const { return *list_; }
    UpdateForm& form() const { return *form_; }

    // ---- What a list gives.

    // The rows shown, and the current one's index (0-based) among them.
    virtual int shownRows() const = 0;
    virtual ListRow& shownRow(int index) = 0;
    virtual int& currentIndex() = 0;
    // What a row's mark is kept by.
    virtual std::string markKey(const ListRow& row) const = 0;
    virtual void top() = 0;
    virtual void bottom() = 0;
    virtual void stepUp() = 0;
    virtual void stepDown() = 0;
    virtual void pageUp() = 0;
    virtual void pageDown() = 0;
    // Goes to the row the locator names.
    virtual void locate() = 0;
    virtual void sortBy(int column, bool fromSpin) = 0;
    // Shows the page, the counter and the sort column.
    virtual void show() = 0;
    virtual void closeSource() = 0;
    // Whether typing on the list goes to the locator.
    virtual bool locatorOn() const { return sortColumn > 0; }
    // The form's share of every event.
    virtual void takeFormEvent(const rt::Event& ev);
    // What a press of a control no shared handler takes does.
    virtual void accepted(int /*control*/) {}
    // Before the form lets the window go.
    virtual void closing() {}

    // ---- The handlers, one an event the window answers.

    // The window opened: the first page.
    virtual void opened() = 0;
    // The window changed size: the page holds as many rows as the list shows.
    virtual void resized() = 0;
    // The user moved the list's current row.
    virtual void rowChosen();
    // The list scrolled: a row, a page, the top or the bottom.
    virtual void scroll(const rt::Event& ev);
    // Ok or "Выбрать", or a double click on a row when choosing.
    virtual void accept() = 0;
    // The operation chosen on the drop list (the own filter opens the formula editor).
    virtual void operationChosen() = 0;
    // "Найти" and "Все".
    virtual void find() = 0;
    virtual void showAll() = 0;

    void cancel();
    // A key typed on the list extends the locator, located half a second after the last key.
    void typedOnList(const rt::Event& ev);
    void locateTyped();
    // A double click: on the header sorts by that column; on a row chooses it or marks it.
    void doubleClicked();
    void markCurrent();
    void invertMarks();
    void resetMarks();
    void sortColumnTyped();
    void locatorTyped();
    // Each shown row's mark as the marks hold it.
    void refreshMarks();
    // Ok's ending: "0" is "Ok" and the window closes.
    void acceptAndClose();

    std::string mode, formatFlag, sqlFlag;
    MarkSet marks;
    std::string locator, ownExpression;
    int sortColumn = 0; // from 1; 0 none
    std::string result;
    SearchListControls ctl;

private:
    void take(const rt::Event& ev);
    void takeAccepted(int control);
    // Enter in the locator or the sort column's spin box takes what was typed there; elsewhere it
    // does what it does in every form.
    bool enterTaken(const rt::Event& ev);
    bool focusIn(int control) const;

    std::unique_ptr<rt::Window> window_;
    std::unique_ptr<UpdateForm> form_;
    std::unique_ptr<ListControl> list_;
};

} // namespace lib
