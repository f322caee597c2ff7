// The pickers of a device kind: the flat lists BRBB4 (BB4) and BRABB4 (its alias ABB4, so that a
// form holding a kind in BB4 can pick another) and the tree TRBB4S of kinds under their groups and
// subgroups. None of them writes. With GLO:REQUEST 4 "Выбрать" answers 1 with the chosen kind in the
// table's buffer; "Закрыть" answers 2, and the caller's buffer is left as it was.
#include "standards/standards_procedures.h"

#include "standards/kind_windows.h"

#include "data/directory/open_tables.h"

#include "data/application_tables.h"
#include "data/tables/ABB4.h"
#include "data/tables/BB4.h"
#include "data/tables/BB4G.h"
#include "data/tables/BB4P.h"
#include "library/browse/view_browse.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <cstdlib>

namespace standards {

namespace {

// A flat list of kinds: its table's fields and what the list offers.
struct KindList {
    const char* title;
    data::TableHandle table;
    std::vector<std::string> headers;
    std::vector<lib::BrowseColumn> columns;
    data::KeyHandle order;  // by name
    data::FieldHandle name; // the locator's field
    data::FieldHandle mark; // the deleted mark
    bool showDeletedBox; // "Показать удаленные": marked kinds only while ticked; else never
    const char* findExpression; // the search dialog's fields
};

void kindList(const KindList& k)
{
    WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    data::OpenTables tables{data::tableOf(k.table).label};
    rt::TableCopy& t = threadTable(k.table);
    const rt::Record callers = t.record();
    const bool selectMode = protocol.selectMode();

    rt::Window w(k.title);
    const int list = w.addList(k.headers, "?List");
    const int locator = w.addLabel("", "?Locator");
    const int counter = w.addLabel("", "?Counter");
    const int deleted = k.showDeletedBox ? w.addCheck("Показать удаленные", "?DL") : 0;
    const int find = w.addButton("Найти", "?Find");
    const int select = w.addButton("Выбрать", "?Select");
    const int close = w.addButton("Закрыть", "?Close");
    w.hide(select);

    lib::BrowseDescription d;
    d.list = list;
    d.columns = k.columns;
    d.orders = {{k.order.index, k.name.index}};
    d.selectButton = selectMode ? select : 0;
    d.counterControl = counter;
    d.locatorControl = locator;
    d.noUpdate = 1;
    d.popupUpdates = false;
    const data::FieldHandle mark = k.mark;
    d.filter = [&w, deleted, mark] { return !markedDeleted(mark) || (deleted && w.value(deleted) == "1"); };
    d.colours = {{[mark] { return markedDeleted(mark); }, colour::Red, -1, colour::Red, -1}};
    lib::ViewBrowse browse(w, t, d);

    form.Open(w, list);
    rt::Event ev;
    while (w.next(ev)) {
        form.TakeEvent(ev);
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close) {
                form.RS = 2;
                w.close();
                continue;
            }
            if (ev.control == deleted) {
                browse.RefreshAll();
                w.select(list);
                continue;
            }
            if (ev.control == find) {
                std::string expression;
                if (lib::SearchExpressionDialog(browse.SFND, &expression, k.findExpression) == "1")
                    browse.SetSearch(expression, browse.SFND, find);
                else
                    w.select(list);
                continue;
            }
            // A marked kind that the list never offers is not chosen either.
            if (ev.control == select && !k.showDeletedBox && browse.FetchSelected() && markedDeleted(mark))
                continue;
        }
        browse.TakeEvent(ev);
    }
    if (browse.REQUEST == 1)
        form.RS = 1;
    else
        t.record() = callers;
}

// ---- TRBB4S.

class KindsTree final : public lib::TreeBrowse {
public:
    KindsTree(rt::Window& w, int tree, bool expanded) : lib::TreeBrowse(w, tree, false, true, true, expanded)
    {
        AddLevel(threadTable(BB4G::table), BB4G::KGR.index, false, false);
        AddLevel(threadTable(BB4P::table), BB4P::KGR.index, false, false);
        AddRange(BB4P::GR.index, BB4G::GR.index);
        AddLevel(threadTable(BB4::table), BB4::KGR.index, false, false);
        AddRange(BB4::GR.index, BB4P::GR.index);
        AddRange(BB4::PGR.index, BB4P::PGR.index);
    }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        if (level == 0 && code == lib::treeCode::Root) {
            row.cells = {"Виды", ""};
            return 1;
        }
        if (code == lib::treeCode::Filter)
            return level == 3 && markedDeleted(BB4::DEL) ? 0 : 1;
        if (code != lib::treeCode::FillRow)
            return 2;
        if (level == 1) {
            row.cells = {std::to_string(bufferNumber(BB4G::GR)) + "  " + bufferText(BB4G::NAME), ""};
            row.background = colour::grey(219);
        } else if (level == 2) {
            row.cells = {std::to_string(bufferNumber(BB4P::PGR)) + "  " + bufferText(BB4P::NAME), ""};
            row.background = colour::grey(236);
        } else {
            // The kind's code in the hidden column.
            row.cells = {bufferText(BB4::NAME), std::to_string(bufferNumber(BB4::V))};
            if (!DFLT.empty()) {
                row.text = row.selectedText = colour::Black;
                row.background = colour::LightGreen;
                row.selectedBackground = colour::Yellow;
            }
        }
        return 0;
    }

    // Selects the row of the kind whose hidden code is that one; none when the tree shows no such kind.
    void selectKind(long code)
    {
        const std::string wanted = std::to_string(code);
        for (std::size_t i = 0; i < rows().size(); ++i)
            if (std::abs(rows()[i].level) == 3 && window().cell(list(), int(i) + 1, 2) == wanted) {
                window().select(list(), int(i) + 1);
                FetchSelected();
                return;
            }
    }
};

void kindsTree()
{
    WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    data::OpenTables tables{"BB4", "BB4G", "BB4P"};
    const bool selectMode = protocol.selectMode();
    const rt::Record callers = buffer(BB4::table);
    long preselect = selectMode ? long(callers.integer(BB4::V.index)) : 0;

    rt::Window w("Виды МИ");
    const int tree = w.addTree({"Виды", "Системный код вида"}, "?Tree");
    w.setColumnHidden(tree, 2, true);
    const int counterLabel = w.addLabel("Развернуто:", "?CounterLabel");
    const int counter = w.addLabel("", "?Counter");
    const int find = w.addButton("Найти", "?Find");
    const int select = w.addButton("Выбрать", "?Select");
    const int close = w.addButton("Закрыть", "?Close");
    (void)counterLabel;
    w.alert(rt::key::Enter, tree);
    KindsTree kinds(w, tree, selectMode);
    bool chosen = false;

    form.Open(w, tree);
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev) && !selectMode)
            w.hide(select);
        if (treePickEvent(kinds, form, ev, select, close, 3, selectMode)) {
            chosen = form.RS == 1;
            continue;
        }
        if (ev.number == rt::event::Accepted && ev.control == find) {
            kinds.SearchDialog(find, 3, "BB4:NAME");
            continue;
        }
        if (kinds.TakeEvent(ev)) {
            w.setText(counter, std::to_string(kinds.REC));
            if (preselect != 0) {
                kinds.selectKind(preselect);
                preselect = 0;
            }
        }
    }
    kinds.Kill();
    if (!chosen)
        buffer(BB4::table) = callers;
}

} // namespace

void BRBB4()
{
    kindList({"Виды МИ",
              BB4::table,
              {"Наименование вида", "Системный код вида"},
              {{BB4::NAME.index, "@s255"}, {BB4::V.index, "@n6"}},
              BB4::KNAME,
              BB4::NAME,
              BB4::DEL,
              true,
              "BB4:NAME"});
}

void BRABB4()
{
    kindList({"Выбор вида ",
              ABB4::table,
              {"Наименование вида", "Системный код вида", "Код замены", "Удален"},
              {{ABB4::NAME.index, "@s255"},
               {ABB4::V.index, "@n6"},
               {ABB4::CODZAM.index, "@n6"},
               {ABB4::DEL.index, "@s1"}},
              ABB4::KNAME,
              ABB4::NAME,
              ABB4::DEL,
              false,
              "clip(AB4:NAME)"});
}

void TRBB4S()
{
    kindsTree();
}

} // namespace standards
