// The choice of a procurement programme of any kind (BRFIN3R): the federal programmes as a list
// arranged by level, the programmes of the hospital's region and those of the agencies that have
// any, each tab with its own "Показать удаленные". Opened for a choice it ends with the programme
// in FIN2 (federal, kind "0") or FIN3 (regional "1", agency "2") and the kind in GLO:MODE.
#include "region/programme_tree.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA_R1.h"
#include "data/tables/FIN2.h"
#include "data/tables/FIN3.h"
#include "data/tables/S11OKOGU.h"
#include "library/browse/view_browse.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <string>

namespace region {

namespace {

constexpr int Red = 0x0000FF, Silver = 0xC0C0C0, Black = 0;

rt::TableCopy& federal()
{
    return data::threadTable(FIN2::table.number);
}

rt::Record& hospital()
{
    return data::threadTable(AA1::table.number).record();
}

// The hospital's agency into the S11OKOGU buffer; blank when it is not in the classifier.
void readHospitalAgency()
{
    rt::TableCopy& t = agencies();
    t.record().clear();
    t.record().setText(S11OKOGU::OKOGU.index, hospital().text(AA1::OKOGU.index));
    if (t.get(S11OKOGU::KKOD.index) != 0)
        t.record().clear();
}

// Whether the agency in the S11OKOGU buffer owns a programme: the first programme from its owner
// code on belongs to it. A copy of its own reads, so that the tree's reading keeps its place.
bool agencyHasProgrammes()
{
    rt::TableCopy& t = programmes();
    rt::TableCopy scan(t.description(), t.session());
    if (scan.open(t.path(), t.nameInFile()) != 0)
        return false;
    const long owner = agencyOwner(agencies().record());
    scan.record().clear();
    scan.record().setInteger(FIN3::R.index, owner);
    scan.record().setInteger(FIN3::COD.index, 0);
    return scan.setAtBuffer(FIN3::KCOD.index) == 0 && scan.next() == 0 &&
           scan.record().integer(FIN3::R.index) == owner;
}

struct Tab {
    int list = 0, choose = 0, view = 0, showDeleted = 0;
};

Tab addTab(rt::Window& w, int sheet, const std::string& caption, int n,
           const std::vector<std::string>& columns, bool tree)
{
    const std::string suffix = n == 1 ? std::string() : ":" + std::to_string(n);
    w.into(w.addTab(sheet, caption, "?TAB" + std::to_string(n)));
    Tab t;
    t.list = tree ? w.addTree(columns, "?Q:BR" + suffix) : w.addList(columns, "?Q:BR" + suffix);
    t.choose = w.addButton("Выбрать", "?BSEL" + suffix);
    t.view = w.addButton("Просмотр", "?BVIEW" + suffix);
    t.showDeleted = w.addCheck("Показать удаленные", "?SHOWDEL" + suffix);
    w.into(0);
    return t;
}

} // namespace

void BRFIN3R()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    WindowTables tables{"AA_R1", "AA1", "AA15", "FIN2", "FIN3", "S11OKOGU"};
    const bool selectMode = form.RQ == glo::request::Select;

    rt::Window w("Программа закупки. Федеральная по регионам и ведомствам");
    const int sheet = w.addSheet("?SHEET");
    const std::array<Tab, 3> tabs = {
        addTab(w, sheet, "Федеральная", 1,
               {"Программа закупки", "Начало", "Срок", "Объем финансирования", "Комментарий", "Код",
                "Не выбирать", "п/п", "Удален"},
               false),
        addTab(w, sheet, "Региональная", 2,
               {"Регион", "Начало", "Срок", "Объем финансирования", "Комментарий"}, true),
        addTab(w, sheet, "Ведомственная", 3,
               {"Ведомство", "Начало", "Срок", "Объем финансирования", "Комментарий"}, true)};
    const int close = w.addButton("Закрыть", "?CLOSE");
    auto ticked = [&w](int check) { return [&w, check] { return w.value(check) == "1"; }; };

    lib::BrowseDescription d;
    d.list = tabs[0].list;
    d.columns = {{FIN2::NAME.index, "@s255", FIN2::LVL.index},
                 {FIN2::DN.index, "@d6.b"},
                 {FIN2::DK.index, "@d6.b"},
                 {FIN2::OBF.index, "@n_16.2"},
                 {FIN2::COMM.index, "@s255"},
                 {FIN2::COD.index, "@n4"},
                 {FIN2::NS.index, "@n1"},
                 {FIN2::PP.index, "@n4"},
                 {FIN2::DEL.index, "@s1"}};
    d.orders = {lib::BrowseOrder(FIN2::KPP.index)};
    auto federalDeleted = [] { return !rt::clip(federal().record().text(FIN2::DEL.index)).empty(); };
    d.filter = [federalDeleted, shown = ticked(tabs[0].showDeleted)] { return !federalDeleted() || shown(); };
    d.colours = {{federalDeleted, Red, -1, Red, -1},
                 {[] { return federal().record().integer(FIN2::NS.index) != 0; }, -1, Silver, Black, Silver}};
    d.noUpdate = 1;
    d.popupUpdates = false;
    lib::ViewBrowse federalList(w, federal(), d);

    ProgrammeTreeKind regional;
    regional.byCode = true;
    regional.comment = true;
    regional.ownerKept = [] {
        return regionsTable().record().integer(AA_R1::GAI.index) == hospital().integer(AA1::GAI.index);
    };
    regional.showDeleted = ticked(tabs[1].showDeleted);
    ProgrammeTree regionalTree(w, tabs[1].list, regional);
    ProgrammeTreeKind agency;
    agency.agencies = true;
    agency.comment = true;
    agency.ownerKept = agencyHasProgrammes;
    agency.showDeleted = ticked(tabs[2].showDeleted);
    ProgrammeTree agencyTree(w, tabs[2].list, agency);
    for (ProgrammeTree* t : {&regionalTree, &agencyTree})
        t->NOUPD = 1;

    form.Open(w, tabs[0].list);
    lib::ForgetWindow forget{form};

    // The programme of the tab (0 federal) chosen: its kind in GLO:MODE, and in select mode the end.
    auto choose = [&](int tab) {
        bool choosable = false;
        if (tab == 0) {
            choosable = !federalList.rows().empty() && federalList.FetchSelected() &&
                        federal().record().integer(FIN2::NS.index) == 0;
        } else {
            ProgrammeTree& tree = tab == 1 ? regionalTree : agencyTree;
            choosable = tree.FetchSelected() && tree.currentLevel() == 2 && programmeChoosable();
        }
        if (!choosable)
            return;
        glo::process().MODE = std::to_string(tab);
        if (selectMode) {
            form.RS = 1;
            w.close();
        }
    };
    auto view = [&](int tab) {
        if (tab == 0) {
            if (federalList.rows().empty() || !federalList.FetchSelected())
                return;
        } else {
            ProgrammeTree& tree = tab == 1 ? regionalTree : agencyTree;
            if (!tree.FetchSelected() || tree.currentLevel() != 2)
                return;
        }
        glo::thread().REQUEST = glo::request::View;
        lib::callProcedure(tab == 0 ? "UPFIN2" : "UPFIN3");
    };

    bool first = true;
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev) && first) {
            first = false;
            readHospitalAgency();
            const std::string& mode = glo::process().MODE;
            const int tab = mode == "1" ? 1 : mode == "2" ? 2 : 0;
            w.select(sheet, tab + 1);
            w.select(tabs[std::size_t(tab)].list);
        }
        if (ev.number == rt::event::Accepted) {
            if (ev.control == close) {
                form.RS = 2;
                w.close();
                continue;
            }
            bool handled = false;
            for (int tab = 0; tab < 3; ++tab) {
                const Tab& t = tabs[std::size_t(tab)];
                if (ev.control == t.choose)
                    choose(tab);
                else if (ev.control == t.view)
                    view(tab);
                else if (ev.control == t.showDeleted && tab == 0)
                    federalList.ResetToStart();
                else if (ev.control == t.showDeleted)
                    (tab == 1 ? regionalTree : agencyTree).Reload();
                else
                    continue;
                handled = true;
            }
            if (handled)
                continue;
        }
        federalList.TakeEvent(ev);
        regionalTree.TakeEvent(ev);
        agencyTree.TakeEvent(ev);
    }
    regionalTree.Kill();
    agencyTree.Kill();
}

} // namespace region
