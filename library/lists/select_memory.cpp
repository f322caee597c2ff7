#include "library/lists/select_memory.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/forms/control_handlers.h"
#include "library/forms/update_form.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <memory>

namespace lib {
namespace selection_window {
namespace {

constexpr const char* Caption = "Выбор и последовательность";
constexpr int ChosenFieldCount = 20; // the chosen rows' queue: M1 .. M20

enum Control {
    SourceList = 1,
    ChosenLabel,
    Sorting,
    ChosenList,
    Add,
    AddAll,
    Remove,
    RemoveAll,
    Up,
    Down,
    SourceCounter,
    ChosenCounter,
    Ok,
    Cancel,
    LeftColumn, // the frames that stand the two lists side by side
    RightColumn
};

// A chosen row as its queue holds it: the first twenty texts, named as the memory table names its
// fields, so that copying by names pairs each with the memory table's field of the same number.
class ChosenFields : public CopyRecord {
public:
    explicit ChosenFields(MemoryRow& row) : row_(row) {}
    int fieldCount() const override { return ChosenFieldCount; }
    std::string name(int field) const override { return std::to_string(field + 1); }
    std::string text(int field) const override { return row_.text[field]; }
    void setText(int field, std::string_view text) override { row_.text[field] = text; }

private:
    MemoryRow& row_;
};

// One of the two lists: its rows, its sort field and the sign of its order ("+" ascending, "-"
// descending, blank, ascending, before the first header click).
struct Side {
    MemoryTable& rows;
    int list;
    bool chosen;
    int sortField = 0; // from 0: the queue's first field
    std::string sign;

    MemoryOrder order() const { return {{sortField, sign == "-"}}; }
    std::unique_ptr<CopyRecord> fields(MemoryRow& row) const
    {
        return chosen ? std::make_unique<ChosenFields>(row) : copyRecordOf(row);
    }
};

// Row index of from moved into to at its place in to's order; its new index there.
std::size_t move(Side& from, std::size_t index, Side& to)
{
    MemoryRow moved;
    MemoryRow source = from.rows.row(index);
    CopyByNames(*to.fields(moved), *from.fields(source), ":=:", {});
    const std::size_t at = to.rows.insertInOrder(moved, to.order());
    from.rows.erase(index);
    return at;
}

// The memory table named, or the thread's _MEMORY_ (number 0) when the name names none.
int sourceTableNumber(std::string_view tableParam)
{
    const std::string tableName(rt::clip(ParamValue(tableParam)));
    const int number = tableName.empty() ? -1 : memoryTableNumber(tableName);
    return number < 0 ? 0 : number;
}

// The window: the memory table's rows on the left, the chosen rows on the right, the buttons that
// move rows between them and order the chosen ones; one handler an event it answers.
class SelectionWindow {
public:
    SelectionWindow(int number, std::string_view header, std::string_view font, std::string_view initial);
    // Opens the window hidden: it shows once it holds its rows.
    void build(std::string_view title);
    // Loops over the window's events until it closes; gives the number of rows chosen ('' when
    // cancelled: the memory table is emptied then).
    std::string run();

private:
    void addControls();
    // The lists' layouts, the initial rows and the rows, as the window opens.
    void startResizer();
    void applyLayouts();
    void takeInitialRows();
    // A chosen row is no longer offered: the source row with the same sort field goes.
    void withdrawChosen();
    // The side's rows, the row select (from 1) chosen.
    void show(Side& s, int select);
    // The counters and which buttons can be used.
    void refresh();
    void moveSelected(Side& from, Side& to);
    void moveAll(Side& from, Side& to);
    // The selected chosen row a place up (-1) or down (1).
    void moveChosen(int step);
    void sortBy(Side& s, int column);

    void take(const rt::Event& ev);
    void takeAccepted(int control);

    // ---- The handlers, one an event the window answers.

    void opened();
    // A double click on a list's header sorts that list by the column.
    void doubleClicked(int list);
    void addSelected() { moveSelected(source_, chosen_); }
    void addAll() { moveAll(source_, chosen_); }
    void removeSelected() { moveSelected(chosen_, source_); }
    void removeAll() { moveAll(chosen_, source_); }
    void moveUp() { moveChosen(-1); }
    void moveDown() { moveChosen(1); }
    // Ok: the memory table holds exactly the chosen rows, in the chosen order.
    void confirm();
    void cancel();

    rt::Window& w() const { return *window_; }

    int number_;
    MemoryTable chosenRows_;
    Side source_{memoryTable(number_), SourceList, false, 0, ""};
    Side chosen_{chosenRows_, ChosenList, true, 0, ""};
    std::string header_, font_, initial_;
    std::unique_ptr<rt::Window> window_;
    UpdateForm form_;
    std::unique_ptr<ListControl> sourceControl_;
    std::unique_ptr<ListControl> chosenControl_;
    ProportionalResizer resizer_;
    bool resizing_ = false;
    bool confirmed_ = false;
};

SelectionWindow::SelectionWindow(int number, std::string_view header, std::string_view font,
                                 std::string_view initial)
    : number_(number), header_(header), font_(font), initial_(initial)
{
}

void SelectionWindow::build(std::string_view titleParam)
{
    const std::string title(rt::clip(ParamValue(titleParam)));
    window_ = std::make_unique<rt::Window>(title.empty() ? std::string(Caption) : title);
    addControls();
    // Without a header layout each list shows its first field.
    for (int list : {SourceList, ChosenList})
        for (int column = 2; column <= ChosenFieldCount; ++column)
            w().setColumnHidden(list, column, true);
    w().openHidden();
    form_.Init();
    form_.Open(w(), SourceList);
    sourceControl_ = std::make_unique<ListControl>(w(), SourceList, false);
    chosenControl_ = std::make_unique<ListControl>(w(), ChosenList, false);
}

void SelectionWindow::addControls()
{
    const std::vector<std::string> headers(ChosenFieldCount);
    w().add({rt::ControlKind::Group, "", "", {}, {}, LeftColumn});
    w().into(LeftColumn);
    w().add({rt::ControlKind::List, "", "", {}, headers, SourceList});
    w().into(0);
    w().sameLine();
    w().add({rt::ControlKind::Group, "", "", {}, {}, RightColumn});
    w().into(RightColumn);
    w().add({rt::ControlKind::Label, "", "Выбрано:", {}, {}, ChosenLabel});
    w().add({rt::ControlKind::Check, "", "Стртировка\nРазрешить / Запретить", {}, {}, Sorting});
    w().add({rt::ControlKind::List, "", "", {}, headers, ChosenList});
    w().into(0);
    const char* const buttons[] = {"Добавить", "Добавить все", "Убрать", "Убрать все", "Вверх", "Вниз"};
    for (int c = Add; c <= Down; ++c)
        w().add({rt::ControlKind::Button, "", buttons[c - Add], {}, {}, c});
    w().add({rt::ControlKind::Label, "", "", {}, {}, SourceCounter});
    w().sameLine();
    w().add({rt::ControlKind::Label, "", "", {}, {}, ChosenCounter});
    w().add({rt::ControlKind::Button, "", "Ok", {}, {}, Ok});
    w().add({rt::ControlKind::Button, "", "Отменить", {}, {}, Cancel});
}

void SelectionWindow::opened()
{
    startResizer();
    applyLayouts();
    takeInitialRows();
    withdrawChosen();
    show(source_, 1);
    show(chosen_, 1);
    w().showWindow();
    source_.rows.size() > 0 ? w().select(SourceList, 1) : w().select(SourceList);
}

void SelectionWindow::startResizer()
{
    // The source list takes the growth in height, the chosen list in width and height; the buttons
    // that order and confirm move down, the cancel button right and down.
    resizer_.Init(w(), true, true, true, false);
    resizer_.AddControl(SourceList, 0, 0, 0, 1);
    resizer_.AddControl(ChosenList, 0, 0, 1, 1);
    for (int c = Add; c <= RemoveAll; ++c)
        resizer_.AddControl(c, 0, 0, 0, 0);
    for (int c = Up; c <= Ok; ++c)
        resizer_.AddControl(c, 0, 1, 0, 0);
    resizer_.AddControl(Cancel, 1, 1, 0, 0);
    resizing_ = true;
}

void SelectionWindow::applyLayouts()
{
    w().alert(rt::key::MouseLeft2, SourceList);
    w().alert(rt::key::MouseLeft2, ChosenList);
    w().setIcon(0, "");
    w().setMaximizeBox(false);
    for (int list : {SourceList, ChosenList}) {
        ApplyListLayout(w(), list, header_, "HEAD1");
        ApplyListLayout(w(), list, font_, "FONT");
    }
}

void SelectionWindow::takeInitialRows()
{
    if (rt::clip(ParamValue(initial_)).empty())
        return;
    MemoryRow chosenBuffer;
    EqSQ({chosen_.rows, chosenBuffer}, "SQ", initial_, "", {});
    // The chosen queue has twenty fields: what the text had beyond them is not kept.
    for (std::size_t r = 0; r < chosen_.rows.size(); ++r) {
        MemoryRow kept;
        CopyByNames(*chosen_.fields(kept), *chosen_.fields(chosen_.rows.row(r)), ":=:", {});
        chosen_.rows.row(r) = kept;
    }
}

void SelectionWindow::withdrawChosen()
{
    MemoryRow ownBuffer;
    MemoryRow* buffer = threadMemoryBuffer(number_);
    MemoryRow& sourceBuffer = buffer ? *buffer : ownBuffer;
    for (std::size_t r = 0; r < chosen_.rows.size(); ++r) {
        sourceBuffer.clear();
        CopyByNames(*source_.fields(sourceBuffer), *chosen_.fields(chosen_.rows.row(r)), ":=:", {});
        for (std::size_t i = 0; i < source_.rows.size(); ++i) {
            if (compareRows(source_.rows.row(i), sourceBuffer, source_.order()) == 0) {
                source_.rows.erase(i);
                break;
            }
        }
    }
}

void SelectionWindow::show(Side& s, int select)
{
    std::vector<std::vector<std::string>> shown;
    for (std::size_t r = 0; r < s.rows.size(); ++r) {
        std::vector<std::string> cells;
        for (int f = 0; f < ChosenFieldCount; ++f)
            cells.emplace_back(rt::clip(s.rows.row(r).text[f]));
        shown.push_back(std::move(cells));
    }
    w().setRows(s.list, shown);
    if (!shown.empty())
        w().setChoice(s.list, std::clamp(select, 1, int(shown.size())));
}

void SelectionWindow::refresh()
{
    for (const Side* s : {&source_, &chosen_})
        w().setText(s->chosen ? ChosenCounter : SourceCounter,
                    std::to_string(w().choice(s->list)) + " из " + std::to_string(s->rows.size()));
    for (int c : {Add, AddAll})
        source_.rows.size() > 0 ? w().enable(c) : w().disable(c);
    for (int c : {Remove, RemoveAll, Ok})
        chosen_.rows.size() > 0 ? w().enable(c) : w().disable(c);
    for (int c : {Up, Down})
        chosen_.rows.size() > 1 ? w().enable(c) : w().disable(c);
}

void SelectionWindow::moveSelected(Side& from, Side& to)
{
    const int r = w().choice(from.list);
    if (r < 1 || r > int(from.rows.size()))
        return;
    const std::size_t at = move(from, std::size_t(r - 1), to);
    show(from, r);
    show(to, int(at) + 1);
}

void SelectionWindow::moveAll(Side& from, Side& to)
{
    std::size_t at = 0;
    while (from.rows.size() > 0)
        at = move(from, 0, to);
    show(from, 1);
    show(to, int(at) + 1);
}

void SelectionWindow::moveChosen(int step)
{
    const int r = w().choice(ChosenList);
    const int to = r + step;
    if (r < 1 || to < 1 || to > int(chosen_.rows.size()))
        return;
    const MemoryRow row = chosen_.rows.row(std::size_t(r - 1));
    chosen_.rows.erase(std::size_t(r - 1));
    chosen_.rows.insertAt(std::size_t(to - 1), row);
    show(chosen_, to);
}

void SelectionWindow::sortBy(Side& s, int column)
{
    if (column < 1 || column > ChosenFieldCount)
        return;
    s.sign = w().value(Sorting) == "1" && s.sign == "+" ? "-" : "+";
    s.sortField = column - 1;
    // The selected row stays selected wherever the order puts it.
    const int r = w().choice(s.list);
    const MemoryRow* kept = r >= 1 && r <= int(s.rows.size()) ? &s.rows.row(std::size_t(r - 1)) : nullptr;
    s.rows.sort(s.order());
    int select = 1;
    for (std::size_t i = 0; i < s.rows.size(); ++i)
        if (&s.rows.row(i) == kept)
            select = int(i) + 1;
    show(s, select);
}

std::string SelectionWindow::run()
{
    rt::Event ev;
    while (w().next(ev))
        take(ev);
    resizer_.Kill();
    form_.Kill();
    if (!confirmed_) {
        source_.rows.clear();
        return {};
    }
    return std::to_string(source_.rows.size());
}

void SelectionWindow::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev) && !resizing_)
        opened();
    if (resizing_)
        resizer_.TakeEvent(ev.number);
    if (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2 &&
        (ev.control == SourceList || ev.control == ChosenList))
        doubleClicked(ev.control);
    else if (ev.number == rt::event::Accepted)
        takeAccepted(ev.control);
    if (!w().closing())
        refresh();
}

void SelectionWindow::takeAccepted(int control)
{
    const ControlHandler<SelectionWindow> presses[] = {
        {Add, &SelectionWindow::addSelected},
        {AddAll, &SelectionWindow::addAll},
        {Remove, &SelectionWindow::removeSelected},
        {RemoveAll, &SelectionWindow::removeAll},
        {Up, &SelectionWindow::moveUp},
        {Down, &SelectionWindow::moveDown},
        {Ok, &SelectionWindow::confirm},
        {Cancel, &SelectionWindow::cancel},
    };
    callControlHandler(*this, control, presses);
}

void SelectionWindow::doubleClicked(int list)
{
    ListControl& control = list == SourceList ? *sourceControl_ : *chosenControl_;
    if (control.zone() != mouseZone::Header)
        return;
    control.resetZone();
    sortBy(list == SourceList ? source_ : chosen_, control.column());
}

void SelectionWindow::confirm()
{
    if (chosen_.rows.size() == 0)
        return;
    keepNamed("0", "Ok");
    source_.rows.clear();
    for (std::size_t r = 0; r < chosen_.rows.size(); ++r) {
        MemoryRow row;
        CopyByNames(*source_.fields(row), *chosen_.fields(chosen_.rows.row(r)), ":=:", {});
        source_.rows.append(row);
    }
    confirmed_ = true;
    w().close();
}

void SelectionWindow::cancel()
{
    w().close();
}

} // namespace
} // namespace selection_window

std::string SelMEM(std::string_view titleParam, std::string_view header, std::string_view font,
                   std::string_view tableParam, std::string_view initial)
{
    using namespace selection_window;
    if (RuntimeOnly(2))
        return ERR();
    RecToTS(nullptr, "");
    SelectionWindow window(sourceTableNumber(tableParam), header, font, initial);
    window.build(titleParam);
    return window.run();
}

} // namespace lib
