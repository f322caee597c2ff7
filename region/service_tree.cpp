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
#include "library/windows/event_table.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace region {

namespace {

// Gives the caption of the tree's root. Kinds 2 and 3 share one because treeKind accepts both in
// the same tree; any number outside 0 to 3 gets the general caption.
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

// Control numbers of the window, filled once by buildWindow and then used to connect buttons to
// the lists, the tree and the handlers.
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
    // Leaves the tabs, so the close button belongs to the window itself and not to the second tab.
    w.into(0);
    c.close = w.addButton("Закрыть", "?CLOSE");
    return c;
}

// The window: the organisations' tree beside the kinds of works, the hospitals' list, and one
// handler an event it answers.
class ServiceTree {
public:
    ServiceTree(lib::UpdateForm& form, int kind);

    void run();

private:
    lib::BrowseDescription worksDescription() const;
    OrganisationTreeKind treeKind();
    lib::BrowseDescription hospitalsDescription() const;
    void take(const rt::Event& ev);
    // The form's first event: away from select mode the select buttons hide.
    void opened();
    void closeWindow();
    void chooseOrganisation();
    void chooseHospital();
    void find();
    // The caller's organisation becomes the current row once the tree shows it.
    void locateChoice();

    // Members are initialised in the order they are declared, and that order is needed: the
    // controls are built in w_, and the lists and the tree take their control numbers from c_ and
    // their mode from selectMode_.
    lib::UpdateForm& form_;
    const int kind_;
    const bool selectMode_;
    // The caller's choice: the code alone, looked up once the tree is there.
    std::string locate_;
    rt::Window w_{"Организации"};
    const Controls c_ = buildWindow(w_);
    rt::TableCopy& kinds_ = data::threadTable(S4VIDD::table.number);
    // The kinds of works, whose chosen one colours the organisations that do it.
    lib::ViewBrowse works_{w_, kinds_, worksDescription()};
    OrganisationTree tree_{w_, c_.tree, treeKind(), selectMode_};
    // The hospitals registered as organisations.
    lib::ViewBrowse hospitals_{w_, organisations(), hospitalsDescription()};
    lib::WindowResizer resizer_;
    // Covers the buttons this class answers itself. The insert, change and delete buttons are
    // handed to the tree and to the hospitals' list instead.
    const lib::EventTable<ServiceTree> handlers_{{c_.close, &ServiceTree::closeWindow},
                                                 {c_.select, &ServiceTree::chooseOrganisation},
                                                 {c_.hospitalSelect, &ServiceTree::chooseHospital},
                                                 {c_.find, &ServiceTree::find}};
};

// The caller's code is copied out of the AA_RO1 buffer before the tree and the hospitals' list
// exist, because the list reads its rows into that same buffer.
ServiceTree::ServiceTree(lib::UpdateForm& form, int kind)
    : form_(form), kind_(kind), selectMode_(form.RQ == glo::request::Select),
      locate_(selectMode_ ? std::string(rt::clip(organisations().record().text(AA_RO1::OKPO.index)))
                          : std::string())
{
    tree_.INS = c_.insert;
    tree_.CHA = c_.change;
    tree_.DEL = c_.erase;
    // Outside select mode the tree gets no select button, just as hospitalsDescription leaves it
    // out for the hospitals.
    if (selectMode_)
        tree_.SEL = c_.select;
}

lib::BrowseDescription ServiceTree::worksDescription() const
{
    lib::BrowseDescription worksList;
    worksList.list = c_.works;
    worksList.columns = {{S4VIDD::NAME.index, "@s120"}};
    worksList.orders = {lib::BrowseOrder(S4VIDD::KKOD.index)};
    worksList.noUpdate = 1;
    worksList.popupUpdates = false;
    return worksList;
}

OrganisationTreeKind ServiceTree::treeKind()
{
    // The test lets kinds 2 and 3 through together, whatever kind_ is, while the caption follows
    // kind_.
    OrganisationTreeKind treeKind{
        kind_, [](int k) { return k == 2 || k == 3; }, serviceRoot(kind_), "UPAA_RO1REM", true, true};
    // Tells the tree which kind of works to colour by. It is evaluated at the time of the call, so
    // it follows the selection in the works list; 0 means no kind could be fetched.
    treeKind.chosenWork = [this]() -> long {
        if (!works_.FetchSelected())
            return 0;
        return long(kinds_.record().integer(S4VIDD::KOD.index));
    };
    return treeKind;
}

lib::BrowseDescription ServiceTree::hospitalsDescription() const
{
    lib::BrowseDescription hospitalList;
    hospitalList.list = c_.hospitals;
    hospitalList.columns = {
        {AA_RO1::NAME.index, "@s125"}, {AA_RO1::OKPO.index, "@s11"}, {AA_RO1::VID.index, "@s20"}};
    hospitalList.orders = {lib::BrowseOrder(AA_RO1::KNAME.index)};
    // This tab shows organisations of kind 4 regardless of the kind the tree was opened with.
    hospitalList.filter = [] { return organisationKind(organisations().record()) == 4; };
    hospitalList.insertButton = c_.hospitalInsert;
    hospitalList.changeButton = c_.hospitalChange;
    hospitalList.deleteButton = c_.hospitalDelete;
    if (selectMode_)
        hospitalList.selectButton = c_.hospitalSelect;
    hospitalList.form = [] {
        // Set before each call of the card, to the same number the filter above keeps.
        glo::process().MODE = "4";
        lib::callProcedure("UPAA_RO1REM");
    };
    return hospitalList;
}

// Opens the window, passes its events to take until the loop ends, then shuts down the tree and
// the resizer. The forget guard is a local object, so it acts last, when the method returns.
void ServiceTree::run()
{
    resizer_.Init(w_, 0, true);
    form_.Open(w_, c_.tree);
    lib::ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &ServiceTree::take);
    tree_.Kill();
    resizer_.Kill();
}

// The order is fixed: resizer and form first, then the buttons of the handler table, then the
// lists, and the tree at the end. A button found in the table stops the event there.
void ServiceTree::take(const rt::Event& ev)
{
    resizer_.TakeEvent(ev.number);
    if (form_.TakeEvent(ev) && !selectMode_)
        opened();
    if (ev.number == rt::event::Accepted && handlers_.take(*this, ev))
        return;
    // The works list has to take the event before the tree is refreshed, because the colouring
    // asks it for the selected kind.
    works_.TakeEvent(ev);
    hospitals_.TakeEvent(ev);
    // Another kind of works chosen: every organisation is coloured anew.
    if (ev.control == c_.works && (ev.number == rt::event::Accepted || ev.number == rt::event::NewSelection))
        tree_.RefreshCurrent();
    else if (tree_.TakeEvent(ev))
        locateChoice();
}

void ServiceTree::opened()
{
    w_.hide(c_.select);
    w_.hide(c_.hospitalSelect);
}

void ServiceTree::closeWindow()
{
    // RS tells the caller how the window ended: 2 for closing without a choice, 1 when one of the
    // select buttons fetched a record.
    form_.RS = 2;
    w_.close();
}

void ServiceTree::chooseOrganisation()
{
    // If no organisation can be fetched, for example because the current row is not one, the
    // window stays open and RS is not set.
    if (selectMode_ && tree_.fetchOrganisation()) {
        form_.RS = 1;
        w_.close();
    }
}

void ServiceTree::chooseHospital()
{
    if (selectMode_ && hospitals_.FetchSelected()) {
        form_.RS = 1;
        w_.close();
    }
}

void ServiceTree::find()
{
    tree_.SearchDialog(c_.find, 2, "clip(RO1:NAME)");
}

void ServiceTree::locateChoice()
{
    // Does its work once. The code is cleared after the first use, so later tree events do not
    // pull the selection back to the caller's organisation.
    if (!selectMode_ || locate_.empty())
        return;
    tree_.selectKey(locate_);
    locate_.clear();
}

} // namespace

// Prepares the tables and the kind number, then runs the window. Locals are destroyed in reverse
// order, so vid, declared first, outlives the tables and the protocol.
void TRAA_RO11REM()
{
    std::string vid; // the kind number, bound for the evaluator while the window is open
    lib::WindowProtocol protocol;
    WindowTables tables{"AA_RO1", "AA_RO1LIZVID", "AA_RO1VD", "AA17", "S2OKATO", "S4VIDD"};
    // Done before the window is built, so the tree and the lists are filled after the removal.
    removeUnfinishedOrganisations();
    const int kind = treeKindNumber();
    // Kind 2 becomes the text "2" under the name VID. The value is set before it is bound and
    // before the tree is created.
    vid = std::to_string(kind);
    rt::currentBindings().bindVariable("VID", vid);
    // The temporary object lives until run returns, so the window and its lists are gone before
    // the tables and the protocol are released.
    ServiceTree(protocol.form(), kind).run();
}

} // namespace region
