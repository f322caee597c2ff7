// How device parameters are measured: the kinds of measurement (SVIZ), a flat list of names, and
// the units of measurement (S7ED) in numbered groups (S7EDG), each unit with its place inside its
// group. Units are retired by a deletion mark, not removed. TRED shows groups and units as a tree;
// it is also the lookup of a unit (GLO:REQUEST 4: the chosen one in the S7ED buffer, by S7:COD).
// All is edited at the centre under the "DICT" right.
#include "dictionaries/coded_browse.h"
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/group_order.h"

#include "data/directory/thread_tables.h"
#include "data/tables/S7ED.h"
#include "data/tables/S7EDG.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dictionary/deletion_mark.h"
#include "library/registry/procedure_registry.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <string>

namespace dict {

using lib::FieldKind;

namespace {

// Group rows take this as their text colour in UnitsTree::fill; unit rows keep the default unless
// they are marked deleted.
constexpr int GroupColour = 15859712;
// Colours hold red in the low byte, so 255 is full red with no green or blue.
constexpr int Red = 255;
// The name joins two places in unitForm: the button in the field list and the test in the form's
// event hook. If the two differed, pressing the button would no longer unlock the code.
constexpr const char* ReplaceButton = "?Replace";

// A code as the tree shows it: blank for 0.
std::string code(data::FieldHandle f)
{
    const long n = bufferNumber(f);
    return n == 0 ? std::string() : std::to_string(n);
}

// Control numbers given out by the window as the controls are added, so they are known only after
// buildWindow has run; 0 stands for a control not yet made.
struct UnitControls {
    int tree = 0, find = 0, zoomIn = 0, zoomOut = 0, counter = 0, insert = 0, change = 0, erase = 0,
        showDeleted = 0, select = 0, up = 0, down = 0, close = 0;
};

UnitControls buildWindow(rt::Window& w)
{
    UnitControls c;
    // The five headings match, in order, the five cells UnitsTree writes for a row. A new column
    // needs a change here, in the size set by CallBack and in fill.
    c.tree = w.addTree({"Наименование", "Единица", "Unit", "Код единицы измерения", "Код взамен"}, "?Tree");
    // Rows refer to these icons by their place counted from 1: 1 a closed group, 2 an open group,
    // 3 the root, 4 a unit.
    w.setTreeIcons(c.tree, {"~fold.bmp", "~foldop.bmp", "~pick.ico", "~romb.bmp"});
    c.find = w.addButton("Найти", "?Find");
    c.zoomIn = w.addButton("", "?ZoomIn");
    w.setIcon(c.zoomIn, "ZOOMIN.BMP");
    c.zoomOut = w.addButton("", "?ZoomOut");
    w.setIcon(c.zoomOut, "ZOOMOUT.BMP");
    w.addLabel("Строк:", "?CounterLabel");
    c.counter = w.addLabel("", "?Counter");
    c.insert = w.addButton("Добавить", "?Insert");
    c.change = w.addButton("Изменить", "?Change");
    c.erase = w.addButton("Удалить", "?Delete");
    c.showDeleted = w.addCheck("Показать удаленные", "?ShowDeleted");
    c.select = w.addButton("Выбрать", "?Select");
    c.up = w.addButton("", "?Up");
    w.setIcon(c.up, "UP1.ICO");
    c.down = w.addButton("", "?Down");
    w.setIcon(c.down, "DO1.ICO");
    c.close = w.addButton("Закрыть", "?Close");
    return c;
}

// The two-level tree: groups at level 1, units at level 2, under a drawn root at level 0 that has
// no record. The base class walks the tables and asks CallBack how to draw a row, whether to show
// it and what to do on an edit; the answers are read from the thread's record buffers, so they
// concern the record the base has just read.
class UnitsTree final : public lib::TreeBrowse {
public:
    UnitsTree(rt::Window& w, const UnitControls& c, bool expanded)
        : lib::TreeBrowse(w, c.tree, false, true, true, expanded), showDeleted_(c.showDeleted)
    {
        // Levels are numbered in the order they are added, and CallBack, fill and update rely on
        // groups being 1 and units 2.
        AddLevel(data::threadTable(S7EDG::table.number), S7EDG::KPP.index, false, true);
        AddLevel(data::threadTable(S7ED::table.number), S7ED::KPP.index, false, true);
        // Ties the units to the group above them: under group 3 come the units whose own PPG is 3.
        // It follows the AddLevel of the units, the level it limits.
        AddRange(S7ED::PPG.index, S7EDG::PPG.index);
    }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        // Clears the row on each call, whatever the code, so no text of an earlier record stays in
        // a cell that is not filled this time.
        row.cells.assign(5, {});
        if (level == 0 && code == lib::treeCode::Root) {
            row.cells[0] = "Единицы измерения";
            row.icon = 3;
            return 1;
        }
        if (code == lib::treeCode::FillRow) {
            fill(level, row);
            return 0;
        }
        if (code == lib::treeCode::Filter && level == 2) {
            // An unmarked unit passes at once. A marked one passes when its mark equals the check
            // box's value: mark "1" shows with the box at "1" and is left out with the box at "0".
            const std::string mark = bufferText(S7ED::DEL);
            return mark.empty() || mark == window().value(showDeleted_) ? 1 : 0;
        }
        if (code == lib::treeCode::Update)
            return update(level, argument);
        // The answer for a code or level not dealt with above, for instance a Filter call for a
        // group, which is thus never tested for a mark here.
        return 2;
    }

private:
    void fill(int level, rt::TreeRow& row)
    {
        if (level == 1) {
            row.cells[0] = std::to_string(bufferNumber(S7EDG::PPG)) + "  " + bufferText(S7EDG::NAME);
            row.text = GroupColour;
            // The folder is drawn open once the group's units have been loaded and closed before
            // that.
            row.icon = fillingRow().loaded ? 2 : 1;
            return;
        }
        // Number and name share the first cell: PP 2 with the name "Метр" gives "2  Метр". The
        // last two cells stay blank while the unit has no code or no replacement code.
        row.cells = {std::to_string(bufferNumber(S7ED::PP)) + "  " + bufferText(S7ED::NAME),
                     bufferText(S7ED::ED), bufferText(S7ED::EED), code(S7ED::COD), code(S7ED::CODNEW)};
        if (!bufferText(S7ED::DEL).empty()) {
            row.text = Red;
            // The selected row has its own text colour, so without this line a marked unit would
            // stop being red while the cursor is on it.
            row.selectedText = Red;
        }
        row.icon = 4;
    }

    // Away from "CENTER" only a change (shown for viewing) reaches a form. A unit is not deleted
    // but marked.
    int update(int level, int action)
    {
        // The root has no record behind it, so an edit asked for there ends with 0 and opens no
        // form.
        if (level < 1 || level > 2)
            return 0;
        // Comes before both the marking and the form call, so away from the centre neither an
        // insert nor a delete gets as far as the table.
        if (!glo::atCentre() && action != lib::request::Change)
            return 0;
        if (level == 2 && action == lib::request::Delete) {
            const int marked = lib::MarkDeleted(levelTable(2), S7ED::DEL.index, "DICT");
            // While marked units are shown the unit keeps its row, now red.
            if (marked == 1 && window().value(showDeleted_) == "1") {
                // The row is redrawn from the changed record and 0 is returned in place of 1, as
                // the set of visible rows has not changed.
                RefreshCurrent();
                return 0;
            }
            return marked;
        }
        auto& g = glo::thread();
        g.REQUEST = action;
        // Reset before the call so that an answer left by an earlier form cannot be returned as
        // the answer of this one.
        g.RESPONSE = 0;
        lib::callProcedure(level == 1 ? "UPS7EDG" : "UPS7ED");
        return int(g.RESPONSE);
    }

    // Number of the "show deleted" check box; its value is read afresh at each use, so the filter
    // follows the box without a copy of its state.
    int showDeleted_;
};

// The window: the tree of unit groups and units, and one handler an event it answers.
class UnitsWindow {
public:
    explicit UnitsWindow(lib::UpdateForm& form);

    void run();

private:
    void take(const rt::Event& ev);
    // The form's first event: the level rule; marking and the order by hand only at "CENTER".
    void opened();
    void showDeleted();
    void find();
    void zoomIn();
    void zoomOut();
    // The tree read: its counter, and the caller's unit selected once.
    void treeRead();

    lib::UpdateForm& form_;
    // Members are built in the order declared, and the order matters here: the tables come before
    // the tree that takes them as levels, and the window before its controls, which the tree and
    // the handlers need.
    OpenTables tables_{"S7EDG", "S7ED"};
    const bool selectMode_;
    // Code of the unit to put the cursor on after the tree is first read; 0 means none.
    long preselect_;
    rt::Window w_{"Единицы измерения"};
    const UnitControls c_ = buildWindow(w_);
    UnitsTree tree_{w_, c_, selectMode_};
    const lib::EventTable<UnitsWindow> handlers_{{c_.showDeleted, &UnitsWindow::showDeleted},
                                                 {c_.find, &UnitsWindow::find},
                                                 {c_.zoomIn, &UnitsWindow::zoomIn},
                                                 {c_.zoomOut, &UnitsWindow::zoomOut}};
};

// In a lookup the caller's current code is taken from the S7ED buffer here, before the tree starts
// reading units into that same buffer.
UnitsWindow::UnitsWindow(lib::UpdateForm& form)
    : form_(form), selectMode_(form.RQ == lib::request::Select),
      preselect_(selectMode_ ? bufferNumber(S7ED::COD) : 0)
{
    w_.alert(rt::key::Enter, c_.tree);
    // Tells the tree which buttons insert, change and delete; their presses then come back through
    // CallBack as Update with the action.
    tree_.INS = c_.insert;
    tree_.CHA = c_.change;
    tree_.DEL = c_.erase;
}

void UnitsWindow::run()
{
    form_.Open(w_, c_.tree);
    lib::takeEvents(w_, *this, &UnitsWindow::take);
    tree_.Kill();
}

// The order of the handlers matters. The form sees the event first, and the event still goes on
// after opened. A button handled by memberButtonEvent or by the table ends the matter; what is
// left goes to the tree, whose true answer leads to a new counter.
void UnitsWindow::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev))
        opened();
    if (memberButtonEvent(tree_, form_, ev, {c_.tree, c_.select, c_.up, c_.down, c_.close}, S7ED::KPP,
                          S7ED::PP))
        return;
    if (handlers_.take(*this, ev))
        return;
    if (tree_.TakeEvent(ev))
        treeRead();
}

void UnitsWindow::opened()
{
    if (!selectMode_)
        w_.hide(c_.select);
    commonLevelRule(w_, c_.insert, c_.change, c_.erase);
    // The level rule has the three edit buttons; the marking box and the two ordering buttons are
    // not among its arguments, so they are hidden here.
    if (!glo::atCentre())
        for (int hidden : {c_.showDeleted, c_.up, c_.down})
            w_.hide(hidden);
}

void UnitsWindow::showDeleted()
{
    // The filter is asked while rows are being read, so a change of the box shows only after a new
    // read.
    tree_.Reload();
}

void UnitsWindow::find()
{
    // Searches level 2, the units, by short name, foreign short name and full name joined into one
    // text, so a fragment of any of them can be found.
    tree_.SearchDialog(c_.find, 2, "clip(S7:ED) & ' ' & clip(S7:EED) & ' ' & clip(S7:NAME)");
}

void UnitsWindow::zoomIn()
{
    lib::ZOOMLIST(w_, c_.tree, "+");
}

void UnitsWindow::zoomOut()
{
    lib::ZOOMLIST(w_, c_.tree, "-");
}

void UnitsWindow::treeRead()
{
    w_.setText(c_.counter, rt::numberText(std::int64_t(tree_.REC)));
    if (preselect_ != 0) {
        selectMember(tree_, S7ED::KCOD, S7ED::COD, preselect_);
        // Cleared after the first use; otherwise each later read, such as after the "show deleted"
        // box, would throw the cursor back to the caller's unit.
        preselect_ = 0;
    }
}

void unitsWindow()
{
    BrowseProtocol protocol;
    // The window is a temporary that ends with this statement, before protocol, whose form it
    // holds by reference.
    UnitsWindow(protocol.form()).run();
}

} // namespace

const lib::DictionaryDescription& measurementKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The other descriptions below are made the same way.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "SVIZ";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRSVIZ";
        d.formProcedure = "UPSVIZ";
        d.browseTitle = "Виды измерений";
        d.columns = {{"Вид измерения", "SVIZ:VIDIZ", "@s124"}, {"Комментарий", "SVIZ:COMM", "@s254"}};
        d.orders = {{"SVIZ:KVIDIZ", "SVIZ:VIDIZ"}};
        d.locator = true;
        d.form.title = "Виды измерений";
        d.form.fields = {{"Вид измерений:", "SVIZ:VIDIZ", "@s124"}, {"Комментарий:", "SVIZ:COMM", "@s254"}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& unitGroupForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S7EDG";
        d.rightsArea = "DICT";
        d.formProcedure = "UPS7EDG";
        d.form.title = "Группа единиц измерения";
        d.form.fields = {
            {.prompt = "Группа единиц измерения", .kind = FieldKind::Label},
            {.prompt = "Номер группы:", .field = "S71:PPG", .picture = "@n4", .kind = FieldKind::Spin},
            {"Группа:", "S71:NAME", "@s150"}};
        d.form.numbering = {{"S71:KPP", "S71:PPG"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& unitForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S7ED";
        d.rightsArea = "DICT";
        d.formProcedure = "UPS7ED";
        // The group table is needed beside the unit's own because setParent reads the group number
        // from its buffer.
        d.lookupTables = {"S7EDG"};
        d.form.title = "Единицы измерения";
        d.form.fields = {
            {.prompt = "Группа:", .field = "S7:PPG", .picture = "@n4", .kind = FieldKind::Spin},
            {.prompt = "П/П:", .field = "S7:PP", .picture = "@n4", .kind = FieldKind::Spin},
            {.prompt = "Код единицы измерения:", .field = "S7:COD", .picture = "@n6", .readOnly = true},
            {.prompt = "Код взамен:", .kind = FieldKind::Label},
            {.prompt = ".", .kind = FieldKind::Button, .name = ReplaceButton, .beside = true},
            {.field = "S7:CODNEW", .picture = "@n6b", .disabled = true, .beside = true},
            {"Наименование:", "S7:NAME", "@s150"},
            {"Ед. изм.:", "S7:ED", "@s25"},
            {"Unit:", "S7:EED", "@s25"},
            {.prompt = "Удален", .field = "S7:DEL", .kind = FieldKind::Check}};
        // Two numbers are kept for a unit: COD through a key of its own, and PP through KPP, the
        // key by which the tree lists units inside a group.
        d.form.numbering = {{"S7:KCOD", "S7:COD"}, {"S7:KPP", "S7:PP"}};
        // A new unit takes its group from the S7EDG buffer, so the caller must leave the right
        // group there before an insert.
        d.form.setParent = [](rt::Record& r) { r.setInteger(S7ED::PPG.index, bufferNumber(S7EDG::PPG)); };
        // "." opens the replacement code for editing.
        d.hooks.formEvent = [](lib::RecordForm& form, const rt::Event& ev) {
            rt::Window& w = form.window();
            // False leaves the event to the form's usual handling; just a press of the "." button
            // is taken here.
            if (ev.number != rt::event::Accepted || ev.control != w.controlNumber(ReplaceButton))
                return false;
            // The field starts disabled, so it has to be enabled before the cursor can be put in
            // it.
            w.enable(form.fieldControl("S7:CODNEW"));
            w.select(form.fieldControl("S7:CODNEW"));
            return true;
        };
        return d;
    }();
    return d;
}

void TRED()
{
    unitsWindow();
}

} // namespace dict
