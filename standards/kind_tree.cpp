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

void classificationWindow()
{
    WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    data::OpenTables tables{"BB4", "ABB4", "BB4G", "BB4P"};

    rt::Window w("Дерево видов");
    const TreeControls c = buildWindow(w);
    w.alert(rt::key::Enter, c.nodeList);
    GroupTree groups(w, c.tree, colour::grey(202));
    groups.INS = c.insert;
    groups.CHA = c.change;
    groups.DEL = c.erase;

    Node node;
    const auto shownDeleted = [&w, &c] { return w.value(c.deleted) == "1"; };

    // The node's kinds, through the BB4 buffer in the order of BB4:KGR.
    lib::BrowseDescription nd;
    nd.list = c.nodeList;
    nd.columns = kindColumns(BB4::NAME, BB4::GR, BB4::PGR, BB4::COMM, BB4::V);
    lib::BrowseOrder byGroup(BB4::KGR.index);
    byGroup.range = {{BB4::GR.index, [&node] { return std::to_string(node.group); }},
                     {BB4::PGR.index, [&node] { return std::to_string(node.subgroup); }}};
    nd.orders = {byGroup};
    nd.counterControl = c.nodeCounter;
    nd.pageRows = PageRows;
    nd.noUpdate = 1;
    nd.popupUpdates = false;
    nd.filter = [&node, shownDeleted] {
        return node.level != 1 && (!markedDeleted(BB4::DEL) || shownDeleted());
    };
    nd.colours = {{[] { return markedDeleted(BB4::DEL); }, colour::Red, -1, colour::Red, -1}};
    lib::ViewBrowse nodeKinds(w, threadTable(BB4::table), nd);

    // All kinds, through ABB4 in the order of AB4:KNAME.
    lib::BrowseDescription ad;
    ad.list = c.list;
    ad.columns = kindColumns(ABB4::NAME, ABB4::GR, ABB4::PGR, ABB4::COMM, ABB4::V);
    ad.columns.push_back({ABB4::DEL.index, "@s1"});
    ad.orders = {{ABB4::KNAME.index, ABB4::NAME.index}};
    ad.insertButton = c.listInsert;
    ad.changeButton = c.listChange;
    ad.counterControl = c.counter2;
    ad.pageRows = PageRows;
    ad.locatorControl = c.locator;
    ad.filter = [shownDeleted] { return !markedDeleted(ABB4::DEL) || shownDeleted(); };
    ad.colours = {{[] { return markedDeleted(ABB4::DEL); }, colour::Red, -1, colour::Red, -1}};
    ad.form = callKindForm;
    lib::ViewBrowse allKinds(w, threadTable(ABB4::table), ad);

    // The node follows the tree's selected row: its text line and its kinds from the start.
    const auto nodeChanged = [&] {
        node.level = std::max(0, groups.selectedLevel());
        node.group = node.level == 0 ? 0 : bufferNumber(BB4P::GR);
        node.subgroup = node.level == 2 ? bufferNumber(BB4P::PGR) : 0;
        if (node.level == 1)
            node.group = 0;
        std::string text;
        if (node.level == 0)
            text = "Группа=0 Подгруппа=0";
        else if (node.level == 2)
            text = "Группа=" + std::to_string(node.group) + " Подгруппа=" + std::to_string(node.subgroup);
        w.setText(c.node, text);
        nodeKinds.ResetToStart();
    };

    form.Open(w, c.tree);
    rt::Event ev;
    while (w.next(ev)) {
        // The link is offered only at exactly "CENTER".
        if (form.TakeEvent(ev) && !glo::atCentre())
            w.hide(c.link);
        if (ev.control == c.nodeList && ev.number == rt::event::AlertKey &&
            (ev.keyCode == rt::key::Enter || ev.keyCode == rt::key::MouseLeft2)) {
            // All kinds positioned on the node's kind.
            if (nodeKinds.FetchSelected() && readByNumber(ABB4::KVID, ABB4::V, bufferNumber(BB4::V)))
                allKinds.ResetToCurrent();
            continue;
        }
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == c.find) {
                groups.search(c.find);
                continue;
            }
            if (ev.control == c.listFind) {
                std::string expression;
                if (lib::SearchExpressionDialog(allKinds.SFND, &expression, "AB4:NAME") == "1")
                    allKinds.SetSearch(expression, allKinds.SFND, c.listFind);
                else
                    w.select(c.list);
                continue;
            }
            if (ev.control == c.deleted) {
                nodeKinds.ResetToStart();
                allKinds.ResetToStart();
                continue;
            }
            if (ev.control == c.link) {
                if (glo::atCentre() && groups.selectedLevel() == 2 && groups.FetchSelected() &&
                    linkKind(allKinds, bufferNumber(BB4P::GR), bufferNumber(BB4P::PGR))) {
                    groups.RefreshCurrent();
                    nodeKinds.ResetToStart();
                    allKinds.ResetToCurrent();
                }
                continue;
            }
            if (ev.control == c.close) {
                w.close();
                continue;
            }
        }
        if (groups.TakeEvent(ev)) {
            w.setText(c.counter, std::to_string(groups.REC));
            nodeChanged();
        }
        nodeKinds.TakeEvent(ev);
        if (allKinds.TakeEvent(ev) && bufferNumber(ABB4::PGR) != 0 &&
            groups.selectSubgroup(bufferNumber(ABB4::GR), bufferNumber(ABB4::PGR)))
            nodeChanged();
    }
    groups.Kill();
}

} // namespace

void TRBB4N()
{
    classificationWindow();
}

} // namespace standards
