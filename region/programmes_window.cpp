// The procurement programmes of the region (TRFIN3): the regions with their programmes and items,
// and the agencies with their programmes, each a tree whose programmes are added, changed, marked
// as deleted (or deleted outright through the form) and moved up and down within their owner.
#include "region/programme_tree.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/tables/FIN3.h"
#include "data/tables/S11OKOGU.h"
#include "library/dialogs/text_window.h"
#include "library/dictionary/move_record.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/windows/window.h"

#include <array>
#include <string>

namespace region {

namespace {

struct Tab {
    int tree = 0, insert = 0, change = 0, erase = 0, up = 0, down = 0;
};

Tab addTab(rt::Window& w, int sheet, const std::string& caption, int n,
           const std::vector<std::string>& columns)
{
    const std::string suffix = n == 1 ? std::string() : ":" + std::to_string(n);
    w.into(w.addTab(sheet, caption, "?TAB" + std::to_string(n)));
    Tab t;
    t.tree = w.addTree(columns, "?Q:BR" + suffix);
    t.insert = w.addButton("Добавить", "?BINS" + suffix);
    t.change = w.addButton("Изменить", "?BCHAN" + suffix);
    t.erase = w.addButton("Удалить", "?BDEL" + suffix);
    t.up = w.addButton("", "?BUP" + suffix);
    w.setIcon(t.up, "UP1.ICO");
    w.setTip(t.up, "Вверх");
    t.down = w.addButton("", "?BDOWN" + suffix);
    w.setIcon(t.down, "DO1.ICO");
    w.setTip(t.down, "Вниз");
    w.into(0);
    return t;
}

long runForm(const char* procedure, int action)
{
    glo::thread().REQUEST = action;
    lib::callProcedure(procedure);
    return glo::thread().RESPONSE == 1 ? 1 : 0;
}

// A programme's delete from the tree: a programme in force is marked as deleted when the user
// agrees (the row leaves the list), else its form deletes it outright; a marked one stays as it is.
int deleteProgramme()
{
    if (programmeDeleted())
        return 0;
    if (lib::YesNo("Вы действительно хотите пометить как удаленное?", "Подтвердите удаление") != "1")
        return int(runForm("UPFIN3", glo::request::Delete));
    rt::TableCopy& t = programmes();
    t.record().setText(FIN3::DEL.index, "1");
    // A mark that could not be written is said, and the programme stays listed as it is stored.
    if (t.put() != 0) {
        lib::StandardWarning(15, "FIN3", "");
        return 0;
    }
    return 1;
}

// The update of a row of a tab (1 the regions, 2 the agencies) at a level: programmes and items
// have their forms; the root, the regions and the agencies are not changed here.
int updateRow(int tab, int level, int action)
{
    if (level == 2) {
        glo::process().MODE = std::to_string(tab);
        if (action == glo::request::Delete)
            return deleteProgramme();
        return int(runForm("UPFIN3", action));
    }
    if (level == 3 && tab == 1)
        return int(runForm("UPFIN3V", action));
    return 0;
}

} // namespace

void TRFIN3()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    WindowTables tables{"AA_R1", "FIN3", "FIN3V", "S11OKOGU"};

    rt::Window w("Программы закупки");
    w.setIcon(0, "pick.ico");
    const int sheet = w.addSheet("?SHEET");
    const std::array<Tab, 2> tabs = {
        addTab(w, sheet, "По регионам", 1, {"", "Дата / кол", "Срок / цена", "Цена / сумма"}),
        addTab(w, sheet, "По ведомствам", 2, {"", "Дата начала", "Срок", "Цена"})};
    const int showDeleted = w.addCheck("Показать удаленные", "?SHOWDEL");
    const int close = w.addButton("Закрыть", "?CLOSE");
    auto shown = [&w, showDeleted] { return w.value(showDeleted) == "1"; };

    ProgrammeTreeKind regions;
    regions.root = "Регион";
    regions.items = true;
    regions.showDeleted = shown;
    regions.update = [](int level, int action) { return updateRow(1, level, action); };
    ProgrammeTree regionTree(w, tabs[0].tree, regions);
    ProgrammeTreeKind agencyKind;
    agencyKind.agencies = true;
    agencyKind.root = "Ведомства";
    agencyKind.twoDecimals = true;
    agencyKind.ownerKept = [] { return agencies().record().integer(S11OKOGU::NS.index) == 0; };
    agencyKind.showDeleted = shown;
    agencyKind.update = [](int level, int action) { return updateRow(2, level, action); };
    ProgrammeTree agencyTree(w, tabs[1].tree, agencyKind);
    const std::array<ProgrammeTree*, 2> trees = {&regionTree, &agencyTree};
    for (std::size_t i = 0; i < trees.size(); ++i) {
        trees[i]->INS = tabs[i].insert;
        trees[i]->CHA = tabs[i].change;
        trees[i]->DEL = tabs[i].erase;
    }

    form.Open(w, tabs[0].tree);
    lib::ForgetWindow forget{form};

    // A programme moved one place within its owner; the row above or below is then selected.
    auto move = [&w](ProgrammeTree& tree, bool up) {
        const int row = w.choice(tree.list());
        if (tree.rows().empty() || tree.levelOf(row) != 2 || !tree.FetchSelected())
            return;
        if (lib::MoveRec(up ? "UP" : "DW", "FIN3", "F3:Kpp", "F3:PP").empty())
            return;
        tree.Reload();
        tree.SelectRow(up ? row - 1 : row + 1);
        w.post(rt::event::Accepted, tree.list());
    };

    rt::Event ev;
    while (w.next(ev)) {
        form.TakeEvent(ev);
        if (ev.number == rt::event::Accepted) {
            if (ev.control == close) {
                form.RS = 2;
                w.close();
                continue;
            }
            if (ev.control == showDeleted) {
                regionTree.Reload();
                agencyTree.Reload();
                continue;
            }
            bool moved = false;
            for (std::size_t i = 0; i < trees.size(); ++i) {
                if (ev.control == tabs[i].up || ev.control == tabs[i].down) {
                    move(*trees[i], ev.control == tabs[i].up);
                    moved = true;
                }
            }
            if (moved)
                continue;
        }
        regionTree.TakeEvent(ev);
        agencyTree.TakeEvent(ev);
    }
    regionTree.Kill();
    agencyTree.Kill();
}

} // namespace region
