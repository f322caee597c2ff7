// "Отделение - вид и РМ": the department kinds (BB5) with three link panels: device kinds (LV),
// medical services (BB5P) and workplaces (BB5R). Away from the centre the services and workplace
// buttons are hidden; the device kinds stay linkable at every level.
#include "standards/department_links.h"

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

namespace dc = departmentLinkControl;

// Colours are packed as red + green * 256 + blue * 65536, so 255 alone is pure red, and Grey comes
// to 12632256 (0xC0C0C0).
constexpr int Red = 255;
constexpr int Grey = 192 + 192 * 256 + 192 * 65536;
constexpr int NoKindPink = 255 + 128 * 256 + 128 * 65536;

// The constructor builds the controls, lists and panels; after that everything runs from take().
// The shared state is kod_, the code of the current department: the link ranges and the new links
// both read it, so a change of department has to go through followDepartment().
class DepartmentLinks {
public:
    // Each into() call sets where the next controls go, so the order of the add calls is the
    // layout. The panels come last because they need the control numbers.
    DepartmentLinks(rt::Window& w, bool selecting) : w_(w)
    {
        showDeleted_ = w.addCheck("Показать удаленные", dc::ShowDeletedDepartments);
        departments_ = w.addList({"Отделение", "Комментарий", "Код"}, dc::Departments);
        find_ = w.addButton("Найти", dc::Find);
        // Without selection the button is not made and select_ stays 0, which take() and the
        // department list both have to allow for.
        if (selecting) {
            w.sameLine();
            select_ = w.addButton("Выбрать", dc::Select);
        }

        const int sheet = w.addSheet(dc::Sheet);
        sheet_ = sheet;
        w.into(w.addTab(sheet, "Вид"));
        const int kinds = w.addList({"Вид в отделении", "Отделение", "Ссылка на вид"}, dc::Kinds);
        w.addLabel("Кол-во:");
        w.sameLine();
        kindCount_ = w.addLabel("", dc::KindCount);
        const int addKind = w.addButton("<", dc::AddKind);
        w.sameLine();
        const int removeKind = w.addButton(">", dc::RemoveKind);
        w.sameLine();
        showDeletedKinds_ = w.addCheck("Показать удаленные", dc::ShowDeletedKinds);
        const int allKinds = w.addList({"Наименование вида", "Системный код вида"}, dc::AllKinds);
        findKind_ = w.addButton("Найти", dc::FindKind);

        w.into(w.addTab(sheet, "ПМУ"));
        const int tree = w.addTree({"ПМУ для выбора"}, dc::ServiceTree);
        findService_ = w.addButton("Найти", dc::FindService);
        w.sameLine();
        const int addService = w.addButton("<", dc::AddService);
        w.sameLine();
        const int removeService = w.addButton(">", dc::RemoveService);
        const int services = w.addList({"Выбранные ПМУ", "Буква", "Тип", "Класс", "Вид", "ID"}, dc::Services);
        w.addLabel("Кол-во:");
        w.sameLine();
        serviceCount_ = w.addLabel("", dc::ServiceCount);

        w.into(w.addTab(sheet, "РМ"));
        const int workplaces = w.addList({"Код РМ", "Выбранные РМ", "Код подразделения"}, dc::Workplaces);
        w.addLabel("Кол-во:");
        w.sameLine();
        workplaceCount_ = w.addLabel("", dc::WorkplaceCount);
        const int addWorkplace = w.addButton("<", dc::AddWorkplace);
        w.sameLine();
        const int removeWorkplace = w.addButton(">", dc::RemoveWorkplace);
        const int allWorkplaces = w.addList({"Код РМ", "Наименование РМ"}, dc::AllWorkplaces);
        findWorkplace_ = w.addButton("Найти", dc::FindWorkplace);
        w.addLabel("Нет МИ");
        w.sameLine();
        w.addLabel("Нет отделения");
        // Back to the window itself, otherwise the close button would land on the workplace tab.
        w.into(0);
        close_ = w.addButton("Закрыть", dc::Close);

        // Read before the lists are described, since the colours of the full workplace list are
        // decided from these sets.
        readSets();
        departmentList_ = std::make_unique<lib::ViewBrowse>(w, bb5_, departmentList());

        LinkPanelHooks kindHooks;
        // The department comes from kod_ and the kind from the BB4 record buffer, so that buffer
        // must hold the candidate row at the time of the call. The answer is false while no
        // department is current (kod_ is 0).
        kindHooks.fillLink = [this](rt::TableCopy& lv) {
            lv.record().setInteger(fieldOf(lv, "LV:KOD"), kod_);
            lv.record().setInteger(fieldOf(lv, "LV:VID"), bb4_.record().integer(fieldOf(bb4_, "BB4:V")));
            return kod_ != 0;
        };
        kindHooks.askBeforeRemove = false;
        kindHooks.throughRoutine = true;
        kindHooks.centreOnly = false;
        // The set is read again first because the grey names of the full list are tested against
        // it, not against the table.
        kindHooks.changed = [this] {
            readKinds();
            departmentList_->Refresh();
        };
        kindHooks.followLinked = [this] { positionKind(); };
        kindHooks.findButton = findKind_;
        kindHooks.findOver = "BB4:NAME";
        kinds_ = std::make_unique<LinkPanel>(w, lv_, kindList(kinds), bb4_, allKindList(allKinds), addKind,
                                             removeKind, std::move(kindHooks));

        LinkPanelHooks serviceHooks;
        // tree_ is assigned only further down; that works because the hook captures this and looks
        // at tree_ when it is called, not when it is made.
        serviceHooks.fillLink = [this](rt::TableCopy& b5p) {
            b5p.record().setInteger(fieldOf(b5p, "B5P:KOD"), kod_);
            b5p.record().setText(fieldOf(b5p, "B5P:ID"), tree_->selectedServiceId());
            return kod_ != 0;
        };
        serviceHooks.choose = [this] { return tree_->serviceSelected(); };
        tree_ = std::make_unique<lib::ServiceTree>(w, tree, lib::ServiceTreeStyle::department());
        services_ = std::make_unique<LinkPanel>(w, b5p_, serviceList(services), addService, removeService,
                                                std::move(serviceHooks));

        LinkPanelHooks workplaceHooks;
        workplaceHooks.fillLink = [this](rt::TableCopy& b5r) {
            b5r.record().setInteger(fieldOf(b5r, "B5R:KOD"), kod_);
            b5r.record().setInteger(fieldOf(b5r, "B5R:RM"), bb3_.record().integer(fieldOf(bb3_, "BB3:RM")));
            return kod_ != 0;
        };
        // A link added or removed can change whether a workplace belongs to a department at all,
        // so withDepartment_ has to be rebuilt from BB5R.
        workplaceHooks.changed = [this] { readSets(); };
        // Both lists of this panel are built on bb3_, so no record has to be copied first, unlike
        // in positionKind().
        workplaceHooks.followLinked = [this] { workplaces_->candidates().ResetToCurrent(); };
        workplaceHooks.findButton = findWorkplace_;
        workplaceHooks.findOver = "clip(BB3:NAME)";
        workplaces_ = std::make_unique<LinkPanel>(w, b5r_, workplaceList(workplaces), bb3_,
                                                  allWorkplaceList(allWorkplaces), addWorkplace,
                                                  removeWorkplace, std::move(workplaceHooks));
    }

    // true: the window closes.
    bool take(const rt::Event& ev)
    {
        // The event does not stop here: it goes on to the panels and the tree, and unless a panel
        // takes it, the last test below loads the first department.
        if (ev.number == rt::event::OpenWindow) {
            kinds_->windowShown();
            services_->windowShown();
            workplaces_->windowShown();
        }
        // Zero is excluded because select_ is 0 when there is no such button, and an event without
        // a control would match it.
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            // The filter reads the check box itself, so restarting the list is enough to apply it.
            // The current row may then be another department, hence the links are followed anew.
            if (ev.control == showDeleted_) {
                departmentList_->ResetToStart();
                followDepartment();
                return false;
            }
            // One check box governs both kind lists, so both restart; the department stays the
            // same and only the kind count is renewed.
            if (ev.control == showDeletedKinds_) {
                kinds_->linked().ResetToStart();
                kinds_->candidates().ResetToStart();
                countKinds();
                return false;
            }
            if (ev.control == find_) {
                findIn(*departmentList_, "clip(B5:NAME) & ' ' & clip(B5:COMM)", find_);
                return false;
            }
            if (ev.control == findService_) {
                tree_->find(findService_);
                return false;
            }
            // FetchSelected() comes last in the test, so it runs only for this button. If it fails
            // the window stays open and the response keeps the 2 set by BRBB5PR.
            if (ev.control == select_ && select_ != 0 && departmentList_->FetchSelected()) {
                glo::thread().RESPONSE = 1;
                return true;
            }
        }
        if (ev.number == rt::event::NewSelection && ev.control == sheet_)
            w_.post(rt::event::AfterResize); // a list on a tab not shown before measures its page now
        // The panels are asked in turn and the first to take the event ends the search; the tree
        // and the department list then do not see it.
        if (kinds_->take(ev) || workplaces_->take(ev) || services_->take(ev)) {
            counts();
            return false;
        }
        tree_->take(ev);
        if (departmentList_->TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow)
            followDepartment();
        return false;
    }

private:
    void readSets()
    {
        // D1 gives the workplaces that have requirements, BB5R those linked to some department.
        // Both sets cover the whole table, not only the current department.
        withKinds_ = codesOf(d1_, "D1:KRMPP", "D1:RM");
        withDepartment_ = codesOf(b5r_, "B5R:KRM", "B5R:RM");
    }

    // The kinds the current department holds, for the grey names of the full list.
    void readKinds() { linkedKinds_ = codesWith(lv_, "LV:KKV", "LV:KOD", kod_, "LV:VID"); }

    // A new current department: its links from the start.
    void followDepartment()
    {
        // Zeroed first, so that an empty department list, or a row that cannot be read, leaves no
        // code behind from the previous department. The panels then restart with code 0, and the
        // fillLink hooks refuse to add links.
        kod_ = 0;
        if (!departmentList_->rows().empty() && departmentList_->FetchSelected())
            kod_ = int(bb5_.record().integer(fieldOf(bb5_, "B5:KOD")));
        // Must precede the restart of the kind panel, whose full list colours its rows from this
        // set.
        readKinds();
        kinds_->restart();
        services_->restart();
        workplaces_->restart();
        counts();
    }

    // The numbers come from the rows the linked lists hold, so this has to follow a restart or
    // change of those lists, not precede it.
    void counts()
    {
        countKinds();
        w_.setText(workplaceCount_, std::to_string(workplaces_->linked().rows().size()));
        w_.setText(serviceCount_, std::to_string(services_->linked().rows().size()));
    }

    void countKinds() { w_.setText(kindCount_, std::to_string(kinds_->linked().rows().size())); }

    // The full kind list stands on the kind of the highlighted link.
    void positionKind()
    {
        // A blank name means the lookup found no kind and cleared the record; the full list then
        // stays where it is.
        if (rt::clip(ab4_.record().text(fieldOf(ab4_, "AB4:NAME"))).empty())
            return;
        // The linked list reads its kinds into ABB4 while the full list works on BB4, so the
        // record is carried over before the list is positioned.
        bb4_.record() = ab4_.record();
        kinds_->candidates().ResetToCurrent();
    }

    bool showingDeleted(int check) const { return w_.value(check) == "1"; }

    lib::BrowseDescription departmentList()
    {
        lib::BrowseDescription d;
        d.list = departments_;
        const int name = fieldOf(bb5_, "B5:NAME");
        const int del = fieldOf(bb5_, "B5:DEL");
        d.columns = {{name, "@s200"}, {fieldOf(bb5_, "B5:COMM"), "@s255"}, {fieldOf(bb5_, "B5:KOD"), "@n_5"}};
        d.orders = {lib::BrowseOrder(keyOf(bb5_, "B5:KNAME"), name)};
        // Any non-blank text in the field counts as deleted; its content is not examined.
        const auto deleted = [this, del] { return !rt::clip(bb5_.record().text(del)).empty(); };
        d.filter = [this, deleted] { return showingDeleted(showDeleted_) || !deleted(); };
        d.colours = {{deleted, Red, -1, Red, -1, 1}};
        d.selectButton = select_;
        d.popup = true;
        d.form = [] { lib::callProcedure("UPBB5"); };
        return d;
    }

    // The kind of a link is read through ABB4 rather than BB4. Reading it through BB4 would
    // overwrite the candidate row that fillLink takes the new kind from.
    lib::BrowseDescription kindList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int vid = fieldOf(lv_, "LV:VID");
        const int name = fieldOf(ab4_, "AB4:NAME");
        // The name is not a field of LV, so the column has no field number and takes its text from
        // the record that the lookup has just read.
        d.columns = {{-1, "@s255", -1, [this, name] { return ab4_.record().text(name); }},
                     {fieldOf(lv_, "LV:KOD"), "@n_5"},
                     {vid, "@n_5"}};
        // The kind, read for each row; cleared when it is missing.
        d.lookup = [this, vid] {
            ab4_.record().clear();
            ab4_.record().setInteger(fieldOf(ab4_, "AB4:V"), lv_.record().integer(vid));
            if (ab4_.get(keyOf(ab4_, "AB4:KVID")) != 0)
                ab4_.record().clear();
        };
        // A link whose kind is missing passes even with deleted kinds hidden: the lookup cleared
        // the record, so the deletion mark is blank. It shows with an empty name and can still be
        // removed.
        d.filter = [this] {
            return showingDeleted(showDeletedKinds_) ||
                   rt::clip(ab4_.record().text(fieldOf(ab4_, "AB4:DEL"))).empty();
        };
        // The range value is a function, so a restart after kod_ changes reads the new
        // department's links without a new description.
        listLinksOf(d, lv_, "LV:KKV", "LV:KOD", [this] { return long(kod_); });
        return d;
    }

    lib::BrowseDescription allKindList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(bb4_, "BB4:NAME");
        const int v = fieldOf(bb4_, "BB4:V");
        d.columns = {{name, "@s255"}, {v, "@n_5"}};
        d.orders = {lib::BrowseOrder(keyOf(bb4_, "BB4:KNAME"), name)};
        const auto deleted = [this] {
            return !rt::clip(bb4_.record().text(fieldOf(bb4_, "BB4:DEL"))).empty();
        };
        // Tested in memory for each row, which spares a read of LV but relies on readKinds()
        // having run since the last change of links or department.
        const auto linked = [this, v] { return linkedKinds_.count(long(bb4_.record().integer(v))) != 0; };
        d.filter = [this, deleted] { return showingDeleted(showDeletedKinds_) || !deleted(); };
        d.colours = {{linked, Grey, -1, Grey, -1, 1}, {deleted, Red, -1, Red, -1, 1}};
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    lib::BrowseDescription serviceList(int list)
    {
        lib::ServiceListSetup setup;
        setup.list = list;
        setup.links = &b5p_;
        setup.codeField = "B5P:KOD";
        setup.idField = "B5P:ID";
        setup.key = "B5P:KNUM";
        // Read at each call, as in the kind list, so the same description serves every department.
        setup.code = [this] { return kod_; };
        setup.withSection = true;
        return lib::serviceLinkList(setup, smu3_);
    }

    lib::BrowseDescription workplaceList(int list)
    {
        WorkplaceLinkSetup setup;
        setup.list = list;
        setup.links = &b5r_;
        setup.codeField = "B5R:KOD";
        setup.workplaceField = "B5R:RM";
        setup.key = "B5R:KNUM";
        setup.code = [this] { return kod_; };
        setup.showCode = true;
        return workplaceLinkList(setup, bb3_);
    }

    // Without requirements pink, with requirements but in no department grey.
    lib::BrowseDescription allWorkplaceList(int list)
    {
        lib::BrowseDescription d = workplaceCandidateList(list, bb3_);
        const int rm = fieldOf(bb3_, "BB3:RM");
        const auto noKinds = [this, rm] { return withKinds_.count(long(bb3_.record().integer(rm))) == 0; };
        const auto noDepartment = [this, rm] {
            return withDepartment_.count(long(bb3_.record().integer(rm))) == 0;
        };
        // A workplace in neither set meets both conditions, for example one just entered with no
        // requirements and no department; the pink entry therefore stands before the grey one.
        d.colours = {{noKinds, -1, NoKindPink, -1, NoKindPink, 2}, {noDepartment, -1, Grey, -1, Grey, 2}};
        return d;
    }

    rt::Window& w_;
    // These references are bound while the object is being constructed, before the constructor
    // body runs, so the tables must already be open; BRBB5PR sees to that.
    rt::TableCopy& bb5_ = openedTable("BB5");
    rt::TableCopy& bb4_ = openedTable("BB4");
    rt::TableCopy& ab4_ = openedTable("ABB4");
    rt::TableCopy& bb3_ = openedTable("BB3");
    rt::TableCopy& lv_ = openedTable("LV");
    rt::TableCopy& b5p_ = openedTable("BB5P");
    rt::TableCopy& b5r_ = openedTable("BB5R");
    rt::TableCopy& d1_ = openedTable("D1");
    rt::TableCopy& smu3_ = openedTable("SMU3");
    // Zero stands for no current department.
    int kod_ = 0;
    int showDeleted_ = 0, departments_ = 0, find_ = 0, select_ = 0, sheet_ = 0, close_ = 0;
    int kindCount_ = 0, showDeletedKinds_ = 0, findKind_ = 0;
    int findService_ = 0, serviceCount_ = 0;
    int workplaceCount_ = 0, findWorkplace_ = 0;
    std::set<long> linkedKinds_, withKinds_, withDepartment_;
    std::unique_ptr<lib::ViewBrowse> departmentList_;
    std::unique_ptr<lib::ServiceTree> tree_;
    // Declared after the tree and the department list, so destroyed before them; the hooks of
    // these panels use both.
    std::unique_ptr<LinkPanel> kinds_, services_, workplaces_;
};

} // namespace

// Runs the window until take() answers true. The tables are declared first and so outlive the
// window and the lists that refer to them.
void BRBB5PR()
{
    OpenTables tables{"BB3", "BB4", "ABB4", "BB5",  "BB5P", "BB5R",
                      "D1",  "LV",  "SMU0", "SMU1", "SMU2", "SMU3"};
    const bool selecting = glo::thread().REQUEST == glo::request::Select;
    // The default answer, in force however the window closes; only a completed selection replaces
    // it with 1, leaving the chosen department in the BB5 buffer.
    glo::thread().RESPONSE = 2;
    rt::Window w("Отделение - вид и РМ");
    DepartmentLinks window(w, selecting);
    runLinkWindow(w, dc::Departments, [&window](const rt::Event& ev) { return window.take(ev); });
}

void registerDepartmentLinks()
{
    lib::registerProcedure("BRBB5PR", BRBB5PR);
}

} // namespace standards
