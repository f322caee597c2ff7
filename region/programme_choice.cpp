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
#include "library/windows/event_table.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <functional>
#include <string>

namespace region {

namespace {

// Colours have blue in the highest byte and red in the lowest, so 0x0000FF is red.
constexpr int Red = 0x0000FF, Silver = 0xC0C0C0, Black = 0;

// The list browses this same copy, so the filter and colour rules in federalDescription() see the
// row being read through its record.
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
    // After a failed read the code just written could still stand in the buffer and pass for an
    // agency, so the record is cleared again.
    if (t.get(S11OKOGU::KKOD.index) != 0)
        t.record().clear();
}

// Whether the agency in the S11OKOGU buffer owns a programme: the first programme from its owner
// code on belongs to it. A copy of its own reads, so that the tree's reading keeps its place.
bool agencyHasProgrammes()
{
    rt::TableCopy& t = programmes();
    rt::TableCopy scan(t.description(), t.session());
    // If the second copy can't be opened the agency counts as having no programmes and is left out
    // of the tree.
    if (scan.open(t.path(), t.nameInFile()) != 0)
        return false;
    const long owner = agencyOwner(agencies().record());
    scan.record().clear();
    // The read starts at owner and code 0 in the KCOD order, so one next() settles it: for owner
    // 12, a first record of owner 15 means there is none. Deletion marks aren't looked at, so an
    // agency whose programmes are all deleted is still listed.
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
    // The first tab's controls have plain names and the others a numbered suffix: n = 1 gives
    // "?BSEL", n = 2 gives "?BSEL:2". The tab's own name has its number in every case.
    const std::string suffix = n == 1 ? std::string() : ":" + std::to_string(n);
    w.into(w.addTab(sheet, caption, "?TAB" + std::to_string(n)));
    Tab t;
    t.list = tree ? w.addTree(columns, "?Q:BR" + suffix) : w.addList(columns, "?Q:BR" + suffix);
    t.choose = w.addButton("Выбрать", "?BSEL" + suffix);
    t.view = w.addButton("Просмотр", "?BVIEW" + suffix);
    t.showDeleted = w.addCheck("Показать удаленные", "?SHOWDEL" + suffix);
    // Back to the window itself, so that controls added later, such as the "Закрыть" button, don't
    // land on this tab.
    w.into(0);
    return t;
}

// The window: the three tabs with their lists, and one handler an event it answers.
class ProgrammeChoice {
public:
    explicit ProgrammeChoice(lib::UpdateForm& form);

    void run();

private:
    // The form's first event: the tab of the kind in GLO:MODE is the current one.
    void opened();
    void closeWindow();
    // The programme of the tab (0 federal) chosen: its kind in GLO:MODE, and in select mode the end.
    void choose(int tab);
    void view(int tab);
    void showDeletedFederal();
    void showDeletedRegional();
    void showDeletedAgency();
    void take(const rt::Event& ev);
    lib::EventTable<ProgrammeChoice> answers() const;
    std::function<bool()> ticked(int check) const
    {
        // The check box is read at each call, not when the function is made, so a filter holding
        // it follows every tick. It keeps a pointer to w_ and must not outlive this object.
        return [w = &w_, check] { return w->value(check) == "1"; };
    }
    static lib::BrowseDescription federalDescription(int list, std::function<bool()> deletedShown);
    static ProgrammeTreeKind regionalKind(std::function<bool()> deletedShown);
    static ProgrammeTreeKind agencyKind(std::function<bool()> deletedShown);

    lib::UpdateForm& form_;
    const bool selectMode_;
    // Members are initialised in the order they are declared, and each one below uses those above
    // it: the sheet needs the window, the tabs the sheet, the lists the tabs' control numbers, and
    // answers() both close_ and tabs_. Keep this order.
    rt::Window w_{"Программа закупки. Федеральная по регионам и ведомствам"};
    const int sheet_ = w_.addSheet("?SHEET");
    // The index here is the kind written to GLO:MODE (0, 1, 2), while the number passed to addTab
    // is one higher.
    const std::array<Tab, 3> tabs_ = {
        addTab(w_, sheet_, "Федеральная", 1,
               {"Программа закупки", "Начало", "Срок", "Объем финансирования", "Комментарий", "Код",
                "Не выбирать", "п/п", "Удален"},
               false),
        addTab(w_, sheet_, "Региональная", 2,
               {"Регион", "Начало", "Срок", "Объем финансирования", "Комментарий"}, true),
        addTab(w_, sheet_, "Ведомственная", 3,
               {"Ведомство", "Начало", "Срок", "Объем финансирования", "Комментарий"}, true)};
    const int close_ = w_.addButton("Закрыть", "?CLOSE");
    lib::ViewBrowse federalList_{w_, federal(),
                                 federalDescription(tabs_[0].list, ticked(tabs_[0].showDeleted))};
    ProgrammeTree regionalTree_{w_, tabs_[1].list, regionalKind(ticked(tabs_[1].showDeleted))};
    ProgrammeTree agencyTree_{w_, tabs_[2].list, agencyKind(ticked(tabs_[2].showDeleted))};
    const lib::EventTable<ProgrammeChoice> handlers_ = answers();
    bool first_ = true;
};

lib::EventTable<ProgrammeChoice> ProgrammeChoice::answers() const
{
    lib::EventTable<ProgrammeChoice> handlers{{close_, &ProgrammeChoice::closeWindow},
                                              {tabs_[0].showDeleted, &ProgrammeChoice::showDeletedFederal},
                                              {tabs_[1].showDeleted, &ProgrammeChoice::showDeletedRegional},
                                              {tabs_[2].showDeleted, &ProgrammeChoice::showDeletedAgency}};
    for (int tab = 0; tab < 3; ++tab) {
        // The tab number is captured by value because the handler runs long after the loop
        // variable is gone.
        handlers.add({tabs_[std::size_t(tab)].choose, [tab](ProgrammeChoice& c) { c.choose(tab); }});
        handlers.add({tabs_[std::size_t(tab)].view, [tab](ProgrammeChoice& c) { c.view(tab); }});
    }
    return handlers;
}

ProgrammeChoice::ProgrammeChoice(lib::UpdateForm& form)
    : form_(form), selectMode_(form.RQ == glo::request::Select)
{
    for (ProgrammeTree* t : {&regionalTree_, &agencyTree_})
        t->NOUPD = 1;
}

lib::BrowseDescription ProgrammeChoice::federalDescription(int list, std::function<bool()> deletedShown)
{
    lib::BrowseDescription d;
    d.list = list;
    // These nine columns stand in the order of the nine headings given to the first tab; a change
    // to one list needs the same change to the other.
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
    // Any text left in DEL after clipping marks a row as deleted. Such a row passes only while the
    // check box is ticked.
    d.filter = [federalDeleted, shown = std::move(deletedShown)] { return !federalDeleted() || shown(); };
    d.colours = {{federalDeleted, Red, -1, Red, -1},
                 {[] { return federal().record().integer(FIN2::NS.index) != 0; }, -1, Silver, Black, Silver}};
    d.noUpdate = 1;
    d.popupUpdates = false;
    return d;
}

ProgrammeTreeKind ProgrammeChoice::regionalKind(std::function<bool()> deletedShown)
{
    ProgrammeTreeKind regional;
    regional.byCode = true;
    regional.comment = true;
    // Just the region whose GAI equals that in the hospital's AA1 record is listed, so that record
    // must be in its buffer before the tree is filled.
    regional.ownerKept = [] {
        return regionsTable().record().integer(AA_R1::GAI.index) == hospital().integer(AA1::GAI.index);
    };
    regional.showDeleted = std::move(deletedShown);
    return regional;
}

ProgrammeTreeKind ProgrammeChoice::agencyKind(std::function<bool()> deletedShown)
{
    ProgrammeTreeKind agency;
    agency.agencies = true;
    agency.comment = true;
    // This test reads FIN3 once more for each agency the tree considers, through a copy of its
    // own.
    agency.ownerKept = agencyHasProgrammes;
    agency.showDeleted = std::move(deletedShown);
    return agency;
}

void ProgrammeChoice::run()
{
    form_.Open(w_, tabs_[0].list);
    // The guard lasts until run() returns, so it ends after both trees are killed. The form itself
    // belongs to the caller and outlives this window.
    lib::ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &ProgrammeChoice::take);
    regionalTree_.Kill();
    agencyTree_.Kill();
}

void ProgrammeChoice::take(const rt::Event& ev)
{
    // The form sees each event before anything else. The first one it answers with true sets up
    // the starting tab, and first_ keeps that from happening again.
    if (form_.TakeEvent(ev) && first_)
        opened();
    // An accepted control with a handler here stops at it. Everything else goes to all three
    // lists, whichever tab is in front.
    if (ev.number == rt::event::Accepted && handlers_.take(*this, ev))
        return;
    federalList_.TakeEvent(ev);
    regionalTree_.TakeEvent(ev);
    agencyTree_.TakeEvent(ev);
}

void ProgrammeChoice::opened()
{
    first_ = false;
    readHospitalAgency();
    const std::string& mode = glo::process().MODE;
    // Anything but "1" or "2", an empty mode included, opens the federal tab.
    const int tab = mode == "1" ? 1 : mode == "2" ? 2 : 0;
    // The sheet counts its tabs from 1: mode "2" gives tab 2 here and the third tab on the sheet.
    w_.select(sheet_, tab + 1);
    w_.select(tabs_[std::size_t(tab)].list);
}

// GLO:MODE is not touched here, so it keeps the value it had before the button was pressed.
void ProgrammeChoice::closeWindow()
{
    form_.RS = 2;
    w_.close();
}

void ProgrammeChoice::choose(int tab)
{
    bool choosable = false;
    if (tab == 0) {
        // An empty list is ruled out before a row is fetched, and the fetch comes before the NS
        // test because that test reads the FIN2 buffer. A nonzero NS refuses the choice without a
        // message.
        choosable = !federalList_.rows().empty() && federalList_.FetchSelected() &&
                    federal().record().integer(FIN2::NS.index) == 0;
    } else {
        ProgrammeTree& tree = tab == 1 ? regionalTree_ : agencyTree_;
        // Only level 2 is a programme: with a region or agency row current the level is 1 and the
        // button does nothing. The fetch must come first, as programmeChoosable() reads the FIN3
        // buffer.
        choosable = tree.FetchSelected() && tree.currentLevel() == 2 && programmeChoosable();
    }
    if (!choosable)
        return;
    // The kind is stored outside select mode too; the window then just stays open.
    glo::process().MODE = std::to_string(tab);
    if (selectMode_) {
        form_.RS = 1;
        w_.close();
    }
}

void ProgrammeChoice::view(int tab)
{
    if (tab == 0) {
        if (federalList_.rows().empty() || !federalList_.FetchSelected())
            return;
    } else {
        // Unlike choose(), this doesn't test whether the programme may be chosen, so silver rows
        // can be viewed as well.
        ProgrammeTree& tree = tab == 1 ? regionalTree_ : agencyTree_;
        if (!tree.FetchSelected() || tree.currentLevel() != 2)
            return;
    }
    // The request is set right before the call so that the form opened next finds it. Both trees
    // share UPFIN3, since their programmes are all in FIN3.
    glo::thread().REQUEST = glo::request::View;
    lib::callProcedure(tab == 0 ? "UPFIN2" : "UPFIN3");
}

void ProgrammeChoice::showDeletedFederal()
{
    // The filter asks the check box itself, so reading the list again from its start is enough to
    // apply the new setting.
    federalList_.ResetToStart();
}

void ProgrammeChoice::showDeletedRegional()
{
    // Reloading runs the tree's filter again for each programme; which owners are listed doesn't
    // depend on the check box.
    regionalTree_.Reload();
}

void ProgrammeChoice::showDeletedAgency()
{
    agencyTree_.Reload();
}

} // namespace

void BRFIN3R()
{
    lib::WindowProtocol protocol;
    // The tables are opened before the window is built, because its lists and filters read them.
    // Destruction runs the other way round: the window goes first, then the tables, then the
    // protocol that owns the form.
    WindowTables tables{"AA_R1", "AA1", "AA15", "FIN2", "FIN3", "S11OKOGU"};
    ProgrammeChoice(protocol.form()).run();
}

} // namespace region
