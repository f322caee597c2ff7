// "РМ, связанное с видом": for one device kind (the BB4 buffer's) the workplaces that require it,
// the workplaces that do not yet, and the quantities per hospital type of the highlighted
// requirement. Linking and unlinking are stored at once; away from the centre nothing is written.
#include "standards/kind_workplaces.h"

#include "standards/quantity_editor.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/checked/checked_steps.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "library/warnings/held_error.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <exception>
#include <set>

namespace standards {

namespace {

// Returns a reference to the thread's copy of the table, so lists, editor and caller meet in one
// record buffer per table.
rt::TableCopy& opened(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

using lib::fieldOf;

// The requirements list runs on D1 and sets workplace_, the quantity editor reads workplace_ and
// kind_ through callbacks, and the free list runs on BB3 and hides what linked_ holds. The name
// lookup of the first list writes into BB3's buffer too, so a row has to be fetched again before
// its record is used.
class KindWorkplaces {
public:
    KindWorkplaces(rt::Window& w, int kind) : w_(w), kind_(kind)
    {
        requirements_ =
            w.addList({"РМ", "Вид в РМ", "П/П", "Ссылка на вид"}, kindWorkplaceControl::Requirements);
        link_ = w.addButton("<", kindWorkplaceControl::Link);
        w.sameLine();
        unlink_ = w.addButton(">", kindWorkplaceControl::Unlink);
        free_ = w.addList({"РМ", "Наименование РМ"}, kindWorkplaceControl::FreeWorkplaces);
        find_ = w.addButton("Найти", kindWorkplaceControl::Find);
        QuantityHost host;
        host.quantityColumns = {
            {"Кол-во", "D1T:KOL", "@n4"}, {"Тип", "D1T:TLPU", "@n4"}, {"Вид в ЛПУ", "B2:NAME", "@s255"}};
        host.freeColumns = {{"Тип", "B2:T", "@s8"},
                            {"Наименование ЛПУ", "B2:NAME", "@s255"},
                            {"Код типа", "B2:COD", "@s8"},
                            {"Код уровня ЛПУ", "B2:U", "@n4"}};
        host.caption = "Кол-во в :";
        host.quantityHeading = "Кол-во РМ в ЛПУ";
        host.low = 1;
        host.high = 9999;
        host.findTypes = true;
        host.workplace = [this] { return workplace_; };
        host.kind = [this] { return kind_; };
        // requirementList_ is still null while the editor is being built, so this callback may run
        // only after the constructor has created the list further down.
        host.mayAdd = [this] { return !requirementList_->rows().empty(); };
        host.readOnly = !glo::atCentre();
        editor_ = std::make_unique<QuantityEditor>(w, std::move(host));
        close_ = w.addButton("Закрыть", "?Close");
        // The set has to be filled before the free list exists, since that list's filter asks it;
        // with an empty set every workplace would pass as free.
        readLinked();
        requirementList_ = std::make_unique<lib::ViewBrowse>(w, d1_, requirementList());
        freeList_ = std::make_unique<lib::ViewBrowse>(w, bb3_, freeList());
        if (!glo::atCentre()) {
            w.disable(link_);
            w.disable(unlink_);
        }
    }

    // true: the window closes.
    bool take(const rt::Event& ev)
    {
        // At the opening the requirements list takes the event here and is loaded before the
        // highlight is followed; the later test leaves this event out, so that the list does not
        // take it twice.
        if (ev.number == rt::event::OpenWindow) {
            requirementList_->TakeEvent(ev);
            requirementList_->ResetToStart();
            followRequirement();
        }
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            if (ev.control == link_) {
                linkWorkplace();
                return false;
            }
            if (ev.control == unlink_) {
                unlinkWorkplace();
                return false;
            }
            if (ev.control == find_) {
                std::string expression;
                if (lib::SearchExpressionDialog(freeList_->SFND, &expression, "BB3:NAME") == "1")
                    freeList_->SetSearch(expression, freeList_->SFND, find_);
                return false;
            }
        }
        if (editor_->take(ev))
            return false;
        if (ev.number != rt::event::OpenWindow && requirementList_->TakeEvent(ev) == 1)
            followRequirement();
        freeList_->TakeEvent(ev);
        return false;
    }

private:
    // The workplaces that require the kind, read aside from the lists' buffers.
    void readLinked()
    {
        const rt::Record keep = d1_.record();
        linked_.clear();
        // With the rest of the record cleared, the key is entered ahead of the kind's first
        // record. The loop ends at the first other kind: for kind 7 and records (7, 12), (7, 30),
        // (8, 5) linked_ becomes {12, 30}.
        d1_.record().clear();
        d1_.record().setInteger(fieldOf(d1_, "D1:VID"), kind_);
        if (d1_.setAtBuffer(d1_.description().keyIndex("D1:KVID")) == 0)
            while (d1_.next() == 0 && d1_.record().integer(fieldOf(d1_, "D1:VID")) == kind_)
                linked_.insert(long(d1_.record().integer(fieldOf(d1_, "D1:RM"))));
        d1_.record() = keep;
    }

    lib::BrowseDescription requirementList()
    {
        lib::BrowseDescription d;
        d.list = requirements_;
        const int rm = fieldOf(d1_, "D1:RM");
        const int name = fieldOf(bb3_, "BB3:NAME");
        d.columns = {{rm, "@n04"},
                     {-1, "@s150", -1, [this, name] { return bb3_.record().text(name); }},
                     {fieldOf(d1_, "D1:PP"), "@n_5"},
                     {fieldOf(d1_, "D1:VID"), "@n_5"}};
        // The workplace's name, read for each row.
        d.lookup = [this, rm] {
            bb3_.record().clear();
            bb3_.record().setInteger(fieldOf(bb3_, "BB3:RM"), d1_.record().integer(rm));
            // A code that BB3 does not hold clears the buffer, so the row shows an empty name and
            // not that of the row read before.
            if (bb3_.get(bb3_.description().keyIndex("BB3:KRM")) != 0)
                bb3_.record().clear();
        };
        lib::BrowseOrder order(d1_.description().keyIndex("D1:KVID"));
        // The kind stays the same for the life of the window, so the range does too; queueSort {1}
        // then puts the loaded rows in order of the first column, the workplace.
        order.range = {{fieldOf(d1_, "D1:VID"), [this] { return std::to_string(kind_); }}};
        order.queueSort = {1};
        d.orders = {order};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        d.child = true;
        return d;
    }

    lib::BrowseDescription freeList()
    {
        lib::BrowseDescription d;
        d.list = free_;
        const int rm = fieldOf(bb3_, "BB3:RM");
        d.columns = {{rm, "@n04"}, {fieldOf(bb3_, "BB3:NAME"), "@s150"}};
        d.orders = {lib::BrowseOrder(bb3_.description().keyIndex("BB3:KRM"), rm)};
        // linked_ is asked when a row is read, so a change of the set shows only after the list is
        // reset.
        d.filter = [this, rm] { return linked_.count(long(bb3_.record().integer(rm))) == 0; };
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    // The quantities follow the highlighted requirement.
    void followRequirement()
    {
        // Zero stands for no workplace and remains when the list is empty or the fetch fails.
        // workplace_ must be settled before restart(), because the editor asks for it through its
        // callback. For workplace 1203 the prompt reads "Кол-во в :1203"; for 0 nothing follows
        // the colon.
        workplace_ = 0;
        if (!requirementList_->rows().empty() && requirementList_->FetchSelected())
            workplace_ = int(d1_.record().integer(fieldOf(d1_, "D1:RM")));
        w_.setText(w_.controlNumber(std::string(quantityControl::Quantity) + ":PROMPT"),
                   "Кол-во в :" + (workplace_ ? std::to_string(workplace_) : std::string()));
        editor_->restart();
    }

    void linkWorkplace()
    {
        if (!glo::atCentre() || freeList_->rows().empty() || !freeList_->FetchSelected())
            return;
        // The code is taken from BB3 now because the requirements list's lookup will overwrite
        // that buffer when the list is reset.
        const long rm = long(bb3_.record().integer(fieldOf(bb3_, "BB3:RM")));
        int error = 0;
        {
            // The inner block ends the transaction before a warning is shown, so the table is not
            // held while the user reads it; leaving without a commit rolls the record back.
            rt::DataTransaction tx(d1_.session(), {&d1_}, 1);
            if (tx.error() != 0) {
                lib::SaveFileError(d1_.session());
                // -1 marks a transaction that did not start and picks warning 34 below, while
                // other codes get 15. Code 40, a link that exists already, passes without a
                // message.
                error = -1;
            } else {
                d1_.record().clear();
                d1_.record().setInteger(fieldOf(d1_, "D1:RM"), rm);
                d1_.record().setInteger(fieldOf(d1_, "D1:VID"), kind_);
                d1_.record().setInteger(fieldOf(d1_, "D1:PP"), 1);
                error = d1_.add();
                if (error == 0)
                    error = tx.commit();
                else if (error != 40)
                    lib::SaveFileError(d1_.session());
            }
        }
        if (error == -1)
            lib::StandardWarning(34, lib::heldFileError().text, "Update для " + lib::checkedTableName(d1_));
        else if (error != 0 && error != 40)
            lib::StandardWarning(
                15, "Ошибка: " + lib::checkedTableName(d1_) + " " + lib::heldFileError().text, "");
        if (error != 0)
            return;
        // The set changes before the free list is reset, otherwise its filter would let the linked
        // workplace through again.
        linked_.insert(rm);
        requirementList_->ResetToCurrent();
        followRequirement();
        freeList_->ResetToCurrent();
    }

    void unlinkWorkplace()
    {
        if (!glo::atCentre() || requirementList_->rows().empty() || !requirementList_->FetchSelected())
            return;
        const long rm = long(d1_.record().integer(fieldOf(d1_, "D1:RM")));
        // The delete routine works on the record that FetchSelected() has just put into D1's
        // buffer; a result other than 0 leaves the set and both lists as they were.
        if (data::RIDelete({static_cast<std::uint16_t>(data::tableNumber("D1"))}) != 0)
            return;
        linked_.erase(rm);
        freeList_->ResetToCurrent();
        requirementList_->ResetToStart();
        followRequirement();
    }

    rt::Window& w_;
    int kind_;
    int workplace_ = 0;
    rt::TableCopy& d1_ = opened("D1");
    rt::TableCopy& bb3_ = opened("BB3");
    int requirements_ = 0, link_ = 0, unlink_ = 0, free_ = 0, find_ = 0, close_ = 0;
    std::set<long> linked_;
    std::unique_ptr<QuantityEditor> editor_;
    std::unique_ptr<lib::ViewBrowse> requirementList_, freeList_;
};

} // namespace

// Scope order matters: the guard for Kill() is declared first and so runs last, after the window's
// class, the window and the open tables are gone.
void BRBB4V()
{
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    data::OpenTables tables{"B2", "BB3", "BB4", "D1", "D1T"};
    rt::TableCopy& kinds = opened("BB4");
    const int kind = int(kinds.record().integer(fieldOf(kinds, "BB4:V")));
    const std::string name(rt::clip(kinds.record().text(fieldOf(kinds, "BB4:NAME"))));

    rt::Window w("РМ, связанное с видом");
    w.addLabel("Вид:");
    w.sameLine();
    w.addLabel(name, kindWorkplaceControl::KindName);
    KindWorkplaces window(w, kind);
    form.Open(w, w.controlNumber(kindWorkplaceControl::Requirements));
    lib::ForgetWindow forget{form};
    // The window is a class (KindWorkplaces); this loop only hands it each event after the form's share.
    rt::Event ev;
    while (w.next(ev)) {
        form.TakeEvent(ev);
        if (window.take(ev)) {
            form.RS = 2;
            w.close();
        }
    }
}

void registerKindWorkplaces()
{
    lib::registerProcedure("BRBB4V", BRBB4V);
}

} // namespace standards
