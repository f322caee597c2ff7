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
#include "library/windows/event_table.h"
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

// The control, hidden until the window shows it.
int hidden(rt::Window& w, int control)
{
    w.hide(control);
    return control;
}

// A flat list of kinds as a window, and one handler an event it answers.
class KindListWindow {
public:
    KindListWindow(const KindList& k, WindowProtocol& protocol);

    void run();

private:
    lib::BrowseDescription listDescription() const;
    void take(const rt::Event& ev);
    void closeWindow();
    void showDeleted();
    void find();
    // A marked kind that the list never offers is not chosen either.
    bool choiceRefused(const rt::Event& ev);

    const KindList& k_;
    lib::UpdateForm& form_;
    const bool selectMode_;
    data::OpenTables tables_{data::tableOf(k_.table).label};
    rt::TableCopy& t_ = threadTable(k_.table);
    const rt::Record callers_ = t_.record();
    rt::Window w_{k_.title};
    const int list_ = w_.addList(k_.headers, "?List");
    const int locator_ = w_.addLabel("", "?Locator");
    const int counter_ = w_.addLabel("", "?Counter");
    const int deleted_ = k_.showDeletedBox ? w_.addCheck("Показать удаленные", "?DL") : 0;
    const int find_ = w_.addButton("Найти", "?Find");
    const int select_ = hidden(w_, w_.addButton("Выбрать", "?Select"));
    const int close_ = w_.addButton("Закрыть", "?Close");
    lib::ViewBrowse browse_;
    const lib::EventTable<KindListWindow> handlers_{{close_, &KindListWindow::closeWindow},
                                                    {deleted_, &KindListWindow::showDeleted},
                                                    {find_, &KindListWindow::find}};
};

KindListWindow::KindListWindow(const KindList& k, WindowProtocol& protocol)
    : k_(k), form_(protocol.form()), selectMode_(protocol.selectMode()), browse_(w_, t_, listDescription())
{
}

lib::BrowseDescription KindListWindow::listDescription() const
{
    lib::BrowseDescription d;
    d.list = list_;
    d.columns = k_.columns;
    d.orders = {{k_.order.index, k_.name.index}};
    d.selectButton = selectMode_ ? select_ : 0;
    d.counterControl = counter_;
    d.locatorControl = locator_;
    d.noUpdate = 1;
    d.popupUpdates = false;
    const data::FieldHandle mark = k_.mark;
    d.filter = [w = &w_, deleted = deleted_, mark] {
        return !markedDeleted(mark) || (deleted && w->value(deleted) == "1");
    };
    d.colours = {{[mark] { return markedDeleted(mark); }, colour::Red, -1, colour::Red, -1}};
    return d;
}

void KindListWindow::run()
{
    form_.Open(w_, list_);
    lib::takeEvents(w_, *this, &KindListWindow::take);
    if (browse_.REQUEST == 1)
        form_.RS = 1;
    else
        t_.record() = callers_;
}

void KindListWindow::take(const rt::Event& ev)
{
    form_.TakeEvent(ev);
    if (!handlers_.take(*this, ev) && !choiceRefused(ev))
        browse_.TakeEvent(ev);
}

void KindListWindow::closeWindow()
{
    form_.RS = 2;
    w_.close();
}

void KindListWindow::showDeleted()
{
    browse_.RefreshAll();
    w_.select(list_);
}

void KindListWindow::find()
{
    lib::findInList(browse_, find_, list_, k_.findExpression);
}

bool KindListWindow::choiceRefused(const rt::Event& ev)
{
    return ev.number == rt::event::Accepted && ev.control != 0 && ev.control == select_ &&
           !k_.showDeletedBox && browse_.FetchSelected() && markedDeleted(k_.mark);
}

void kindList(const KindList& k)
{
    WindowProtocol protocol;
    KindListWindow(k, protocol).run();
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
    // A picker on the shared treePickEvent, choosing a kind: the loop stays as it is.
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
