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
#include "library/windows/event_table.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/windows/window.h"

#include <array>
#include <functional>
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

// The window: the programmes by regions and by agencies, a tree a tab, and one handler an event it
// answers.
class Programmes {
public:
    explicit Programmes(lib::UpdateForm& form);

    void run();

private:
    std::function<bool()> deletedShown() const
    {
        return [w = &w_, check = showDeleted_] { return w->value(check) == "1"; };
    }
    ProgrammeTreeKind regionsKind() const;
    ProgrammeTreeKind agenciesKind() const;
    lib::EventTable<Programmes> answers() const;
    void take(const rt::Event& ev);
    void closeWindow();
    void showDeleted();
    // A programme moved one place within its owner; the row above or below is then selected.
    void move(ProgrammeTree& tree, bool up);

    lib::UpdateForm& form_;
    rt::Window w_{"Программы закупки"};
    const int sheet_ = w_.addSheet("?SHEET");
    const std::array<Tab, 2> tabs_ = {
        addTab(w_, sheet_, "По регионам", 1, {"", "Дата / кол", "Срок / цена", "Цена / сумма"}),
        addTab(w_, sheet_, "По ведомствам", 2, {"", "Дата начала", "Срок", "Цена"})};
    const int showDeleted_ = w_.addCheck("Показать удаленные", "?SHOWDEL");
    const int close_ = w_.addButton("Закрыть", "?CLOSE");
    ProgrammeTree regionTree_{w_, tabs_[0].tree, regionsKind()};
    ProgrammeTree agencyTree_{w_, tabs_[1].tree, agenciesKind()};
    const std::array<ProgrammeTree*, 2> trees_ = {&regionTree_, &agencyTree_};
    const lib::EventTable<Programmes> handlers_ = answers();
};

Programmes::Programmes(lib::UpdateForm& form) : form_(form)
{
    w_.setIcon(0, "pick.ico");
    for (std::size_t i = 0; i < trees_.size(); ++i) {
        trees_[i]->INS = tabs_[i].insert;
        trees_[i]->CHA = tabs_[i].change;
        trees_[i]->DEL = tabs_[i].erase;
    }
}

ProgrammeTreeKind Programmes::regionsKind() const
{
    ProgrammeTreeKind regions;
    regions.root = "Регион";
    regions.items = true;
    regions.showDeleted = deletedShown();
    regions.update = [](int level, int action) { return updateRow(1, level, action); };
    return regions;
}

ProgrammeTreeKind Programmes::agenciesKind() const
{
    ProgrammeTreeKind agencyKind;
    agencyKind.agencies = true;
    agencyKind.root = "Ведомства";
    agencyKind.twoDecimals = true;
    agencyKind.ownerKept = [] { return agencies().record().integer(S11OKOGU::NS.index) == 0; };
    agencyKind.showDeleted = deletedShown();
    agencyKind.update = [](int level, int action) { return updateRow(2, level, action); };
    return agencyKind;
}

lib::EventTable<Programmes> Programmes::answers() const
{
    lib::EventTable<Programmes> handlers{{close_, &Programmes::closeWindow},
                                         {showDeleted_, &Programmes::showDeleted}};
    for (std::size_t i = 0; i < trees_.size(); ++i) {
        ProgrammeTree* tree = trees_[i];
        handlers.add({tabs_[i].up, [tree](Programmes& p) { p.move(*tree, true); }});
        handlers.add({tabs_[i].down, [tree](Programmes& p) { p.move(*tree, false); }});
    }
    return handlers;
}

void Programmes::run()
{
    form_.Open(w_, tabs_[0].tree);
    lib::ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &Programmes::take);
    regionTree_.Kill();
    agencyTree_.Kill();
}

void Programmes::take(const rt::Event& ev)
{
    form_.TakeEvent(ev);
    if (handlers_.take(*this, ev))
        return;
    regionTree_.TakeEvent(ev);
    agencyTree_.TakeEvent(ev);
}

void Programmes::closeWindow()
{
    form_.RS = 2;
    w_.close();
}

void Programmes::showDeleted()
{
    regionTree_.Reload();
    agencyTree_.Reload();
}

void Programmes::move(ProgrammeTree& tree, bool up)
{
    const int row = w_.choice(tree.list());
    if (tree.rows().empty() || tree.levelOf(row) != 2 || !tree.FetchSelected())
        return;
    if (lib::MoveRec(up ? "UP" : "DW", "FIN3", "F3:Kpp", "F3:PP").empty())
        return;
    tree.Reload();
    tree.SelectRow(up ? row - 1 : row + 1);
    w_.post(rt::event::Accepted, tree.list());
}

} // namespace

void TRFIN3()
{
    lib::WindowProtocol protocol;
    WindowTables tables{"AA_R1", "FIN3", "FIN3V", "S11OKOGU"};
    Programmes(protocol.form()).run();
}

} // namespace region
