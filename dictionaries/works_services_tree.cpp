// The classifier of works and services in health care (tables SMU0..SMU3): sections, types, classes
// and kinds in one tree window, TRSMU1. Its record forms UPSMU0..UPSMU3 are called by name; the
// classifier is also the lookup of a kind (GLO:REQUEST 4: the chosen kind in the SMU3 buffer).
#include "dictionaries/dictionary_procedures.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

namespace dict {

namespace {

// Both lists go by tree level less one: level 3, the classes, is at place 2, with table SMU2 and
// form UPSMU2. They must stay in step with each other and with the AddLevel calls in WorksTree.
constexpr std::array<const char*, 4> Tables = {"SMU0", "SMU1", "SMU2", "SMU3"};
constexpr std::array<const char*, 4> Forms = {"UPSMU0", "UPSMU1", "UPSMU2", "UPSMU3"};
// Background of a kind's row; with red in the low byte, 65280 is the middle byte full.
constexpr int Green = 65280;

// The window's controls, by the numbers the window has always had.
namespace control {
// Fixed numbers let the tree, the handler table and the window's methods name a control without
// storing what add returns; build must give each control its number from here.
constexpr int ZoomIn = 1, Close = 2, Tree = 3, Find = 4, Select = 5, Insert = 6, Change = 7, Delete = 8,
              ZoomOut = 9, CounterLabel = 10, Counter = 11;
}

// Takes a level from 1 to 4. The root, level 0, has no table and must be turned away before this
// call, as the array index is not checked.
rt::TableCopy& table(int level)
{
    return data::threadTable(data::tableNumber(Tables[std::size_t(level - 1)]));
}

// A field's or key's index in the level's table by its name without the prefix ("BUKVA").
int indexOf(int level, const char* name, bool isKey)
{
    const rt::TableDescription& d = table(level).description();
    // Level 2 with "TYP" gives "SMU1:TYP": the prefix follows from the level, so callers pass the
    // bare name.
    const std::string label = std::string(Tables[std::size_t(level - 1)]) + ":" + name;
    const int i = isKey ? d.keyIndex(label) : d.fieldIndex(label);
    // A name the table does not have stops the work here instead of passing a negative index on.
    // The tree's constructor looks up its keys and range fields this way, so a mistake there shows
    // as soon as the window is made.
    if (i < 0)
        throw std::logic_error("works and services: no field or key " + label);
    return i;
}

int field(int level, const char* name)
{
    return indexOf(level, name, false);
}

int key(int level, const char* name)
{
    return indexOf(level, name, true);
}

std::string fieldText(int level, const char* name)
{
    return std::string(rt::clip(table(level).record().text(field(level, name))));
}

// The four-level tree: section, type, class and kind, under a root without a record. The base
// class reads the records and calls back for the root's text, a row's cells and an edit; fill and
// update then pick table, field and form by level. There is no filter here, so the ranges alone
// decide which records stand under a parent.
class WorksTree final : public lib::TreeBrowse {
public:
    explicit WorksTree(rt::Window& w) : lib::TreeBrowse(w, control::Tree, false, true, true, false)
    {
        AddLevel(table(1), key(1, "KCHAR"), false, true);
        AddLevel(table(2), key(2, "KNUM"), false, true);
        // Each AddRange limits the level added just before it, so it has to stay under its own
        // AddLevel.
        AddRange(field(2, "BUKVA"), field(1, "BUKVA"));
        AddLevel(table(3), key(3, "KNUM"), false, true);
        // A class is tied by letter and type together. Type numbers start again in each section,
        // so with TYP alone the classes of type 1 in section A would also appear under type 1 in
        // section B.
        AddRange(field(3, "BUKVA"), field(2, "BUKVA"));
        AddRange(field(3, "TYP"), field(2, "TYP"));
        AddLevel(table(4), key(4, "KNUM"), false, true);
        AddRange(field(4, "BUKVA"), field(3, "BUKVA"));
        AddRange(field(4, "TYP"), field(3, "TYP"));
        // A kind needs all three parent fields for the same reason: its class number repeats from
        // type to type.
        AddRange(field(4, "CLA"), field(3, "CLA"));
    }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        // The row may come with fewer cells than the two used below; it is widened, never cut,
        // before they are written.
        if (row.cells.size() < 2)
            row.cells.resize(2);
        row.cells[1].clear();
        if (level == 0 && code == lib::treeCode::Root) {
            row.cells[0] = "Работы и услуги";
            return 1;
        }
        if (code == lib::treeCode::FillRow)
            return fill(level, row);
        if (code == lib::treeCode::Update)
            return update(level, argument);
        return 2;
    }

private:
    int fill(int level, rt::TreeRow& row)
    {
        // The field that numbers a record inside its parent, by level; the pictures below follow
        // the same order, with none for the section's letter.
        static constexpr std::array<const char*, 4> numbers = {"BUKVA", "TYP", "CLA", "VID"};
        static constexpr std::array<const char*, 4> pictures = {"", "@n02", "@n02", "@n04"};
        const std::string number = fieldText(level, numbers[std::size_t(level - 1)]);
        // Section "A" gives "A.  " before the name; type 1 with "@n02" gives "01  ", and kind 7
        // with "@n04" gives "0007  ".
        const std::string text =
            level == 1 ? number + ".  " : rt::formatValue(number, pictures[std::size_t(level - 1)]) + "  ";
        row.cells[0] = text + fieldText(level, "NAME");
        row.cells[1] = fieldText(level, "COMM");
        if (level == 4 && !rt::clip(DFLT).empty())
            row.background = Green;
        return 0;
    }

    // The level's form by name, with the action as the request; away from "CENTER" only a change
    // (which the form shows for viewing) counts.
    int update(int level, int action)
    {
        // Keeps the root out: for level 0 the form's place in the list would be -1.
        if (level < 1 || level > 4)
            return 0;
        auto& g = glo::thread();
        g.REQUEST = action;
        // Cleared first, so that a form that sets no answer does not return the one left by an
        // earlier call.
        g.RESPONSE = 0;
        lib::callProcedure(Forms[std::size_t(level - 1)]);
        if (!glo::atCentre() && action != glo::request::Change)
            return 0;
        return int(g.RESPONSE);
    }
};

// The window: the tree of works and services, and one handler an event it answers.
class WorksWindow {
public:
    explicit WorksWindow(lib::UpdateForm& form);

    void run();

private:
    // The controls, then the resizer over them: the tree is set up after both.
    bool build();
    void take(const rt::Event& ev);
    // The level rule, once the window has opened.
    void opened();
    void zoomIn();
    void zoomOut();
    void zoom(int size);
    // Enter or a double click on the tree chooses, while "Выбрать" shows.
    bool chooseTyped(const rt::Event& ev);
    void find();
    void choose();
    void closeWindow();

    lib::UpdateForm& form_;
    // True when the caller came to pick a kind; it decides whether the "Выбрать" button stays
    // visible, and through that whether Enter chooses.
    const bool selectMode_;
    // Opened ahead of the tree below, whose constructor already asks for these tables and their
    // keys.
    data::OpenTables tables_{std::vector<std::string>(Tables.begin(), Tables.end())};
    rt::Window w_{"РУ - Перечень работ и услуг в здравоохранении"};
    lib::WindowResizer resizer_;
    // Exists so that build runs at this point of the construction, after the window and resizer
    // and before the tree. Moving the member would change that order; the value itself carries
    // nothing.
    const bool built_ = build();
    WorksTree tree_{w_};
    const lib::EventTable<WorksWindow> handlers_{
        {control::ZoomIn, &WorksWindow::zoomIn},
        {control::ZoomOut, &WorksWindow::zoomOut, rt::event::Selected},
        {control::Find, &WorksWindow::find},
        {control::Select, &WorksWindow::choose},
        {control::Close, &WorksWindow::closeWindow}};
};

WorksWindow::WorksWindow(lib::UpdateForm& form) : form_(form), selectMode_(form.RQ == glo::request::Select)
{
    tree_.INS = control::Insert;
    tree_.CHA = control::Change;
    tree_.DEL = control::Delete;
}

bool WorksWindow::build()
{
    // Passes the fixed number along with the control, so the order of the calls below does not
    // decide the numbers.
    auto add = [this](rt::ControlKind kind, const char* name, const std::string& text, int number,
                      std::vector<std::string> headers = {}) {
        return w_.add({kind, name, text, {}, std::move(headers), number});
    };
    add(rt::ControlKind::Button, "?ZoomIn", "", control::ZoomIn);
    w_.setIcon(control::ZoomIn, "ZOOMIN.BMP");
    add(rt::ControlKind::Button, "?Close", "Закрыть", control::Close);
    add(rt::ControlKind::Tree, "?Tree", "", control::Tree, {"Комментарий", "Комментарий"});
    add(rt::ControlKind::Button, "?Find", "Найти", control::Find);
    w_.setIcon(control::Find, "FIND.GIF");
    add(rt::ControlKind::Button, "?Select", "Выбрать", control::Select);
    add(rt::ControlKind::Button, "?Insert", "Добавить", control::Insert);
    add(rt::ControlKind::Button, "?Change", "Изменить", control::Change);
    add(rt::ControlKind::Button, "?Delete", "Удалить", control::Delete);
    add(rt::ControlKind::Button, "?ZoomOut", "", control::ZoomOut);
    w_.setIcon(control::ZoomOut, "ZOOMOUT.BMP");
    add(rt::ControlKind::Label, "?CounterLabel", "Развернуто:", control::CounterLabel);
    add(rt::ControlKind::Label, "?Counter", "", control::Counter);
    // Makes Enter on the tree arrive as an AlertKey event, the one chooseTyped waits for.
    w_.alert(rt::key::Enter, control::Tree);
    // Comes last so that the resizer starts with the controls already in the window.
    resizer_.Init(w_, 0, true);
    return true;
}

void WorksWindow::run()
{
    form_.Open(w_, control::Tree);
    // A local guard: its destructor runs when run is left, by an exception too, while the window
    // still exists.
    lib::ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &WorksWindow::take);
    tree_.Kill();
    resizer_.Kill();
}

void WorksWindow::take(const rt::Event& ev)
{
    // The resizer gets every event and its answer is not used, so it never keeps one from the
    // steps below.
    resizer_.TakeEvent(ev.number);
    if (form_.TakeEvent(ev))
        opened();
    if (handlers_.take(*this, ev) || chooseTyped(ev))
        return;
    // What neither the handlers nor chooseTyped took goes to the tree; when it answers true, the
    // counter is written anew from REC.
    if (tree_.TakeEvent(ev))
        w_.setText(control::Counter, rt::numberText(std::int64_t(tree_.REC)));
}

void WorksWindow::opened()
{
    if (!selectMode_)
        w_.hide(control::Select);
    if (!glo::atCentre()) {
        w_.hide(control::Insert);
        w_.hide(control::Delete);
        // The button is renamed and not hidden, since away from the centre it still opens the form
        // for viewing.
        w_.setText(control::Change, "Просмотр");
    }
}

void WorksWindow::zoomIn()
{
    // Grows from the current size while zoomOut goes straight back to 8: from 8 two presses give
    // 10 and 12, and one press of the other button gives 8 again.
    zoom(w_.font(control::Tree).size + 2);
}

void WorksWindow::zoomOut()
{
    zoom(8);
}

void WorksWindow::zoom(int size)
{
    rt::Font f;
    f.size = size;
    w_.setFont(control::Tree, f);
    // Gives the focus back to the tree, so the keyboard works on its rows after a zoom button was
    // pressed.
    w_.select(control::Tree);
}

// Does not choose by itself but posts a press of "Выбрать", so typing and pressing both end in
// choose. The hidden button doubles as the sign that the window was not opened for a lookup.
bool WorksWindow::chooseTyped(const rt::Event& ev)
{
    if (ev.control != control::Tree || ev.number != rt::event::AlertKey || w_.hidden(control::Select) ||
        (ev.keyCode != rt::key::Enter && ev.keyCode != rt::key::MouseLeft2))
        return false;
    w_.post(rt::event::Accepted, control::Select);
    return true;
}

void WorksWindow::find()
{
    // Searches level 4 by name, so sections, types and classes are not matched themselves.
    tree_.SearchDialog(control::Find, 4, "clip(SMU3:NAME)");
}

void WorksWindow::choose()
{
    // The choice counts from 1 and the rows from 0; 0, for no row, or a number past the end is
    // ignored.
    const int row = w_.choice(control::Tree);
    // The sign of a row's level tells whether it is folded, so -4 counts as 4. On a section, type
    // or class nothing happens and the window stays open.
    if (row >= 1 && row <= int(tree_.rows().size()) &&
        std::abs(tree_.rows()[std::size_t(row - 1)].level) == 4) {
        // Loads the chosen kind into the SMU3 buffer, where the caller looks for it, before the
        // answer is set and the window closed.
        tree_.FetchSelected();
        form_.RS = 1;
        w_.close();
    }
}

void WorksWindow::closeWindow()
{
    w_.close();
}

} // namespace

void TRSMU1()
{
    lib::WindowProtocol protocol;
    // The window ends with this statement, before protocol, whose form it uses to the last.
    WorksWindow(protocol.form()).run();
}

} // namespace dict
