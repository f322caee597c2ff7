// "Врачебные должности": the positions (DS1) with two link panels, workplaces (DS2) and medical
// services (DP3). Away from the centre the link buttons are hidden; the form keeps its own rule.
#include "standards/position_links.h"

#include "library/dictionary/staff_positions.h"
#include "library/services/service_tree.h"
#include "standards/link_panel.h"

#include "library/browse/view_browse.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <set>

namespace standards {

namespace {

namespace pc = positionLinkControl;

// 192 in each of the three colour bytes: 192 + 49152 + 12582912 = 12632256, or 0xC0C0C0.
constexpr int Grey = 192 + 192 * 256 + 192 * 65536;

// The positions list is the master: followPosition() puts the highlighted code into code_, and
// both panels read code_ through callbacks for their ranges and for the links they write. The two
// sets decide which rows have grey columns and are reread when a workplace link changes.
class PositionLinks {
public:
    PositionLinks(rt::Window& w, bool selecting) : w_(w)
    {
        positions_ = w.addList({"Код", "Должность", "Специальность", "Комментарий"}, pc::Positions);
        insert_ = w.addButton("Добавить", pc::Insert);
        w.sameLine();
        change_ = w.addButton("Изменить", pc::Change);
        w.sameLine();
        delete_ = w.addButton("Удалить", pc::Delete);
        w.sameLine();
        find_ = w.addButton("Найти", pc::Find);
        if (selecting) {
            w.sameLine();
            select_ = w.addButton("Выбрать", pc::Select);
        }
        sheet_ = w.addSheet(pc::Sheet);
        w.into(w.addTab(sheet_, "РМ"));
        const int workplaces = w.addList({"РМ", "Выбранные  РМ"}, pc::Workplaces);
        const int addWorkplace = w.addButton("<", pc::AddWorkplace);
        w.sameLine();
        const int removeWorkplace = w.addButton(">", pc::RemoveWorkplace);
        const int allWorkplaces = w.addList({"Код РМ", "Наименование РМ"}, pc::AllWorkplaces);
        findWorkplace_ = w.addButton("Найти", pc::FindWorkplace);
        w.into(w.addTab(sheet_, "ПМУ"));
        const int tree = w.addTree({"ПМУ для выбора"}, pc::ServiceTree);
        findService_ = w.addButton("Найти", pc::FindService);
        w.sameLine();
        const int addService = w.addButton("<", pc::AddService);
        w.sameLine();
        const int removeService = w.addButton(">", pc::RemoveService);
        const int services = w.addList({"Выбранные ПМУ", "Код"}, pc::Services);
        w.into(0);
        close_ = w.addButton("Закрыть", pc::Close);

        // The grey conditions of the positions and workplaces lists look into these sets, so they
        // are filled before the lists exist.
        readSets();
        positionList_ = std::make_unique<lib::ViewBrowse>(w, ds1_, positionList());

        LinkPanelHooks workplaceHooks;
        workplaceHooks.fillLink = [this](rt::TableCopy& ds2) {
            ds2.record().setInteger(fieldOf(ds2, "DS2:COD"), code_);
            // add() has just fetched the candidate, so BB3's buffer holds the workplace to link.
            // With code_ 0 no position is current, and the false answer keeps a link to position 0
            // out of DS2.
            ds2.record().setInteger(fieldOf(ds2, "DS2:RM"), bb3_.record().integer(fieldOf(bb3_, "BB3:RM")));
            return code_ != 0;
        };
        workplaceHooks.changed = [this] {
            // The first link of a position turns its grey columns normal, and the removal of its
            // last one greys them, so the sets are read again before the redraw. The services
            // panel needs no such hook, because no colour here depends on DP3.
            readSets();
            positionList_->Refresh();
        };
        // The links list's lookup and the candidates list use the same BB3 buffer, so resetting
        // the candidates to the current record brings them to the linked workplace.
        workplaceHooks.followLinked = [this] { workplaces_->candidates().ResetToCurrent(); };
        workplaceHooks.findButton = findWorkplace_;
        workplaceHooks.findOver = "clip(BB3:NAME)";
        WorkplaceLinkSetup setup;
        setup.list = workplaces;
        setup.links = &ds2_;
        setup.codeField = "DS2:COD";
        setup.workplaceField = "DS2:RM";
        setup.key = "DS2:KNUM";
        setup.code = [this] { return code_; };
        workplaces_ = std::make_unique<LinkPanel>(w, ds2_, workplaceLinkList(setup, bb3_), bb3_,
                                                  allWorkplaceList(allWorkplaces), addWorkplace,
                                                  removeWorkplace, std::move(workplaceHooks));

        LinkPanelHooks serviceHooks;
        serviceHooks.fillLink = [this](rt::TableCopy& dp3) {
            dp3.record().setInteger(fieldOf(dp3, "DP3:COD"), code_);
            dp3.record().setText(fieldOf(dp3, "DP3:ID"), tree_->selectedServiceId());
            return code_ != 0;
        };
        // The services come from a tree, so this panel has no candidates list: choose stands in
        // for the fetch, and fillLink then asks the tree for the id.
        serviceHooks.choose = [this] { return tree_->serviceSelected(); };
        tree_ = std::make_unique<lib::ServiceTree>(w, tree, lib::ServiceTreeStyle::position());
        lib::ServiceListSetup serviceSetup;
        serviceSetup.list = services;
        serviceSetup.links = &dp3_;
        serviceSetup.codeField = "DP3:COD";
        serviceSetup.idField = "DP3:ID";
        serviceSetup.key = "DP3:KVP";
        serviceSetup.code = [this] { return code_; };
        serviceSetup.withSection = false;
        services_ = std::make_unique<LinkPanel>(w, dp3_, lib::serviceLinkList(serviceSetup, smu3_),
                                                addService, removeService, std::move(serviceHooks));
    }

    // true: the window closes.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::OpenWindow) {
            workplaces_->windowShown();
            services_->windowShown();
        }
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            if (ev.control == find_) {
                findIn(*positionList_, lib::positionSearchText(), find_);
                return false;
            }
            if (ev.control == findService_) {
                tree_->find(findService_);
                return false;
            }
            // The fetch leaves the chosen position in DS1's buffer for the caller, and RESPONSE 1
            // makes runLinkWindow() report a selection. select_ is 0 when the window was not
            // opened for selecting.
            if (ev.control == select_ && select_ != 0 && positionList_->FetchSelected()) {
                glo::thread().RESPONSE = 1;
                return true;
            }
        }
        if (ev.number == rt::event::NewSelection && ev.control == sheet_)
            w_.post(rt::event::AfterResize); // a list on a tab not shown before measures its page now
        // A press taken by one panel stops here. Other events answer false and go on through both
        // panels, the tree and the positions list.
        if (workplaces_->take(ev) || services_->take(ev))
            return false;
        tree_->take(ev);
        // TakeEvent() stands first in the condition so that the list gets the opening event too;
        // the master is then followed even if the list reports no new row.
        if (positionList_->TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow)
            followPosition();
        return false;
    }

private:
    void readSets()
    {
        withKinds_ = codesOf(d1_, "D1:KRMPP", "D1:RM");
        withWorkplaces_ = codesOf(ds2_, "DS2:KNUM", "DS2:COD");
    }

    void followPosition()
    {
        // code_ must be settled before the restarts, because the panels' ranges read it. An empty
        // list leaves 0, and the panels then look for links of code 0.
        code_ = 0;
        if (!positionList_->rows().empty() && positionList_->FetchSelected())
            code_ = int(ds1_.record().integer(fieldOf(ds1_, "DS1:COD")));
        workplaces_->restart();
        services_->restart();
    }

    lib::BrowseDescription positionList()
    {
        lib::BrowseDescription d;
        d.list = positions_;
        const int cod = fieldOf(ds1_, "DS1:COD");
        d.columns = {{cod, "@n_5"},
                     {fieldOf(ds1_, "DS1:NAME"), "@s100"},
                     {fieldOf(ds1_, lib::specialtyLabel().c_str()), "@s250"},
                     {fieldOf(ds1_, "DS1:COMM"), "@s255"}};
        d.orders = {lib::BrowseOrder(keyOf(ds1_, "DS1:KNUM"), cod)};
        const auto noWorkplace = [this, cod] {
            return withWorkplaces_.count(long(ds1_.record().integer(cod))) == 0;
        };
        // Columns count from 1, so a position without workplaces is grey in its name and
        // specialty, while the code and comment keep their colours.
        d.colours = {{noWorkplace, -1, Grey, -1, Grey, 2}, {noWorkplace, -1, Grey, -1, Grey, 3}};
        d.insertButton = insert_;
        d.changeButton = change_;
        d.deleteButton = delete_;
        d.selectButton = select_;
        d.form = [] { lib::callProcedure("UPDS1"); };
        return d;
    }

    // A workplace without requirements has a grey name.
    lib::BrowseDescription allWorkplaceList(int list)
    {
        lib::BrowseDescription d = workplaceCandidateList(list, bb3_);
        const int rm = fieldOf(bb3_, "BB3:RM");
        const auto noKinds = [this, rm] { return withKinds_.count(long(bb3_.record().integer(rm))) == 0; };
        d.colours = {{noKinds, -1, Grey, -1, Grey, 2}};
        return d;
    }

    rt::Window& w_;
    rt::TableCopy& ds1_ = openedTable("DS1");
    rt::TableCopy& ds2_ = openedTable("DS2");
    rt::TableCopy& dp3_ = openedTable("DP3");
    rt::TableCopy& bb3_ = openedTable("BB3");
    rt::TableCopy& d1_ = openedTable("D1");
    rt::TableCopy& smu3_ = openedTable("SMU3");
    int code_ = 0;
    int positions_ = 0, insert_ = 0, change_ = 0, delete_ = 0, find_ = 0, select_ = 0, sheet_ = 0, close_ = 0;
    int findWorkplace_ = 0, findService_ = 0;
    // Declared before the lists, so they are destroyed after them and the colour conditions do not
    // outlive what they read.
    std::set<long> withKinds_, withWorkplaces_;
    std::unique_ptr<lib::ViewBrowse> positionList_;
    std::unique_ptr<lib::ServiceTree> tree_;
    std::unique_ptr<LinkPanel> workplaces_, services_;
};

} // namespace

void BRDS1()
{
    // The tables are opened before PositionLinks is made, because its constructor already reads D1
    // and DS2 whole.
    OpenTables tables{"BB3", "D1", "DS1", "DS2", "DP3", "SMU0", "SMU1", "SMU2", "SMU3"};
    const bool selecting = glo::thread().REQUEST == glo::request::Select;
    // 2 is set in advance, so that closing without a choice does not pass on a 1 left by an
    // earlier window.
    glo::thread().RESPONSE = 2;
    rt::Window w("Врачебные должности");
    PositionLinks window(w, selecting);
    runLinkWindow(w, pc::Positions, [&window](const rt::Event& ev) { return window.take(ev); });
}

void registerPositionLinks()
{
    lib::registerProcedure("BRDS1", BRDS1);
}

} // namespace standards
