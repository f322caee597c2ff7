// The tree of the region's service organisations and suppliers (TRAA_RO11REM), with the
// organisations that do a chosen kind of works drawn in colour and the hospitals registered as
// organisations on the tab "ЛПУ"; their card is UPAA_RO1REM. It is the organisation picker of the
// contract, device, works-journal and act forms.
#include "region/card_steps.h"
#include "region/organisation_tree.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/S4VIDD.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace region {

namespace {

std::string serviceRoot(int kind)
{
    switch (kind) {
    case 0:
        return "Вышестоящие организации";
    case 1:
        return "Страховые организации";
    case 2:
    case 3:
        return "Сервисные организации (обслуживающие, поверяющие, ремонтные), торгующие";
    default:
        return "Прочие организации";
    }
}

rt::TableCopy& organisations()
{
    return data::threadTable(AA_RO1::table.number);
}

struct Controls {
    int tree = 0, works = 0, find = 0, select = 0, insert = 0, change = 0, erase = 0;
    int hospitals = 0, hospitalSelect = 0, hospitalInsert = 0, hospitalChange = 0, hospitalDelete = 0;
    int close = 0;
};

Controls buildWindow(rt::Window& w)
{
    Controls c;
    const int sheet = w.addSheet("?SHEET1");
    w.into(w.addTab(sheet, "Организации", "?TAB1"));
    c.tree = w.addTree({"", "ОКПО", "Договоры есть"}, "?Q:BR");
    w.setTreeIcons(c.tree, {"~BUL_B.BMP", "~fold.bmp", "~foldop.bmp", "~Pick.ico"});
    w.addLabel("Выделено цветом:", "?PROMPT1");
    c.works = w.addList({"Вид работ"}, "?Q:BR:1");
    c.find = w.addButton("Найти", "?BFIND");
    c.select = w.addButton("Выбрать", "?BSEL");
    c.insert = w.addButton("Добавить", "?BINS:4");
    c.change = w.addButton("Изменить", "?BCHAN:4");
    c.erase = w.addButton("Удалить", "?BDEL:4");
    w.into(w.addTab(sheet, "ЛПУ", "?TAB2"));
    c.hospitals = w.addList(
        {"Наименование ЛПУ", "ОКПО", "Вид 0-вышестоящая 1-страховая 2=сервисная 3-продавец"}, "?Q:BR:2");
    c.hospitalSelect = w.addButton("Выбрать", "?BSEL:2");
    c.hospitalInsert = w.addButton("Добавить", "?BINS");
    c.hospitalChange = w.addButton("Изменить", "?BCHAN");
    c.hospitalDelete = w.addButton("Удалить", "?BDEL");
    w.into(0);
    c.close = w.addButton("Закрыть", "?CLOSE");
    return c;
}

} // namespace

void TRAA_RO11REM()
{
    lib::UpdateForm form;
    form.Init();
    std::string vid; // the kind number, bound for the evaluator while the window is open
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    WindowTables tables{"AA_RO1", "AA_RO1LIZVID", "AA_RO1VD", "AA17", "S2OKATO", "S4VIDD"};
    removeUnfinishedOrganisations();
    const int kind = treeKindNumber();
    vid = std::to_string(kind);
    rt::currentBindings().bindVariable("VID", vid);
    const bool selectMode = form.RQ == glo::request::Select;
    // The caller's choice: the code alone, looked up once the tree is there.
    std::string locate =
        selectMode ? std::string(rt::clip(organisations().record().text(AA_RO1::OKPO.index))) : std::string();

    rt::Window w("Организации");
    const Controls c = buildWindow(w);

    // The kinds of works, whose chosen one colours the organisations that do it.
    lib::BrowseDescription worksList;
    worksList.list = c.works;
    worksList.columns = {{S4VIDD::NAME.index, "@s120"}};
    worksList.orders = {lib::BrowseOrder(S4VIDD::KKOD.index)};
    worksList.noUpdate = 1;
    worksList.popupUpdates = false;
    rt::TableCopy& kinds = data::threadTable(S4VIDD::table.number);
    lib::ViewBrowse works(w, kinds, worksList);

    OrganisationTreeKind treeKind{
        kind, [](int k) { return k == 2 || k == 3; }, serviceRoot(kind), "UPAA_RO1REM", true, true};
    treeKind.chosenWork = [&works, &kinds]() -> long {
        if (!works.FetchSelected())
            return 0;
        return long(kinds.record().integer(S4VIDD::KOD.index));
    };
    OrganisationTree tree(w, c.tree, treeKind, selectMode);
    tree.INS = c.insert;
    tree.CHA = c.change;
    tree.DEL = c.erase;
    if (selectMode)
        tree.SEL = c.select;

    // The hospitals registered as organisations.
    lib::BrowseDescription hospitalList;
    hospitalList.list = c.hospitals;
    hospitalList.columns = {
        {AA_RO1::NAME.index, "@s125"}, {AA_RO1::OKPO.index, "@s11"}, {AA_RO1::VID.index, "@s20"}};
    hospitalList.orders = {lib::BrowseOrder(AA_RO1::KNAME.index)};
    hospitalList.filter = [] { return organisationKind(organisations().record()) == 4; };
    hospitalList.insertButton = c.hospitalInsert;
    hospitalList.changeButton = c.hospitalChange;
    hospitalList.deleteButton = c.hospitalDelete;
    if (selectMode)
        hospitalList.selectButton = c.hospitalSelect;
    hospitalList.form = [] {
        glo::process().MODE = "4";
        lib::callProcedure("UPAA_RO1REM");
    };
    lib::ViewBrowse hospitals(w, organisations(), hospitalList);

    lib::WindowResizer resizer;
    resizer.Init(w, 0, true);
    form.Open(w, c.tree);
    lib::ForgetWindow forget{form};

    auto locateChoice = [&] {
        if (!selectMode || locate.empty())
            return;
        if (const int row = tree.rowOf(locate)) {
            w.select(c.tree, row);
            tree.FetchSelected();
        }
        locate.clear();
    };
    rt::Event ev;
    while (w.next(ev)) {
        resizer.TakeEvent(ev.number);
        if (form.TakeEvent(ev) && !selectMode) {
            w.hide(c.select);
            w.hide(c.hospitalSelect);
        }
        if (ev.number == rt::event::Accepted) {
            if (ev.control == c.close) {
                form.RS = 2;
                w.close();
                continue;
            }
            if (ev.control == c.select) {
                if (selectMode && tree.organisationRow(w.choice(c.tree)) && tree.FetchSelected()) {
                    form.RS = 1;
                    w.close();
                }
                continue;
            }
            if (ev.control == c.hospitalSelect) {
                if (selectMode && hospitals.FetchSelected()) {
                    form.RS = 1;
                    w.close();
                }
                continue;
            }
            if (ev.control == c.find) {
                tree.SearchDialog(c.find, 2, "clip(RO1:NAME)");
                continue;
            }
        }
        works.TakeEvent(ev);
        hospitals.TakeEvent(ev);
        // Another kind of works chosen: every organisation is coloured anew.
        if (ev.control == c.works &&
            (ev.number == rt::event::Accepted || ev.number == rt::event::NewSelection)) {
            tree.RefreshCurrent();
            continue;
        }
        if (tree.TakeEvent(ev))
            locateChoice();
    }
    tree.Kill();
    resizer.Kill();
}

} // namespace region
