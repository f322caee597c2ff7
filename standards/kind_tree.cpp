// The working window of the kinds' classification (TRBB4N, "Дерево видов МИ"): the group tree, the
// kinds of the selected node (the root: the kinds of no subgroup; a group: none; a subgroup: its
// kinds) and the list of all kinds, whose kinds are added and changed through UPBB4 and linked to the
// subgroup selected in the tree. Kinds and links are written only at exactly "CENTER".
#include "standards/standards_procedures.h"

#include "standards/kind_windows.h"

#include "data/directory/open_tables.h"

#include "data/tables/ABB4.h"
#include "data/tables/BB4.h"
#include "data/tables/BB4P.h"
#include "library/browse/view_browse.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "library/windows/event_table.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace standards {

namespace {

struct TreeControls {
    int tree = 0, counter = 0, insert = 0, change = 0, erase = 0, find = 0, node = 0;
    int nodeList = 0, nodeCounter = 0;
    int list = 0, locator = 0, counter2 = 0, listFind = 0, listInsert = 0, listChange = 0;
    int deleted = 0, link = 0, close = 0;
};

// The lists' pages: the window stacks three lists and a tree, each of them short.
constexpr int PageRows = 15;

const std::vector<std::string> kindHeaders = {"Наименование вида", "Группа", "Подгруппа", "Комментарий",
                                              "Системный код вида"};

TreeControls buildWindow(rt::Window& w)
{
    TreeControls c;
    c.tree = addGroupTree(w);
    w.addLabel("Развернуто:", "?CounterLabel");
    c.counter = w.addLabel("", "?Counter");
    c.insert = w.addButton("Добавить", "?Insert");
    c.change = w.addButton("Изменить", "?Change");
    c.erase = w.addButton("Удалить", "?Delete");
    c.find = w.addButton("Найти", "?Find");
    c.node = w.addLabel("", "?Node");
    c.nodeList = w.addList(kindHeaders, "?NodeList");
    w.addLabel("Всего:", "?NodeCounterLabel");
    c.nodeCounter = w.addLabel("", "?NodeCounter");
    std::vector<std::string> all = kindHeaders;
    all.push_back("Удален");
    c.list = w.addList(all, "?List");
    c.locator = w.addLabel("", "?Locator");
    w.addLabel("Выбрано:", "?ListCounterLabel");
    c.counter2 = w.addLabel("", "?ListCounter");
    c.listFind = w.addButton("Найти", "?ListFind");
    c.listInsert = w.addButton("Добавить", "?ListInsert");
    c.listChange = w.addButton("Изменить", "?ListChange");
    c.deleted = w.addCheck("Удаленные", "?Deleted");
    c.link = w.addButton("Связать с подгруппой", "?Link");
    c.close = w.addButton("Закрыть", "?Close");
    return c;
}

// The node the tree has selected: the kinds it lists are those of (group, subgroup).
struct Node {
    int level = 0; // 0 root, 1 group, 2 subgroup
    long group = 0, subgroup = 0;
};

std::vector<lib::BrowseColumn> kindColumns(data::FieldHandle name, data::FieldHandle group,
                                           data::FieldHandle subgroup, data::FieldHandle comment,
                                           data::FieldHandle code)
{
    return {{name.index, "@s255"},
            {group.index, "@n4"},
            {subgroup.index, "@n4"},
            {comment.index, "@s255"},
            {code.index, "@n6"}};
}

// The kind of the list of all kinds (ABB4) in the BB4 buffer, read there by its code (cleared when
// there is none, as for an insert), then the kind form with the request. Only at exactly "CENTER".
void callKindForm()
{
    auto& g = glo::thread();
    const long action = g.REQUEST;
    g.RESPONSE = 0;
    if (!glo::atCentre() || (action != lib::request::Insert && action != lib::request::Change))
        return;
    rt::Record& kind = buffer(BB4::table);
    const rt::Record& row = buffer(ABB4::table);
    kind.clear();
    for (int f = 0; f <= ABB4::DESC.index; ++f)
        kind.setText(f, row.text(f));
    readByNumber(BB4::KVID, BB4::V, long(row.integer(ABB4::V.index)));
    callWith("UPBB4", action);
}

// The highlighted kind of all kinds into the subgroup, written at once (rolled back silently on an
// error). True when written.
bool linkKind(lib::ViewBrowse& all, long group, long subgroup)
{
    if (!all.FetchSelected())
        return false;
    rt::TableCopy& t = all.table();
    rt::DataTransaction tx(t.session(), {&t}, 2);
    if (tx.error() != 0)
        return false;
    t.record().setInteger(ABB4::GR.index, group);
    t.record().setInteger(ABB4::PGR.index, subgroup);
    if (t.put() != 0)
        return false;
    return tx.commit() == 0;
}

// The window: the group tree, the node's kinds and all kinds, and one handler an event it answers.
class Classification {
public:
    explicit Classification(lib::UpdateForm& form);

    void run();

private:
    bool shownDeleted() const { return w_.value(c_.deleted) == "1"; }
    lib::BrowseDescription nodeDescription();
    lib::BrowseDescription allDescription();
    void take(const rt::Event& ev);
    // The form's first event: the link is offered only at exactly "CENTER".
    void opened();
    // Enter or a double click on the node's kinds: all kinds positioned on the node's kind.
    void showInAllKinds();
    void findGroup();
    void findKind();
    void showDeleted();
    void linkToSubgroup();
    void closeWindow();
    // The node follows the tree's selected row: its text line and its kinds from the start.
    void nodeChanged();

    lib::UpdateForm& form_;
    data::OpenTables tables_{"BB4", "ABB4", "BB4G", "BB4P"};
    rt::Window w_{"Дерево видов"};
    const TreeControls c_ = buildWindow(w_);
    GroupTree groups_{w_, c_.tree, colour::grey(202)};
    Node node_;
    lib::ViewBrowse nodeKinds_{w_, threadTable(BB4::table), nodeDescription()};
    lib::ViewBrowse allKinds_{w_, threadTable(ABB4::table), allDescription()};
    const lib::EventTable<Classification> handlers_{{c_.find, &Classification::findGroup},
                                                    {c_.listFind, &Classification::findKind},
                                                    {c_.deleted, &Classification::showDeleted},
                                                    {c_.link, &Classification::linkToSubgroup},
                                                    {c_.close, &Classification::closeWindow}};
};

Classification::Classification(lib::UpdateForm& form) : form_(form)
{
    w_.alert(rt::key::Enter, c_.nodeList);
    groups_.INS = c_.insert;
    groups_.CHA = c_.change;
    groups_.DEL = c_.erase;
}

// The node's kinds, through the BB4 buffer in the order of BB4:KGR.
lib::BrowseDescription Classification::nodeDescription()
{
    lib::BrowseDescription nd;
    nd.list = c_.nodeList;
    nd.columns = kindColumns(BB4::NAME, BB4::GR, BB4::PGR, BB4::COMM, BB4::V);
    lib::BrowseOrder byGroup(BB4::KGR.index);
    byGroup.range = {{BB4::GR.index, [this] { return std::to_string(node_.group); }},
                     {BB4::PGR.index, [this] { return std::to_string(node_.subgroup); }}};
    nd.orders = {byGroup};
    nd.counterControl = c_.nodeCounter;
    nd.pageRows = PageRows;
    nd.noUpdate = 1;
    nd.popupUpdates = false;
    nd.filter = [this] { return node_.level != 1 && (!markedDeleted(BB4::DEL) || shownDeleted()); };
    nd.colours = {{[] { return markedDeleted(BB4::DEL); }, colour::Red, -1, colour::Red, -1}};
    return nd;
}

// All kinds, through ABB4 in the order of AB4:KNAME.
lib::BrowseDescription Classification::allDescription()
{
    lib::BrowseDescription ad;
    ad.list = c_.list;
    ad.columns = kindColumns(ABB4::NAME, ABB4::GR, ABB4::PGR, ABB4::COMM, ABB4::V);
    ad.columns.push_back({ABB4::DEL.index, "@s1"});
    ad.orders = {{ABB4::KNAME.index, ABB4::NAME.index}};
    ad.insertButton = c_.listInsert;
    ad.changeButton = c_.listChange;
    ad.counterControl = c_.counter2;
    ad.pageRows = PageRows;
    ad.locatorControl = c_.locator;
    ad.filter = [this] { return !markedDeleted(ABB4::DEL) || shownDeleted(); };
    ad.colours = {{[] { return markedDeleted(ABB4::DEL); }, colour::Red, -1, colour::Red, -1}};
    ad.form = callKindForm;
    return ad;
}

void Classification::run()
{
    form_.Open(w_, c_.tree);
    lib::takeEvents(w_, *this, &Classification::take);
    groups_.Kill();
}

void Classification::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev) && !glo::atCentre())
        opened();
    if (ev.control == c_.nodeList && ev.number == rt::event::AlertKey &&
        (ev.keyCode == rt::key::Enter || ev.keyCode == rt::key::MouseLeft2)) {
        showInAllKinds();
        return;
    }
    if (handlers_.take(*this, ev))
        return;
    if (groups_.TakeEvent(ev)) {
        w_.setText(c_.counter, std::to_string(groups_.REC));
        nodeChanged();
    }
    nodeKinds_.TakeEvent(ev);
    if (allKinds_.TakeEvent(ev) && bufferNumber(ABB4::PGR) != 0 &&
        groups_.selectSubgroup(bufferNumber(ABB4::GR), bufferNumber(ABB4::PGR)))
        nodeChanged();
}

void Classification::opened()
{
    w_.hide(c_.link);
}

void Classification::showInAllKinds()
{
    if (nodeKinds_.FetchSelected() && readByNumber(ABB4::KVID, ABB4::V, bufferNumber(BB4::V)))
        allKinds_.ResetToCurrent();
}

void Classification::findGroup()
{
    groups_.search(c_.find);
}

void Classification::findKind()
{
    lib::findInList(allKinds_, c_.listFind, c_.list, "AB4:NAME");
}

void Classification::showDeleted()
{
    nodeKinds_.ResetToStart();
    allKinds_.ResetToStart();
}

void Classification::linkToSubgroup()
{
    if (glo::atCentre() && groups_.selectedLevel() == 2 && groups_.FetchSelected() &&
        linkKind(allKinds_, bufferNumber(BB4P::GR), bufferNumber(BB4P::PGR))) {
        groups_.RefreshCurrent();
        nodeKinds_.ResetToStart();
        allKinds_.ResetToCurrent();
    }
}

void Classification::closeWindow()
{
    w_.close();
}

void Classification::nodeChanged()
{
    node_.level = std::max(0, groups_.selectedLevel());
    node_.group = node_.level == 0 ? 0 : bufferNumber(BB4P::GR);
    node_.subgroup = node_.level == 2 ? bufferNumber(BB4P::PGR) : 0;
    if (node_.level == 1)
        node_.group = 0;
    std::string text;
    if (node_.level == 0)
        text = "Группа=0 Подгруппа=0";
    else if (node_.level == 2)
        text = "Группа=" + std::to_string(node_.group) + " Подгруппа=" + std::to_string(node_.subgroup);
    w_.setText(c_.node, text);
    nodeKinds_.ResetToStart();
}

void classificationWindow()
{
    WindowProtocol protocol;
    Classification(protocol.form()).run();
}

} // namespace

void TRBB4N()
{
    classificationWindow();
}

} // namespace standards
