// The tree of the region's organisations of one kind (TRAA_RO11: healthcare, insurance and other
// organisations, grouped by region), which opens their card UPAA_RO1 and picks an organisation for
// a caller, and the list of hospitals (BRAAA1), a picker of a hospital.
#include "region/card_steps.h"
#include "region/organisation_tree.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AAA1.h"
#include "library/browse/view_browse.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <string>

namespace region {

namespace {

// The root's text of the organisation tree by its kind number.
std::string rootText(int kind)
{
    switch (kind) {
    case 0:
        return "Организации и учреждения здравоохранения";
    case 1:
        return "Страховые организации";
    case 2:
    case 3:
        return "Сервисные организации (обслуживающие, поверяющие, ремонтные), поставщики";
    default:
        return "Прочие организации";
    }
}

} // namespace

int treeKindNumber()
{
    const std::string& mode = glo::process().MODE;
    return mode.empty() ? 0 : kindNumber(mode.substr(0, 1));
}

void TRAA_RO11()
{
    lib::UpdateForm form;
    form.Init();
    std::string vid; // the kind number, bound for the evaluator while the window is open
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    WindowTables tables{"AA_RO1", "AAA1", "S2OKATO"};
    removeUnfinishedOrganisations();
    const int kind = treeKindNumber();
    vid = std::to_string(kind);
    rt::currentBindings().bindVariable("VID", vid);
    const bool selectMode = form.RQ == glo::request::Select;

    rt::Window w("Организации");
    const int treeControl = w.addTree({""}, "?Q:BR");
    w.setTreeIcons(treeControl, {"~BUL_B.BMP", "~fold.bmp", "~foldop.bmp", "~Pick.ICO"});
    const int sel = w.addButton("Выбрать", "?BSEL");
    const int ins = w.addButton("Добавить", "?BINS:2");
    const int cha = w.addButton("Изменить", "?BCHAN:2");
    const int del = w.addButton("Удалить", "?BDEL:2");
    const int close = w.addButton("Закрыть", "?CLOSE");
    OrganisationTree tree(w, treeControl,
                          {kind, [kind](int k) { return k == kind; }, rootText(kind), "UPAA_RO1"}, true);
    // The caller's choice (its code and name), looked up once the tree is there.
    std::string locate = selectMode ? tree.nodeKey() : std::string();
    tree.INS = ins;
    tree.CHA = cha;
    tree.DEL = del;
    if (selectMode)
        tree.SEL = sel;
    form.Open(w, treeControl);
    lib::ForgetWindow forget{form};

    // At the open-window event and after each change of the tree's selection, until the attempt
    // after a change of selection.
    auto locateChoice = [&](bool afterChange) {
        if (!selectMode || locate.empty())
            return;
        if (const int row = tree.rowOf(locate)) {
            w.select(treeControl, row);
            tree.FetchSelected();
        }
        if (afterChange)
            locate.clear();
    };
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev)) {
            if (!selectMode)
                w.hide(sel);
            locateChoice(false);
        }
        if (ev.number == rt::event::Accepted && ev.control == close) {
            form.RS = 2;
            w.close();
            continue;
        }
        if (ev.number == rt::event::Accepted && ev.control == sel) {
            // Only an organisation is chosen; the root and the regions are not.
            if (selectMode && tree.organisationRow(w.choice(treeControl)) && tree.FetchSelected()) {
                form.RS = 1;
                w.close();
            }
            continue;
        }
        if (tree.TakeEvent(ev))
            locateChoice(true);
    }
    tree.Kill();
}

void BRAAA1()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    WindowTables tables{"AAA1"};
    const bool selectMode = form.RQ == glo::request::Select;

    rt::Window w("Справочник ЛПУ");
    lib::BrowseDescription d;
    d.list = w.addList({"Полное наименование", "Код ОКПО", "Унакальнай индекс ЛПУ"}, "?Q:BR");
    d.locatorControl = w.addLabel("", "?C:Q:BR:LOC");
    const int sel = w.addButton("Выбрать", "?BSEL");
    const int close = w.addButton("Закрыть", "?CLOSE");
    d.columns = {{AAA1::NAME.index, "@s255"}, {AAA1::OKPO.index, "@s11"}, {AAA1::ID.index, "@s40"}};
    d.orders = {lib::BrowseOrder(AAA1::KNAME.index, AAA1::NAME.index)};
    d.noUpdate = 1;
    d.popupUpdates = false;
    if (selectMode)
        d.selectButton = sel;
    lib::ViewBrowse list(w, data::threadTable(AAA1::table.number), d);
    form.Open(w, d.list);
    lib::ForgetWindow forget{form};
    if (selectMode)
        lib::setDefaultButton(w, sel);
    runPickList(w, form, list, sel, close);
}

} // namespace region
