// The technical characteristics by which medical devices are described: groups (BGX) of
// characteristics (BX), each characteristic with its place inside its group, and the attachments of
// characteristics to a kind of device (BB4X). TRBGX shows them as a tree of groups and as one list;
// it is also the lookup of a characteristic (GLO:REQUEST 4: the chosen one in the BX buffer). All is
// edited at the centre under the "DICT" right.
#include "dictionaries/coded_browse.h"
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/group_order.h"

#include "data/directory/thread_tables.h"
#include "data/tables/BB4.h"
#include "data/tables/BB4X.h"
#include "data/tables/BGX.h"
#include "data/tables/BX.h"
#include "library/browse/tree_browse.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <string>

namespace dict {

using lib::FieldKind;

namespace {

constexpr int GroupColour = 15859712;
// This name and CharacteristicButton tie a form description to its event hook: the description
// gives the button the name, and the hook finds the control by it. Both sides must use the same
// constant.
constexpr const char* GroupButton = "?Group";
constexpr const char* CharacteristicButton = "?Characteristic";

// The tables are reached through the calling thread's copies, so a buffer filled before callWith
// is what the called procedure reads, and what it leaves there is what the caller reads
// afterwards.
rt::TableCopy& tableOf(data::TableHandle t)
{
    return data::threadTable(t.number);
}

rt::Record& buffer(data::TableHandle t)
{
    return tableOf(t).record();
}

// Calls a procedure by name with a request, as a caller on the same thread does; its response.
long callWith(const char* procedure, long request)
{
    auto& g = glo::thread();
    g.REQUEST = request;
    // Cleared first, so that a response left over from an earlier call cannot be taken for this
    // one's.
    g.RESPONSE = 0;
    lib::callProcedure(procedure);
    return g.RESPONSE;
}

// The group of a characteristic form's record, chosen from BRBGX: another group gives the record
// the next place there. What the user typed stays; only the group and the place change.
bool chooseGroup(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number != rt::event::Accepted || ev.control != w.controlNumber(GroupButton))
        return false;
    // What has been typed goes into the record now, because both the copy made below and the
    // redisplay at the end work from the record, not from the controls.
    form.takeFields();
    rt::TableCopy& bx = form.table();
    const long current = bufferNumber(BX::SYSGR);
    buffer(BGX::table).setInteger(BGX::SYSGR.index, current);
    // Choosing the same group again changes nothing, so the record keeps its place instead of
    // moving to the group's end.
    if (callWith("BRBGX", lib::request::Select) == 1 && bufferNumber(BGX::SYSGR) != current) {
        const long chosen = bufferNumber(BGX::SYSGR);
        const rt::Record typed = bx.record();
        // The position is taken before nextInParent, which restores the buffer but moves the
        // table's read position away from this record.
        const std::string at = bx.position(-1);
        // The place after the last one in the chosen group: with places 1 to 4 taken it is 5, in
        // an empty group it is 1.
        const long place = nextInParent(bx, BX::KGRID, BX::SYSGR, BX::PP, chosen);
        // The form writes back the record it read: read it again, then put the user's values back.
        bx.watch();
        // The read overwrites the buffer with the stored values, so the typed copy has to come
        // back after it, and the new group and place after that copy, which still holds the old
        // ones.
        bx.getAt(at);
        bx.record() = typed;
        bx.record().setInteger(BX::SYSGR.index, chosen);
        bx.record().setInteger(BX::PP.index, place);
    }
    // Reached also when the choice was cancelled or the group stayed the same; the record already
    // holds the typed values, so the redisplay keeps them.
    form.showRecord();
    w.select(w.controlNumber(GroupButton));
    return true;
}

// The characteristic of an attachment, chosen from TRBGX.
bool chooseCharacteristic(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number != rt::event::Accepted || ev.control != w.controlNumber(CharacteristicButton))
        return false;
    rt::Record& r = form.record();
    // TRBGX in select mode takes its starting characteristic from this buffer field, so the tree
    // opens on the one now attached; 0 selects none.
    buffer(BX::table).setInteger(BX::SYSID.index, r.integer(BB4X::SYSID.index));
    // Any other response leaves the attachment as it was, whatever the BX buffer holds after
    // browsing. The form's fields are all read-only, so there is no typing to take into the record
    // first.
    if (callWith("TRBGX", lib::request::Select) == 1)
        r.setInteger(BB4X::SYSID.index, bufferNumber(BX::SYSID));
    form.showRecord();
    return true;
}

// ---- TRBGX ------------------------------------------------------------------------------------

struct TreeControls {
    // Control numbers, 0 until buildWindow fills them. The first group belongs to the tree's tab,
    // apart from the sheet itself; the second to the list's tab; the last stands outside both.
    int sheet = 0, treeTab = 0, counter = 0, tree = 0, insert = 0, change = 0, erase = 0, up = 0, down = 0,
        find = 0, select = 0;
    int listTab = 0, listCounter = 0, list = 0, locator = 0, listFind = 0, listSelect = 0, listInsert = 0,
        listChange = 0, listDelete = 0;
    int zoomIn = 0, zoomOut = 0, close = 0;
};

TreeControls buildWindow(rt::Window& w)
{
    TreeControls c;
    c.sheet = w.addSheet("?Sheet");
    c.treeTab = w.addTab(c.sheet, "Дерево", "?TreeTab");
    // Controls added from here on go to this tab, until the next call of into; the order of the
    // lines therefore decides where a control appears.
    w.into(c.treeTab);
    w.addLabel("Строк:", "?CounterLabel");
    c.counter = w.addLabel("", "?Counter");
    c.tree = w.addTree({"", "Performance"}, "?Tree");
    // CallBack's row.icon counts into this list from 1: a group not yet loaded, a loaded group,
    // the root, a characteristic. Reordering the icons means changing the numbers there.
    w.setTreeIcons(c.tree, {"~fold.bmp", "~foldop.bmp", "~pick.ico", "~romb.bmp"});
    c.insert = w.addButton("Добавить", "?Insert");
    c.change = w.addButton("Изменить", "?Change");
    c.erase = w.addButton("Удалить", "?Delete");
    c.up = w.addButton("", "?Up");
    w.setIcon(c.up, "UP1.ICO");
    c.down = w.addButton("", "?Down");
    w.setIcon(c.down, "DO1.ICO");
    c.find = w.addButton("Найти", "?Find");
    c.select = w.addButton("Выбрать", "?Select");
    c.listTab = w.addTab(c.sheet, "Список", "?ListTab");
    w.into(c.listTab);
    c.listCounter = w.addLabel("", "?ListCounter");
    c.list = w.addList({"Характеристика", "Группа"}, "?List");
    c.locator = w.addLabel("", "?Locator");
    c.listFind = w.addButton("Найти", "?ListFind");
    c.listSelect = w.addButton("Выбрать", "?ListSelect");
    c.listInsert = w.addButton("Добавить", "?ListInsert");
    c.listChange = w.addButton("Изменить", "?ListChange");
    c.listDelete = w.addButton("Удалить", "?ListDelete");
    // Back to the window itself, so that the zoom and close buttons stay visible whichever tab is
    // shown.
    w.into(0);
    c.zoomIn = w.addButton("", "?ZoomIn");
    w.setIcon(c.zoomIn, "ZOOMIN.BMP");
    c.zoomOut = w.addButton("", "?ZoomOut");
    w.setIcon(c.zoomOut, "ZOOMOUT.BMP");
    c.close = w.addButton("Закрыть", "?Close");
    return c;
}

// The tree of two levels, groups over their characteristics. The base class reads the tables and
// calls CallBack for the root's text, for each row's text and for an edit; memberButtonEvent and
// selectMember rely on the characteristics being level 2.
class CharacteristicsTree final : public lib::TreeBrowse {
public:
    CharacteristicsTree(rt::Window& w, int tree, bool expanded)
        : lib::TreeBrowse(w, tree, false, true, true, expanded)
    {
        // The order of the AddLevel calls gives the level numbers used in CallBack and update: 1
        // for groups by name, 2 for characteristics by the key of group and place.
        AddLevel(tableOf(BGX::table), BGX::KNAME.index, false, true);
        AddLevel(tableOf(BX::table), BX::KGRID.index, false, true);
        // Ties the second level to the first: a group's rows are the characteristics whose
        // BX:SYSGR equals its BGX:SYSGR.
        AddRange(BX::SYSGR.index, BGX::SYSGR.index);
    }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        // Two cells, one for each column given to addTree.
        row.cells.resize(2);
        if (level == 0 && code == lib::treeCode::Root) {
            row.cells = {"Группа / Характеристика", ""};
            row.icon = 3;
            return 1;
        }
        if (code == lib::treeCode::FillRow) {
            if (level == 1) {
                row.cells = {bufferText(BGX::NAME), bufferText(BGX::ENAME)};
                row.text = GroupColour;
                row.icon = fillingRow().loaded ? 2 : 1;
            } else {
                // The place stands before the name: place 3 and the name "Weight" show as "3
                // Weight". The number makes the order kept by hand visible.
                row.cells = {std::to_string(bufferNumber(BX::PP)) + "  " + bufferText(BX::NAME),
                             bufferText(BX::ENAME)};
                row.icon = 4;
            }
            return 0;
        }
        if (code == lib::treeCode::Update)
            return update(level, argument);
        return 2;
    }

private:
    // The level's form by name; away from "CENTER" only a change (shown for viewing) counts.
    static int update(int level, int action)
    {
        // The root has no form, so an edit on it ends here with 0.
        if (level < 1 || level > 2)
            return 0;
        // The form is called before the test of the centre, so every request for a group or a
        // characteristic reaches it; only the use of its response depends on the place.
        const long response = callWith(level == 1 ? "UPBGX" : "UPBX", action);
        if (!glo::atCentre() && action != lib::request::Change)
            return 0;
        return int(response);
    }
};

// The list tab: every characteristic by name with its group's name.
lib::BrowseDescription listDescription(const TreeControls& c, bool selectMode)
{
    lib::BrowseDescription d;
    d.list = c.list;
    // The second column has no field of BX, hence -1; its text comes from the BGX buffer, which
    // the lookup below must have filled for the same row.
    d.columns = {{BX::NAME.index, "@s200"}, {-1, "@s100", -1, [] { return bufferText(BGX::NAME); }}};
    d.orders = {{BX::KNAME.index, BX::NAME.index}};
    d.insertButton = c.listInsert;
    d.changeButton = c.listChange;
    d.deleteButton = c.listDelete;
    // Outside select mode no select button is handed over, so the list has no control to choose
    // with.
    d.selectButton = selectMode ? c.listSelect : 0;
    d.counterControl = c.listCounter;
    d.locatorControl = c.locator;
    d.lookup = [] {
        rt::TableCopy& bgx = tableOf(BGX::table);
        const long group = bufferNumber(BX::SYSGR);
        bgx.record().clear();
        bgx.record().setInteger(BGX::SYSGR.index, group);
        // When the group is not found the buffer is emptied again, so the column shows blank and
        // not the number's leftovers or another row's group.
        if (bgx.get(BGX::KSYS.index) != 0)
            bgx.record().clear();
    };
    d.form = [] { lib::callProcedure("UPBX"); };
    return d;
}

// The window: the tree of groups and characteristics beside the list of all characteristics, and
// one handler an event it answers.
class CharacteristicsWindow {
public:
    explicit CharacteristicsWindow(lib::UpdateForm& form);

    void run();

private:
    void take(const rt::Event& ev);
    // The form's first event: the level rule, and the order kept by hand only at "CENTER".
    void opened();
    // A list on a tab that was not shown has not measured its page yet.
    void tabChosen();
    void findInTree();
    void findInList();
    void zoomIn() { zoom("+"); }
    void zoomOut() { zoom("-"); }
    void zoom(const std::string& operation);
    // The tree read: its counter, and the caller's characteristic selected once.
    void treeRead();

    // Members are initialised in the order declared, and the later ones depend on the earlier:
    // selectMode_ serves preselect_, w_ serves c_, and c_ gives tree_ and list_ their control
    // numbers. Keep this order when adding a member.
    lib::UpdateForm& form_;
    OpenTables tables_{"BGX", "BX"};
    const bool selectMode_;
    // The characteristic the caller had in the BX buffer, or 0 for none. It is copied before tree_
    // and list_ are built, because both work on that same buffer.
    long preselect_;
    rt::Window w_{"Характеристики оборудования"};
    const TreeControls c_ = buildWindow(w_);
    // Select mode passes true for expanded: selectMember looks only through the rows the tree
    // holds, so the caller's characteristic must already be among them.
    CharacteristicsTree tree_{w_, c_.tree, selectMode_};
    lib::ViewBrowse list_{w_, tableOf(BX::table), listDescription(c_, selectMode_)};
    const lib::EventTable<CharacteristicsWindow> handlers_{{c_.find, &CharacteristicsWindow::findInTree},
                                                           {c_.listFind, &CharacteristicsWindow::findInList},
                                                           {c_.zoomIn, &CharacteristicsWindow::zoomIn},
                                                           {c_.zoomOut, &CharacteristicsWindow::zoomOut}};
};

CharacteristicsWindow::CharacteristicsWindow(lib::UpdateForm& form)
    : form_(form), selectMode_(form.RQ == lib::request::Select),
      preselect_(selectMode_ ? bufferNumber(BX::SYSID) : 0)
{
    // In select mode memberButtonEvent turns this key into a press of the select button; otherwise
    // it passes on like any other event.
    w_.alert(rt::key::Enter, c_.tree);
    // Only the three edit buttons are given to the tree; select, up, down and close are answered
    // by memberButtonEvent.
    tree_.INS = c_.insert;
    tree_.CHA = c_.change;
    tree_.DEL = c_.erase;
}

void CharacteristicsWindow::run()
{
    form_.Open(w_, c_.tree);
    lib::takeEvents(w_, *this, &CharacteristicsWindow::take);
    // A choice in the tree sets RS inside memberButtonEvent, but one made in the list is known
    // only from list_ once the events have ended, so it is carried over here.
    if (list_.REQUEST == 1)
        form_.RS = 1;
    tree_.Kill();
}

// Each event passes the form first, then the sheet, the tree's member buttons and the handler
// table. The last two end the work when they answer it; whatever remains goes to both the tree and
// the list, whichever tab is shown.
void CharacteristicsWindow::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev))
        opened();
    if (ev.number == rt::event::NewSelection && ev.control == c_.sheet)
        tabChosen();
    if (memberButtonEvent(tree_, form_, ev, {c_.tree, c_.select, c_.up, c_.down, c_.close}, BX::KGRID,
                          BX::PP))
        return;
    if (ev.number == rt::event::Accepted && handlers_.take(*this, ev))
        return;
    if (tree_.TakeEvent(ev))
        treeRead();
    list_.TakeEvent(ev);
}

void CharacteristicsWindow::opened()
{
    commonLevelRule(w_, c_.insert, c_.change, c_.erase);
    // moveMember does not test the place itself, so hiding the two buttons is what keeps the order
    // unchanged away from the centre.
    if (!glo::atCentre()) {
        w_.hide(c_.up);
        w_.hide(c_.down);
    }
}

void CharacteristicsWindow::tabChosen()
{
    w_.post(rt::event::AfterResize);
}

void CharacteristicsWindow::findInTree()
{
    // Level 2 is searched, the characteristics by name; group names are not part of this search.
    tree_.SearchDialog(c_.find, 2, "BX:NAME");
}

void CharacteristicsWindow::findInList()
{
    // Both names are joined into one text, so a search in the list can also match the group's
    // name.
    lib::findInList(list_, c_.listFind, c_.list, "clip(BX:NAME)&' '&clip(BGX:NAME)");
}

void CharacteristicsWindow::zoom(const std::string& operation)
{
    // Tree and list are zoomed together, though one tab is shown at a time, so they keep the same
    // step.
    lib::ZOOMLIST(w_, c_.tree, operation);
    lib::ZOOMLIST(w_, c_.list, operation);
    list_.Refresh();
}

void CharacteristicsWindow::treeRead()
{
    w_.setText(c_.counter, rt::numberText(std::int64_t(tree_.REC)));
    // Zeroed after the first read, so that later reads, such as those after an edit, leave the
    // user's own selection alone.
    if (preselect_ != 0) {
        selectMember(tree_, BX::KSYS, BX::SYSID, preselect_);
        preselect_ = 0;
    }
}

void characteristicsWindow()
{
    // The window keeps a reference to the protocol's form, so the protocol must be created first
    // and outlive it; the window object is gone at the end of the next statement.
    BrowseProtocol protocol;
    CharacteristicsWindow(protocol.form()).run();
}

} // namespace

const lib::DictionaryDescription& characteristicGroups()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BGX";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRBGX";
        d.formProcedure = "UPBGX";
        d.browseTitle = "Характеристик оборудования";
        d.columns = {{"Группа", "BGX:NAME", "@s100"}};
        d.orders = {{"BGX:KNAME", "BGX:NAME"}};
        d.levelRule = lib::BrowseLevelRule::HideEdits;
        d.levelTestInCallback = false;
        d.closeAnswersCancelled = false;
        d.form.title = "Группа характеристик оборудования";
        d.form.fields = {{.prompt = "Группа характеристик оборудования", .kind = FieldKind::Label},
                         {"Группа:", "BGX:NAME", "@s100"},
                         {"Group:", "BGX:ENAME", "@s100"}};
        d.form.numbering = {{"BGX:KSYS", "BGX:SYSGR"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& characteristicForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BX";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBX";
        d.lookupTables = {"BGX"};
        d.form.title = "Характеристика оборудования";
        d.form.fields = {
            {.prompt = "Группа:", .kind = FieldKind::Label},
            {.prompt = "...", .kind = FieldKind::Button, .name = GroupButton, .beside = true},
            {.field = "BGX:NAME", .picture = "@s100", .readOnly = true, .beside = true},
            {.prompt = "П/П:", .field = "BX:PP", .picture = "@n4", .kind = FieldKind::Spin, .readOnly = true},
            {"Характеристика:", "BX:NAME", "@s200"},
            {"Performance:", "BX:ENAME", "@s200"}};
        // The place is numbered by the key of group and place, so it counts inside one group;
        // BX:SYSID is numbered by a key of its own, over all groups.
        d.form.numbering = {{"BX:KGRID", "BX:PP"}, {"BX:KSYS", "BX:SYSID"}};
        // A new characteristic joins the group that the BGX buffer holds at that moment, so the
        // caller must have the right group there.
        d.form.setParent = [](rt::Record& r) { r.setInteger(BX::SYSGR.index, bufferNumber(BGX::SYSGR)); };
        // BGX:NAME on the form comes through this lookup, which is why chooseGroup has to change
        // only the group's number and the place.
        d.form.lookups = {{"BGX", "BGX:KSYS", {{"BGX:SYSGR", "BX:SYSGR"}}}};
        d.hooks.formEvent = chooseGroup;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& kindCharacteristicForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB4X";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB4X";
        d.lookupTables = {"BB4", "BX"};
        d.form.title = "Характеристика вида изделия";
        d.form.fields = {
            {.prompt = "П/П:",
             .field = "B4X:PP",
             .picture = "@n4",
             .kind = FieldKind::Spin,
             .readOnly = true},
            {.prompt = "...", .kind = FieldKind::Button, .name = CharacteristicButton},
            {.prompt = "Характеристика:", .field = "BX:NAME", .picture = "@s200", .readOnly = true},
            {.prompt = "Performance:", .field = "BX:ENAME", .picture = "@s200", .readOnly = true}};
        d.form.numbering = {{"B4X:KXPP", "B4X:PP"}};
        // Both halves of an attachment come from other tables' buffers: the kind of device from
        // BB4 and the characteristic from BX. The caller sets them before an insert.
        d.form.setParent = [](rt::Record& r) {
            r.setInteger(BB4X::V.index, bufferNumber(BB4::V));
            r.setInteger(BB4X::SYSID.index, bufferNumber(BX::SYSID));
        };
        d.form.lookups = {{"BX", "BX:KSYS", {{"BX:SYSID", "B4X:SYSID"}}}};
        d.hooks.formEvent = chooseCharacteristic;
        // Without a characteristic the form stays open on its button.
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            // 0 lets the form go on; a control's number names where it stays.
            if (form.record().integer(BB4X::SYSID.index) != 0)
                return 0;
            return form.window().controlNumber(CharacteristicButton);
        };
        return d;
    }();
    return d;
}

void TRBGX()
{
    characteristicsWindow();
}

} // namespace dict
