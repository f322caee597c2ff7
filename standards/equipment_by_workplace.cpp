// "Оснащение": the equipment standard by workplace. The workplaces, the device kinds the highlighted
// one requires with the hospital types that have quantities, the products of the highlighted kind,
// and the quantity editor of that requirement. Workplaces and requirements are edited through their
// forms; away from the centre the window only shows.
#include "standards/equipment_by_workplace.h"

#include "standards/quantity_editor.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/forms/record_form.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <exception>
#include <set>

namespace standards {

namespace {

namespace ec = equipmentControl;

// Colours are packed as red + green * 256 + blue * 65536, so 155, 155, 255 gives a light blue.
constexpr int HeadingBlue = 155 + 155 * 256 + 255 * 65536;
constexpr int NoRequirementGrey = 215 + 215 * 256 + 215 * 65536;
constexpr int NoQuantityPink = 255 + 128 * 256 + 128 * 65536;
// Caps the text built by typeList(); it matches the "@s2000" picture of the column that shows it.
constexpr std::size_t TypeListLength = 2000;

// The reference is to the calling thread's own copy of the table, so code that asks for the same
// label on this thread shares one record buffer. That is why the readers below save and restore
// it.
rt::TableCopy& opened(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

using lib::fieldOf;
using lib::keyOf;

// A group heading: the code written as plain digits has "00" as its third and fourth characters.
bool isHeading(std::int64_t code)
{
    // For example 1200 and 120034 are headings and 1201 is not. A code below 1000 has fewer than
    // four digits and is not a heading either: leading zeros do not count, so 500 fails the length
    // test before digits[3] is read.
    const std::string digits = std::to_string(code);
    return digits.size() >= 4 && digits[2] == '0' && digits[3] == '0';
}

// Calls a form with the request set, as a list's update callback does; its response.
int callForm(const char* name, int action)
{
    // RESPONSE is zeroed first, so a form that sets none returns 0 and not the answer of an
    // earlier call.
    glo::thread().REQUEST = action;
    glo::thread().RESPONSE = 0;
    lib::callProcedure(name);
    return int(glo::thread().RESPONSE);
}

// Three lists and an editor form a chain: the highlighted workplace selects the kinds, and the
// highlighted kind selects the products and the quantities. The links are workplace_ and kind_,
// which the range and host callbacks read whenever they run. A change must therefore set the
// number first and reload the dependent lists afterwards; followWorkplace() and followKind() keep
// that order.
class EquipmentWindow {
public:
    // The controls come first because the browse descriptions need their numbers. The tables must
    // already be open, since the member initialisers fetch their copies before this body runs.
    explicit EquipmentWindow(rt::Window& w) : w_(w)
    {
        w.addLabel("Рабочие места РМ");
        workplaces_ = w.addList({"РМ", "Наименование РМ"}, ec::Workplaces);
        insertWorkplace_ = w.addButton("Добавить", ec::InsertWorkplace);
        w.sameLine();
        changeWorkplace_ = w.addButton("Изменить", ec::ChangeWorkplace);
        w.sameLine();
        deleteWorkplace_ = w.addButton("Удалить", ec::DeleteWorkplace);
        w.sameLine();
        findWorkplace_ = w.addButton("Найти", ec::FindWorkplace);

        w.addLabel("Виды медицинских изделий");
        kinds_ = w.addList({"Наименование вида", "Список ЛПУ", "П/П", "Ссылка на вид", "Рабочие место"},
                           ec::Kinds);
        w.addLabel("Кол-во в РМ:");
        w.sameLine();
        kindCount_ = w.addLabel("", ec::KindCount);
        insertKind_ = w.addButton("Добавить", ec::InsertKind);
        w.sameLine();
        changeKind_ = w.addButton("Изменить", ec::ChangeKind);
        w.sameLine();
        deleteKind_ = w.addButton("Удалить", ec::DeleteKind);

        w.addLabel("Типы медицинских изделий");
        const int sheet = w.addSheet(ec::Sheet);
        w.into(w.addTab(sheet, "МИ", ec::ProductsTab));
        products_ = w.addList({"Наименование МИ", "Марка", "Код вида", "Ссылка на тип МИ", "СИСТЕМНЫЙ НОМЕР"},
                              ec::Products);
        w.addLabel("Кол-во:");
        w.sameLine();
        productCount_ = w.addLabel("", ec::ProductCount);
        w.into(w.addTab(sheet, "ЛПУ", ec::TypesTab));
        QuantityHost host;
        host.quantityColumns = {{"Кол-во", "D1T:KOL", "@n4"},
                                {"Тип ЛПУ", "D1T:TLPU", "@n4"},
                                {"Наименование ЛПУ", "B2:NAME", "@s255"},
                                {"Ссылка на вид", "D1T:VID", "@n_5"},
                                {"Рабочие место", "D1T:RM", "@n04"},
                                {"Код типа", "B2:COD", "@s8"}};
        host.freeColumns = {{"Тип", "B2:T", "@s8"},
                            {"Наименование ЛПУ", "B2:NAME", "@s255"},
                            {"Код уровня ЛПУ", "B2:U", "@n4"}};
        host.caption = "Кол-во в ЛПУ";
        host.low = 1;
        host.high = 9999;
        // The editor gets callbacks and not numbers, so it sees the present workplace and kind
        // without being told of a change.
        host.workplace = [this] { return workplace_; };
        host.kind = [this] { return kind_; };
        // kindList_ is created after the editor. Until then kind_ is 0, and the first test keeps
        // the null pointer from being used; keep the two tests in this order.
        host.mayAdd = [this] { return kind_ != 0 && !kindList_->rows().empty(); };
        host.changed = [this] { quantitiesChanged(); };
        host.readOnly = !glo::atCentre();
        editor_ = std::make_unique<QuantityEditor>(w, std::move(host));
        w.addLabel("ЛПУ:");
        w.sameLine();
        typeCount_ = w.addLabel("", ec::TypeCount);
        // Leaves the tab, so that the close button stands on the window itself and not on the last
        // tab.
        w.into(0);
        close_ = w.addButton("Закрыть", "?Close");

        // Must precede the workplace list, whose grey colour test looks codes up in required_.
        readRequired();
        workplaceList_ = std::make_unique<lib::ViewBrowse>(w, bb3_, workplaceList());
        kindList_ = std::make_unique<lib::ViewBrowse>(w, d1_, kindList());
        productList_ = std::make_unique<lib::ViewBrowse>(w, dv_, productList());
    }

    // Once the window shows: away from the centre the lists only show.
    void windowShown()
    {
        if (glo::atCentre())
            return;
        // The two change buttons are not hidden, so a record's form can still be opened from here.
        for (int c : {insertWorkplace_, deleteWorkplace_, insertKind_, deleteKind_})
            w_.hide(c);
    }

    // true: the window closes.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::Accepted && ev.control == close_)
            return true;
        if (ev.number == rt::event::Accepted && ev.control == findWorkplace_ && findWorkplace_) {
            std::string expression;
            // The dialog starts from the search already in force. Any answer but "1" leaves the
            // list and its search as they were.
            if (lib::SearchExpressionDialog(workplaceList_->SFND, &expression, "clip(BB3:NAME)") == "1")
                workplaceList_->SetSearch(expression, workplaceList_->SFND, findWorkplace_);
            return false;
        }
        if (ev.number == rt::event::NewSelection && ev.control == w_.controlNumber(ec::Sheet))
            w_.post(rt::event::AfterResize); // a list on a tab not shown before measures its page now
        // The editor is asked before the lists. An event it handles goes no further, but the count
        // label is brought up to date because that event may have added or removed a row.
        if (editor_->take(ev)) {
            w_.setText(typeCount_, std::to_string(editor_->quantityRows()));
            return false;
        }
        // The lists take the event before anything is followed, so the selection read below is the
        // new one. A changed workplace reloads the kinds and ends in followKind() itself, which is
        // why the kind's own move is just the else branch.
        const int movedWorkplace = workplaceList_->TakeEvent(ev);
        const int movedKind = kindList_->TakeEvent(ev);
        productList_->TakeEvent(ev);
        // The workplace list fills once the window has its size.
        if (ev.number == rt::event::OpenWindow || ev.number == rt::event::AfterResize || movedWorkplace == 1)
            followWorkplace(ev.number == rt::event::OpenWindow);
        else if (movedKind == 1)
            followKind();
        return false;
    }

private:
    // The workplaces with requirements, read aside from the lists' buffers.
    void readRequired()
    {
        // The kinds list works on this same D1 buffer, so the row it holds is put back after the
        // scan.
        const rt::Record keep = d1_.record();
        required_.clear();
        d1_.setStart(keyOf(d1_, "D1:KRMPP"));
        // Walks D1 from its start to the first failing read. A workplace with several requirements
        // enters the set once.
        while (d1_.next() == 0)
            required_.insert(long(d1_.record().integer(fieldOf(d1_, "D1:RM"))));
        d1_.record() = keep;
    }

    // " 100 200": the hospital types with quantities of the row's requirement.
    std::string typeList()
    {
        const rt::Record keep = d1t_.record();
        const int rm = fieldOf(d1t_, "D1T:RM"), vid = fieldOf(d1t_, "D1T:VID"),
                  tlpu = fieldOf(d1t_, "D1T:TLPU");
        // The pair is taken from the D1 buffer, so the requirement's row must be current there
        // when this is called.
        const std::int64_t workplace = d1_.record().integer(fieldOf(d1_, "D1:RM"));
        const std::int64_t kind = d1_.record().integer(fieldOf(d1_, "D1:VID"));
        std::string text;
        d1t_.record().clear();
        d1t_.record().setInteger(rm, workplace);
        d1t_.record().setInteger(vid, kind);
        // -32768 is the lowest signed 16-bit value, so the seek lands ahead of the pair's first
        // hospital type whatever its code.
        d1t_.record().setInteger(tlpu, -32768);
        // The loop stops at the first row of another pair. With rows (5, 12, 100), (5, 12, 200)
        // and (5, 13, 100), the pair 5, 12 gives " 100 200". A failed seek leaves the text empty,
        // which the kinds list shows in pink.
        if (d1t_.setAtBuffer(keyOf(d1t_, "D1T:KRMVID")) == 0)
            while (d1t_.next() == 0 && d1t_.record().integer(rm) == workplace &&
                   d1t_.record().integer(vid) == kind)
                text += " " + std::to_string(d1t_.record().integer(tlpu));
        d1t_.record() = keep;
        return text.substr(0, TypeListLength);
    }

    // Describes the top list of the chain; its rows do not depend on another list's selection.
    lib::BrowseDescription workplaceList()
    {
        lib::BrowseDescription d;
        d.list = workplaces_;
        const int rm = fieldOf(bb3_, "BB3:RM");
        d.columns = {{rm, "@n04"}, {fieldOf(bb3_, "BB3:NAME"), "@s150"}};
        d.orders = {lib::BrowseOrder(keyOf(bb3_, "BB3:KRM"), rm)};
        // A heading is recognised from its code alone. Grey marks a workplace absent from
        // required_, a set held in memory, so that painting the rows does not need a read of D1
        // for each of them.
        d.colours = {{[this, rm] { return isHeading(bb3_.record().integer(rm)); }, -1, HeadingBlue, -1,
                      HeadingBlue, 0},
                     {[this, rm] { return required_.count(long(bb3_.record().integer(rm))) == 0; }, -1,
                      NoRequirementGrey, -1, NoRequirementGrey, 2}};
        d.loadAll = true; // a few hundred workplaces at most, all in the list
        d.insertButton = insertWorkplace_;
        d.changeButton = changeWorkplace_;
        d.deleteButton = deleteWorkplace_;
        d.form = [] { lib::callProcedure("UPBB3"); };
        return d;
    }

    // Rows come from D1 within the current workplace; the name and the hospital types are fetched
    // per row by the lookup.
    lib::BrowseDescription kindList()
    {
        lib::BrowseDescription d;
        d.list = kinds_;
        const int name = fieldOf(bb4_, "BB4:NAME"), mark = fieldOf(bb4_, "BB4:DEL");
        const int vid = fieldOf(d1_, "D1:VID");
        // The first two columns have no D1 field: they show what the lookup left in the BB4 buffer
        // and in types_, so they are right just for the row looked up last.
        d.columns = {{-1, "@s255", -1, [this, name] { return bb4_.record().text(name); }},
                     {-1, "@s2000", -1, [this] { return types_; }},
                     {fieldOf(d1_, "D1:PP"), "@n_5"},
                     {vid, "@n_5"},
                     {fieldOf(d1_, "D1:RM"), "@n04"}};
        // A kind missing from BB4 gets a cleared record, so its row shows a blank name and not the
        // name of the row before. types_ is computed here once and then serves both the column and
        // the pink test.
        d.lookup = [this, vid] {
            bb4_.record().clear();
            bb4_.record().setInteger(fieldOf(bb4_, "BB4:V"), d1_.record().integer(vid));
            if (bb4_.get(keyOf(bb4_, "BB4:KVID")) != 0)
                bb4_.record().clear();
            types_ = typeList();
        };
        // Kinds marked in BB4:DEL are left out. The test reads the BB4 buffer, so it depends on
        // the lookup having run for the row.
        d.filter = [this, mark] { return !lib::fieldIsSet(bb4_.record(), mark); };
        d.colours = {{[this] { return types_.empty(); }, -1, NoQuantityPink, -1, NoQuantityPink, 2}};
        lib::BrowseOrder order(keyOf(d1_, "D1:KRMPP"), fieldOf(d1_, "D1:PP"));
        // The limit is a callback, so a reload after workplace_ changes picks up the new workplace
        // without rebuilding the description.
        order.range = {{fieldOf(d1_, "D1:RM"), [this] { return std::to_string(workplace_); }}};
        order.queueSort = {1};
        d.orders = {order};
        d.loadAll = true;
        d.child = true;
        d.insertButton = insertKind_;
        d.changeButton = changeKind_;
        d.deleteButton = deleteKind_;
        d.form = [this] { requirementForm(); };
        return d;
    }

    // Rows come from DV within the current kind. No form and no buttons are given, so products are
    // shown here without being edited.
    lib::BrowseDescription productList()
    {
        lib::BrowseDescription d;
        d.list = products_;
        const int name = fieldOf(prod_, "PRO:NAME"), brand = fieldOf(prod_, "PRO:LNAME"),
                  system = fieldOf(prod_, "PRO:SYSMT");
        const int sysmt = fieldOf(dv_, "DV:SYSMT");
        d.columns = {{-1, "@s200", -1, [this, name] { return prod_.record().text(name); }},
                     {-1, "@s50", -1, [this, brand] { return prod_.record().text(brand); }},
                     {fieldOf(dv_, "DV:V"), "@n_5"},
                     {sysmt, "@n_10"},
                     {-1, "@n_10", -1, [this, system] { return prod_.record().text(system); }}};
        // A product not found leaves a cleared record and therefore blank name, brand and number
        // columns.
        d.lookup = [this, sysmt, system] {
            prod_.record().clear();
            prod_.record().setInteger(system, dv_.record().integer(sysmt));
            if (prod_.get(keyOf(prod_, "PRO:KSYSMT")) != 0)
                prod_.record().clear();
        };
        lib::BrowseOrder order(keyOf(dv_, "DV:KNUM"), sysmt);
        order.range = {{fieldOf(dv_, "DV:V"), [this] { return std::to_string(kind_); }}};
        order.queueSort = {1};
        d.orders = {order};
        d.loadAll = true;
        d.child = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    // UPD1 with the request set: an insert takes the highlighted workplace from the BB3 buffer.
    void requirementForm()
    {
        // The request is saved before the read below and handed to callForm(), which sets it again
        // for the form.
        const int action = int(glo::thread().REQUEST);
        bb3_.record().clear();
        bb3_.record().setInteger(fieldOf(bb3_, "BB3:RM"), workplace_);
        // The buffer is reloaded by number because it may hold another row than the highlighted
        // one. If the workplace is gone, the form gets an empty record and not a stale one.
        if (bb3_.get(keyOf(bb3_, "BB3:KRM")) != 0)
            bb3_.record().clear();
        glo::thread().RESPONSE = callForm("UPD1", action);
        // The form may have added a workplace's first requirement or removed its last, so the set
        // behind the grey colour is read again.
        readRequired();
        editor_->restart();
        w_.setText(typeCount_, std::to_string(editor_->quantityRows()));
    }

    // Makes the highlighted workplace current and reloads what hangs on it. Without "always" an
    // unchanged number returns early, which spares the reload and keeps the position in the kinds
    // list.
    void followWorkplace(bool always)
    {
        int workplace = 0;
        // FetchSelected() brings the highlighted row into the BB3 buffer. With an empty list or a
        // failed fetch the number stays 0, meaning no workplace.
        if (!workplaceList_->rows().empty() && workplaceList_->FetchSelected())
            workplace = int(bb3_.record().integer(fieldOf(bb3_, "BB3:RM")));
        if (workplace == workplace_ && !always)
            return;
        // Set before the reset, because the kinds list's range reads workplace_ while loading.
        workplace_ = workplace;
        kindList_->ResetToStart();
        followKind();
    }

    // Makes the highlighted kind current, then reloads the products, the quantities and the three
    // counts. It does not compare with the old kind, since the same kind under another workplace
    // has other quantities.
    void followKind()
    {
        // Zero stands when there is no row to take a kind from; the host's mayAdd then refuses new
        // quantities.
        kind_ = 0;
        if (!kindList_->rows().empty() && kindList_->FetchSelected())
            kind_ = int(d1_.record().integer(fieldOf(d1_, "D1:VID")));
        w_.setText(kindCount_, std::to_string(kindList_->rows().size()));
        productList_->ResetToStart();
        w_.setText(productCount_, std::to_string(productList_->rows().size()));
        editor_->restart();
        w_.setText(typeCount_, std::to_string(editor_->quantityRows()));
    }

    // The kinds row's "Список ЛПУ" follows the quantities at once.
    void quantitiesChanged()
    {
        // Refreshing looks the rows up again, so the type list and the pink colour are both
        // recomputed.
        kindList_->Refresh();
        w_.setText(typeCount_, std::to_string(editor_->quantityRows()));
    }

    rt::Window& w_;
    rt::TableCopy& bb3_ = opened("BB3");
    rt::TableCopy& bb4_ = opened("BB4");
    rt::TableCopy& d1_ = opened("D1");
    rt::TableCopy& d1t_ = opened("D1T");
    rt::TableCopy& dv_ = opened("DV");
    rt::TableCopy& prod_ = opened("R1PROD");
    int workplaces_ = 0, insertWorkplace_ = 0, changeWorkplace_ = 0, deleteWorkplace_ = 0, findWorkplace_ = 0;
    int kinds_ = 0, kindCount_ = 0, insertKind_ = 0, changeKind_ = 0, deleteKind_ = 0;
    int products_ = 0, productCount_ = 0, typeCount_ = 0, close_ = 0;
    // The current selection, 0 for none. The initial zeros matter: callbacks may read them before
    // the lists exist.
    int workplace_ = 0, kind_ = 0;
    std::set<long> required_;
    std::string types_; // "Список ЛПУ" of the row being read
    // Declared last and so destroyed first, while the members their callbacks read are still
    // alive.
    std::unique_ptr<QuantityEditor> editor_;
    std::unique_ptr<lib::ViewBrowse> workplaceList_, kindList_, productList_;
};

} // namespace

// Runs the window until it closes. The order of the locals is the order of cleanup reversed: the
// window's parts go first, then the tables, and form.Kill() after them, also when an exception
// leaves the function.
void BROCN()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    // Opened before EquipmentWindow is built, which fetches its copies of these seven tables and
    // reads D1 in its constructor.
    data::OpenTables tables{"B2", "BB3", "BB4", "D1", "D1T", "DV", "R1PROD"};
    rt::Window w("Оснащение");
    EquipmentWindow window(w);
    form.Open(w, w.controlNumber(ec::Workplaces));
    // Declared after the window, so it is undone while the window still exists.
    lib::ForgetWindow forget{form};
    // The window is a class (EquipmentWindow); this loop only hands it each event after the form's share.
    rt::Event ev;
    while (w.next(ev)) {
        // The event still goes on to window.take() afterwards, so the lists also see the one that
        // opened the window.
        if (form.TakeEvent(ev))
            window.windowShown();
        if (window.take(ev)) {
            form.RS = 2;
            w.close();
        }
    }
}

// Makes the window startable by name through lib::callProcedure.
void registerEquipmentByWorkplace()
{
    lib::registerProcedure("BROCN", BROCN);
}

} // namespace standards
