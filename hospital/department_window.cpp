// The departments of one subordinate hospital "UPBRAA11" ("Отделения ЛПУ"): the unit's departments
// in their order, moved up and down by hand, and beside them the department kinds a new department
// is made from. The window reads the unit by the AA10:IDF its caller left and always answers 1 with
// the selected department in the AA11 buffer, so that the caller shows what changed.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/directory/open_tables.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/move_record.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace hospital {

namespace {

using card::tableOf;
using card::textOf;

constexpr int Red = 255;
constexpr int Blue = 255 * 65536;

using lib::fieldOf;
using lib::keyOf;

// A department kind as it stands now (ABB5 by its code): false when it is gone or marked deleted.
bool kindIsLive(long code)
{
    rt::TableCopy& kinds = tableOf("ABB5");
    kinds.record().clear();
    kinds.record().setInteger(fieldOf(kinds, "ABB5:KOD"), code);
    return kinds.get(keyOf(kinds, "ABB5:KNUM")) == 0 && textOf(kinds.record(), "ABB5:DEL").empty();
}

class DepartmentWindow {
public:
    explicit DepartmentWindow(rt::Window& w)
        : w_(w), units_(tableOf("AA10")), departments_(tableOf("AA11")), kinds_(tableOf("BB5"))
    {
        readUnit();
        w.addLabel("ЛПУ:");
        w.sameLine();
        w.addLabel(textOf(units_.record(), "AA10:NAME"), "?NAMELPU");
        const int list =
            w.addList({"П/П", "Отделение", "Материально-ответственное лицо", "Руководитель",
                       "Посещений или коек", "Код отделения (из справочника)", "Унакальный индекс филиала"},
                      "?Q:BR");
        up_ = w.addButton("", "?BUP");
        w.setIcon(up_, "UP11.ICO");
        w.sameLine();
        down_ = w.addButton("", "?BDW");
        w.setIcon(down_, "DO11.ICO");
        w.sameLine();
        child_ = w.addButton("Подчиненное", "?BCH");
        const int insert = w.addButton("Добавить", "?BINS");
        w.sameLine();
        const int change = w.addButton("Изменить", "?BCHAN");
        w.sameLine();
        const int erase = w.addButton("Удалить", "?BDEL");
        const int dictionary =
            w.addList({"Отделение", "Комментарий", "Код подразделения", "Удален"}, "?Q:BR:1");
        close_ = w.addButton("Закрыть", "?Close");
        departmentList_ =
            std::make_unique<lib::ViewBrowse>(w, departments_, departmentList(list, insert, change, erase));
        kindList_ = std::make_unique<lib::ViewBrowse>(w, kinds_, kindList(dictionary));
    }

    // Every event of the window: true when the window is to close.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            if (ev.control == up_ || ev.control == down_) {
                move(ev.control == up_ ? "UP" : "DW");
                return false;
            }
            if (ev.control == child_) {
                switchChild();
                return false;
            }
        }
        kindList_->TakeEvent(ev);
        departmentList_->TakeEvent(ev);
        return false;
    }

    // The selected department into the AA11 buffer for the caller (the buffer cleared when none).
    void leave()
    {
        if (departmentList_->rows().empty() || !departmentList_->FetchSelected())
            departments_.record().clear();
    }

private:
    // The unit by the identifier the caller left; its buffer cleared when it is missing.
    void readUnit()
    {
        const std::string id = textOf(units_.record(), "AA10:IDF");
        units_.record().clear();
        units_.record().setText(fieldOf(units_, "AA10:IDF"), id);
        if (units_.get(keyOf(units_, "AA10:KIDF")) != 0)
            units_.record().clear();
    }

    std::string unitId() const { return textOf(units_.record(), "AA10:IDF"); }

    lib::BrowseDescription departmentList(int list, int insert, int change, int erase)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(departments_, "AA11:NAME");
        const int child = fieldOf(departments_, "AA11:CHILD");
        const int code = fieldOf(departments_, "AA11:CODOID");
        const rt::Record* r = &departments_.record();
        // A subordinate department stands four places in from the others.
        d.columns = {{fieldOf(departments_, "AA11:PP"), "@n4"},
                     {-1, "@s200", -1,
                      [r, name, child] {
                          const std::string text(rt::clip(r->text(name)));
                          return r->integer(child) != 0 ? "    " + text : text;
                      }},
                     {fieldOf(departments_, "AA11:FIOMO"), "@s120"},
                     {fieldOf(departments_, "AA11:FIOR"), "@s120"},
                     {fieldOf(departments_, "AA11:MO"), "@s10"},
                     {code, "@n4"},
                     {fieldOf(departments_, "AA11:IDF"), "@s40"}};
        lib::BrowseOrder order(keyOf(departments_, "AA11:KPP"), fieldOf(departments_, "AA11:PP"));
        order.range = {{fieldOf(departments_, "AA11:IDF"), [this] { return unitId(); }}};
        d.orders = {order};
        // The name red when the department's kind has been deleted, blue when it has no kind.
        d.colours = {{[r, code] { return r->integer(code) != 0 && !kindIsLive(r->integer(code)); }, Red, -1,
                      Red, -1, 2},
                     {[r, code] { return r->integer(code) == 0; }, Blue, -1, Blue, -1, 2}};
        d.insertButton = insert;
        d.changeButton = change;
        d.deleteButton = erase;
        d.form = [this] { callForm(); };
        return d;
    }

    lib::BrowseDescription kindList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(kinds_, "B5:NAME");
        d.columns = {{name, "@s200"},
                     {fieldOf(kinds_, "B5:COMM"), "@s255"},
                     {fieldOf(kinds_, "B5:KOD"), "@n_5"},
                     {fieldOf(kinds_, "B5:DEL"), "@s1"}};
        d.orders = {lib::BrowseOrder(keyOf(kinds_, "B5:KNAME"), name)};
        const int ns = fieldOf(kinds_, "B5:NS");
        const int del = fieldOf(kinds_, "B5:DEL");
        const rt::Record* r = &kinds_.record();
        d.filter = [r, ns, del] { return r->integer(ns) == 0 && rt::clip(r->text(del)).empty(); };
        d.noUpdate = 1;
        d.popupUpdates = false;
        return d;
    }

    // The department form with the list's request. A new department takes the kind selected in the
    // dictionary list, read again: a kind deleted meanwhile (or none selected) adds nothing.
    void callForm()
    {
        glo::ThreadGlobals& g = glo::thread();
        if (g.REQUEST == glo::request::Insert) {
            const bool chosen = !kindList_->rows().empty() && kindList_->FetchSelected() &&
                                kindIsLive(kinds_.record().integer(fieldOf(kinds_, "B5:KOD")));
            if (!chosen) {
                g.RESPONSE = 0;
                return;
            }
        }
        lib::callProcedure("UPAA11");
    }

    // One place up or down the unit's order; the list follows the moved department.
    void move(const char* direction)
    {
        if (departmentList_->rows().empty() || !departmentList_->FetchSelected())
            return;
        if (!lib::MoveRec(direction, "AA11", "AA11:Kpp", "AA11:PP").empty())
            departmentList_->ResetToCurrent();
    }

    // "Подчиненное": the selected department becomes subordinate, or no longer is.
    void switchChild()
    {
        if (departmentList_->rows().empty() || !departmentList_->FetchSelected())
            return;
        rt::Record& r = departments_.record();
        const int child = fieldOf(departments_, "AA11:CHILD");
        r.setInteger(child, r.integer(child) != 0 ? 0 : 1);
        // A department another user changed since it was read is not overwritten: the write warning,
        // and the list shows the record as it stands.
        if (departments_.put() != 0)
            lib::StandardWarning(15, "AA11", "");
        departmentList_->ResetToCurrent();
    }

    rt::Window& w_;
    rt::TableCopy& units_;
    rt::TableCopy& departments_;
    rt::TableCopy& kinds_;
    int up_ = 0, down_ = 0, child_ = 0, close_ = 0;
    std::unique_ptr<lib::ViewBrowse> departmentList_, kindList_;
};

} // namespace

void UPBRAA11()
{
    data::OpenTables tables{"AA1", "AA10", "AA11", "BB5", "ABB5"};
    rt::Window w("Отделения ЛПУ");
    DepartmentWindow window(w);
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End()
        {
            form.W = nullptr;
            form.Kill();
        }
    } end{form};
    form.Open(w, w.controlNumber("?Q:BR"));
    // The window is a class (DepartmentWindow); this loop only hands it each event after the form's share.
    rt::Event ev;
    while (w.next(ev)) {
        form.TakeEvent(ev);
        if (window.take(ev))
            w.close();
    }
    window.leave();
    form.RS = 1; // the caller always refreshes: the form hands it to GLO:RESPONSE as it ends
}

} // namespace hospital
