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
#include "library/windows/event_table.h"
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

namespace {

int addTree(rt::Window& w)
{
    const int tree = w.addTree({""}, "?Q:BR");
    w.setTreeIcons(tree, {"~BUL_B.BMP", "~fold.bmp", "~foldop.bmp", "~Pick.ICO"});
    return tree;
}

// The tree of one kind of organisations, and one handler an event it answers.
class OrganisationsWindow {
public:
    OrganisationsWindow(lib::UpdateForm& form, int kind);

    void run();

private:
    void take(const rt::Event& ev);
    // The form's first event: away from select mode "Выбрать" hides; the caller's choice is sought.
    void opened();
    void closeWindow();
    // Only an organisation is chosen; the root and the regions are not.
    void choose();
    // At the open-window event and after each change of the tree's selection, until the attempt
    // after a change of selection.
    void locateChoice(bool afterChange);

    lib::UpdateForm& form_;
    const int kind_;
    const bool selectMode_;
    rt::Window w_{"Организации"};
    const int tree_ = addTree(w_);
    const int sel_ = w_.addButton("Выбрать", "?BSEL");
    const int ins_ = w_.addButton("Добавить", "?BINS:2");
    const int cha_ = w_.addButton("Изменить", "?BCHAN:2");
    const int del_ = w_.addButton("Удалить", "?BDEL:2");
    const int close_ = w_.addButton("Закрыть", "?CLOSE");
    OrganisationTree organisations_{
        w_, tree_, {kind_, [kind = kind_](int k) { return k == kind; }, rootText(kind_), "UPAA_RO1"}, true};
    // The caller's choice (its code and name), looked up once the tree is there.
    std::string locate_ = selectMode_ ? organisations_.nodeKey() : std::string();
    const lib::EventTable<OrganisationsWindow> handlers_{{close_, &OrganisationsWindow::closeWindow},
                                                         {sel_, &OrganisationsWindow::choose}};
};

OrganisationsWindow::OrganisationsWindow(lib::UpdateForm& form, int kind)
    : form_(form), kind_(kind), selectMode_(form.RQ == glo::request::Select)
{
    organisations_.INS = ins_;
    organisations_.CHA = cha_;
    organisations_.DEL = del_;
    if (selectMode_)
        organisations_.SEL = sel_;
}

void OrganisationsWindow::run()
{
    form_.Open(w_, tree_);
    lib::ForgetWindow forget{form_};
    lib::takeEvents(w_, *this, &OrganisationsWindow::take);
    organisations_.Kill();
}

void OrganisationsWindow::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev))
        opened();
    if (handlers_.take(*this, ev))
        return;
    if (organisations_.TakeEvent(ev))
        locateChoice(true);
}

void OrganisationsWindow::opened()
{
    if (!selectMode_)
        w_.hide(sel_);
    locateChoice(false);
}

void OrganisationsWindow::closeWindow()
{
    form_.RS = 2;
    w_.close();
}

void OrganisationsWindow::choose()
{
    if (selectMode_ && organisations_.fetchOrganisation()) {
        form_.RS = 1;
        w_.close();
    }
}

void OrganisationsWindow::locateChoice(bool afterChange)
{
    if (!selectMode_ || locate_.empty())
        return;
    organisations_.selectKey(locate_);
    if (afterChange)
        locate_.clear();
}

} // namespace

void TRAA_RO11()
{
    std::string vid; // the kind number, bound for the evaluator while the window is open
    lib::WindowProtocol protocol;
    WindowTables tables{"AA_RO1", "AAA1", "S2OKATO"};
    removeUnfinishedOrganisations();
    const int kind = treeKindNumber();
    vid = std::to_string(kind);
    rt::currentBindings().bindVariable("VID", vid);
    OrganisationsWindow(protocol.form(), kind).run();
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
