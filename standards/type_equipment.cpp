// "ЛПУ - отделение - вид": hospital types, their departments, the kinds of the department in the
// type with the quantities per capacity level, and the department's kinds for all types to take
// over. Every change is written at once.
#include "standards/type_equipment.h"

#include "standards/link_panel.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standards {

namespace {

namespace ec = typeEquipmentControl;

// Red is in the low byte here too, so 255 is pure red and equal bytes, as in 0xC0C0C0, give a
// grey.
constexpr int Red = 255;
constexpr int Cyan = 0xFFFF00; // RGB 0, 255, 255
constexpr int Grey = 0xC0C0C0;

// Only the table is named, so the row to delete must already be in that table's buffer.
data::TableHandle handleOf(const char* label)
{
    return {static_cast<std::uint16_t>(data::tableNumber(label))};
}

long numberOf(std::string_view text)
{
    try {
        // The leading zero makes blank text read as 0 instead of throwing: "" becomes "0" and "12"
        // becomes "012", which is 12 in base ten. "-5" becomes "0-5", where reading stops at the
        // sign and gives 0. A number too large for long throws and ends as 0 below.
        return std::stol("0" + std::string(rt::clip(text)));
    } catch (const std::exception&) {
        return 0;
    }
}

// A quantity as the lists and the entries show it: blank when zero.
std::string quantityText(long n)
{
    return n == 0 ? std::string() : std::to_string(n);
}

// Selections run down a chain: the type sets type_, its department sets kod_ and linkId_, the kind
// sets kindId_, and the level shows its quantities in the two entries. Each follow method settles
// its fields, resets the lists that read them through callbacks and then calls the next step, so a
// change high up reaches everything below. Lookups fill shared table buffers and flags for one row
// at a time; a method fetches the highlighted row before it relies on them.
class TypeEquipment {
public:
    explicit TypeEquipment(rt::Window& w) : w_(w)
    {
        // The lists stand in pairs side by side, the departments beside the types, the kinds of all
        // types beside the department's kinds, the workplaces beside the capacity levels, so that the
        // window fits the frame.
        const int types = w.addList({"Код типа", "Наименование ЛПУ"}, ec::Types);
        w.sameLine();
        const int departments =
            w.addList({"Отделение в ЛПУ", "Код типа", "Код подразделения", "ID", "Удален"}, ec::Departments);
        showDeleted_ = w.addCheck("Delete", ec::ShowDeleted);
        w.sameLine();
        changeDepartments_ = w.addButton("Изменить", ec::ChangeDepartments);
        const int kinds = w.addList({"Виды в отделении", "Код вида", "ID"}, ec::Kinds);
        w.sameLine();
        const int allKinds = w.addList({"Виды в отделении для всех ЛПУ", "Системный код вида"}, ec::AllKinds);
        takeOne_ = w.addButton("<", ec::TakeOne);
        w.sameLine();
        takeAll_ = w.addButton("<<", ec::TakeAll);
        w.sameLine();
        removeOne_ = w.addButton(">", ec::RemoveOne);
        w.sameLine();
        removeAll_ = w.addButton(">>", ec::RemoveAll);
        w.sameLine();
        changeKinds_ = w.addButton("Изменить", ec::ChangeKinds);
        w.addLabel("Мощность в отделении:");
        const int levels = w.addList({"Максимум", "Кол-во", "Кол-во на перспективу"}, ec::Levels);
        w.sameLine();
        workplaces_ = w.addList({"Код РМ", "Наименование РМ"}, ec::Workplaces);
        quantity_ = w.addEntry("@n4b", ec::Quantity);
        w.sameLine();
        perspective_ = w.addEntry("@n4b", ec::Perspective);
        w.sameLine();
        report_ = w.addButton("...", ec::Report);
        count_ = w.addLabel("", ec::Count);

        // The descriptions need the list numbers, so the controls come first. The callbacks
        // capture this, so the object must not move while the lists live.
        types_ = std::make_unique<lib::ViewBrowse>(w, b2_, typeList(types));
        departments_ = std::make_unique<lib::ViewBrowse>(w, b2p_, departmentList(departments));
        kinds_ = std::make_unique<lib::ViewBrowse>(w, lov_, kindList(kinds));
        levels_ = std::make_unique<lib::ViewBrowse>(w, b2m_, levelList(levels));
        allKinds_ = std::make_unique<lib::ViewBrowse>(w, lv_, allKindList(allKinds));
    }

    void take(const rt::Event& ev)
    {
        if (ev.number == rt::event::OpenWindow) {
            // The lists take the opening event before followType reads their rows; that one call
            // then runs down the whole chain.
            for (lib::ViewBrowse* list :
                 {types_.get(), departments_.get(), kinds_.get(), levels_.get(), allKinds_.get()})
                list->TakeEvent(ev);
            followType();
            return;
        }
        // Leaving an entry saves both quantities at once. The event stops here and is not offered
        // to the lists.
        if ((ev.number == rt::event::Accepted || ev.number == rt::event::NewSelection) &&
            (ev.control == quantity_ || ev.control == perspective_)) {
            saveQuantities();
            return;
        }
        if (ev.number == rt::event::Accepted && ev.control != 0 && pressed(ev.control))
            return;
        if (types_->TakeEvent(ev) == 1)
            followType();
        if (departments_->TakeEvent(ev) == 1)
            followDepartment();
        // The list for all types is moved to the matching kind only when the highlight moves in
        // this list. followKind alone, as used after buttons, leaves it where it is.
        if (kinds_->TakeEvent(ev) == 1) {
            followKind();
            positionAllKinds();
        }
        if (levels_->TakeEvent(ev) == 1)
            showQuantities();
        // The answer is not used because nothing depends on this highlight; takeOne fetches the
        // row when it needs it.
        allKinds_->TakeEvent(ev);
    }

private:
    bool pressed(int control)
    {
        if (control == showDeleted_) {
            departments_->ResetToStart();
            followDepartment();
        } else if (control == changeDepartments_) {
            // The called window can add and remove links and levels, so the departments are loaded
            // again and followDepartment reads the level identifiers afresh.
            lib::callProcedure("BRB2P");
            types_->Refresh();
            departments_->ResetToStart();
            followDepartment();
        } else if (control == takeOne_) {
            takeOne();
        } else if (control == takeAll_) {
            takeAll();
        } else if (control == removeOne_) {
            removeOne();
        } else if (control == removeAll_) {
            removeAll();
        } else if (control == changeKinds_) {
            // The kind lists are refreshed on return, and the workplaces are read again because
            // they depend on the highlighted kind.
            lib::callProcedure("BRBB5PR");
            types_->Refresh();
            kinds_->Refresh();
            allKinds_->Refresh();
            fillWorkplaces();
        } else if (control == report_) {
            runReport();
        } else {
            return false;
        }
        return true;
    }

    // ---- Following the selections down the chain.

    void followType()
    {
        // Cleared first, so that with no type the departments are not selected by the old code.
        // The range of departments_ reads type_, so it is set before the reset.
        type_.clear();
        if (!types_->rows().empty() && types_->FetchSelected())
            type_ = rt::clip(b2_.record().text(fieldOf(b2_, "B2:T")));
        departments_->ResetToStart();
        followDepartment();
    }

    void followDepartment()
    {
        // These values stand for no department and stay if there is no row to fetch, so nothing of
        // the previous department lingers further down the chain.
        kod_ = 0;
        linkId_.clear();
        departmentDeleted_ = false;
        if (!departments_->rows().empty() && departments_->FetchSelected()) {
            kod_ = long(b2p_.record().integer(fieldOf(b2p_, "B2P:KOD")));
            linkId_ = rt::clip(b2p_.record().text(fieldOf(b2p_, "B2P:ID")));
            // The fetch has put this row's department into BB5, which deleted reads. The result is
            // kept for the colour rules of the kinds.
            departmentDeleted_ = deleted();
        }
        // This must come before the kinds are reset, because their lookup goes through levelIds_
        // to find out whether a kind has quantities.
        readLevelIds();
        kinds_->ResetToStart();
        allKinds_->ResetToStart();
        followKind();
    }

    void followKind()
    {
        // The level lookup reads kindId_ to find the quantities, so it is settled before levels_
        // is reset. The entries and workplaces come after, as they show the result for this kind.
        kindId_.clear();
        if (!kinds_->rows().empty() && kinds_->FetchSelected())
            kindId_ = rt::clip(lov_.record().text(fieldOf(lov_, "LOV:ID")));
        levels_->ResetToStart();
        showQuantities();
        fillWorkplaces();
    }

    void showQuantities()
    {
        long kol = 0, kolp = 0;
        // The order of the tests matters: the fetch sets quantitiesFound_ and LM for the
        // highlighted level, while before it they belong to the row last looked up. With no
        // quantities both entries become blank.
        if (!levels_->rows().empty() && levels_->FetchSelected() && quantitiesFound_) {
            kol = long(lm_.record().integer(fieldOf(lm_, "LM:KOL")));
            kolp = long(lm_.record().integer(fieldOf(lm_, "LM:KOLP")));
        }
        w_.setValue(quantity_, quantityText(kol));
        w_.setValue(perspective_, quantityText(kolp));
    }

    // The kinds for all types stand on the kind highlighted in the type's table.
    void positionAllKinds()
    {
        if (kinds_->rows().empty() || !kinds_->FetchSelected())
            return;
        // The same department and kind are looked for in LV. If LV has no such row, the other list
        // keeps its place.
        lv_.record().clear();
        lv_.record().setInteger(fieldOf(lv_, "LV:KOD"), lov_.record().integer(fieldOf(lov_, "LOV:KOD")));
        lv_.record().setInteger(fieldOf(lv_, "LV:VID"), lov_.record().integer(fieldOf(lov_, "LOV:VID")));
        if (lv_.get(keyOf(lv_, "LV:KKV")) == 0)
            allKinds_->ResetToCurrent();
    }

    // The level identifiers of the highlighted department, in level order.
    void readLevelIds()
    {
        levelIds_.clear();
        // The record is put back at the end because the level list uses the same buffer.
        const rt::Record keep = b2m_.record();
        const int idField = fieldOf(b2m_, "B2M:ID");
        b2m_.record().clear();
        b2m_.record().setText(idField, linkId_);
        // With no link nothing is read and the list stays empty. Otherwise reading starts at the
        // link's first level and ends at the first level of another link.
        if (!linkId_.empty() && b2m_.setAtBuffer(keyOf(b2m_, "B2M:KID")) == 0)
            while (b2m_.next() == 0 && rt::clip(b2m_.record().text(idField)) == linkId_)
                levelIds_.emplace_back(rt::clip(b2m_.record().text(fieldOf(b2m_, "B2M:IDM"))));
        b2m_.record() = keep;
    }

    // LM of the kind row (LOV:ID) and a level into LM's buffer: false (the buffer cleared) when none.
    bool readQuantities(const std::string& idv, const std::string& idm)
    {
        // The two identifiers together make the key. LM's buffer changes whether or not a row is
        // found, so a caller that needs the earlier record must keep it.
        lm_.record().clear();
        lm_.record().setText(fieldOf(lm_, "LM:IDV"), idv);
        lm_.record().setText(fieldOf(lm_, "LM:IDM"), idm);
        if (lm_.get(keyOf(lm_, "LM:KIDV")) == 0)
            return true;
        lm_.record().clear();
        return false;
    }

    // ---- Quantities.

    void saveQuantities()
    {
        // Without a kind and a level there is nothing to attach quantities to, so the focus just
        // goes back to the levels.
        if (kinds_->rows().empty() || levels_->rows().empty()) {
            w_.select(levels_->description().list);
            return;
        }
        // The level is fetched last: its lookup reads LM for the highlighted kind and level, so
        // that buffer holds the row to change or erase.
        if (!departments_->FetchSelected() || !kinds_->FetchSelected() || !levels_->FetchSelected())
            return;
        // Copied while it still speaks of the highlighted level; refreshing the lists sets the
        // flag again for other rows.
        const bool exists = quantitiesFound_;
        const std::string idm(rt::clip(b2m_.record().text(fieldOf(b2m_, "B2M:IDM"))));
        const std::string idv = kindId_;
        const long kol = numberOf(w_.value(quantity_));
        const long kolp = numberOf(w_.value(perspective_));
        writeInTransaction(lm_, [&](rt::TableCopy& lm) {
            lm.record().setText(fieldOf(lm, "LM:IDM"), idm);
            lm.record().setText(fieldOf(lm, "LM:IDV"), idv);
            lm.record().setInteger(fieldOf(lm, "LM:KOL"), kol);
            lm.record().setInteger(fieldOf(lm, "LM:KOLP"), kolp);
            // With 3 in one entry and the other blank, kol is 3 and kolp 0, so the row is changed
            // if it exists and added if not. With both blank an existing row is erased, and
            // without one nothing is done.
            if (kol != 0 || kolp != 0)
                return exists ? lm.put() : lm.add();
            return exists ? lm.erase() : 0; // a row lives only while a quantity is not zero
        });
        // The kinds are refreshed because the first quantity of a kind, or the loss of its last,
        // changes its colour.
        kinds_->Refresh();
        levels_->Refresh();
        w_.select(levels_->description().list);
    }

    // ---- Taking kinds over and removing them.

    // A LOV row of the highlighted department and the kind, added: the add's result.
    int addKind(long vid)
    {
        // The kind goes under type_ and kod_, so the department must have been followed before.
        // numberOf turns the type code into a number exactly as the range of the kind list does,
        // so the list finds the rows added here.
        lov_.record().clear();
        lov_.record().setInteger(fieldOf(lov_, "LOV:TLPU"), numberOf(type_));
        lov_.record().setInteger(fieldOf(lov_, "LOV:KOD"), kod_);
        lov_.record().setInteger(fieldOf(lov_, "LOV:VID"), vid);
        lov_.record().setText(fieldOf(lov_, "LOV:ID"), lib::NewID(""));
        return lov_.add();
    }

    void takeOne()
    {
        if (departments_->rows().empty() || allKinds_->rows().empty() || !departments_->FetchSelected() ||
            !allKinds_->FetchSelected())
            return;
        if (addKind(long(lv_.record().integer(fieldOf(lv_, "LV:VID")))) != 0)
            return; // the type has the kind already
        // The LOV buffer still holds the added row, and the list takes its place from it. The
        // refresh after it recolours the kind as present in the type; its lookup puts the LOV
        // record back.
        kinds_->ResetToCurrent();
        allKinds_->Refresh();
        followKind();
        w_.select(kinds_->description().list);
    }

    void takeAll()
    {
        if (departments_->rows().empty() || allKinds_->rows().empty() || !departments_->FetchSelected())
            return;
        // The codes are copied from the rows in memory before anything is written. Index 1 is the
        // second column, LV:VID. Kinds the list's filter leaves out are not in the rows and so are
        // not taken.
        std::vector<long> vids;
        for (const lib::BrowseRow& row : allKinds_->rows())
            vids.push_back(numberOf(row.values.at(1)));
        writeInTransaction(lov_, [&](rt::TableCopy&) {
            for (long vid : vids)
                addKind(vid); // a kind the type has already fails on the key and is skipped
            // Zero is returned whatever the single adds gave, so a kind that is there already does
            // not count as a failure of the whole transaction.
            return 0;
        });
        kinds_->ResetToStart();
        allKinds_->ResetToStart();
        followKind();
        w_.select(kinds_->description().list);
    }

    void removeOne()
    {
        if (kinds_->rows().empty() || !kinds_->FetchSelected())
            return;
        if (data::RIDelete(handleOf("LOV")) != 0)
            return; // refused while the kind has quantities
        // The other list is refreshed so that the kind loses its mark there. The kinds restart
        // since the highlighted row is gone, and followKind then moves kindId_, the levels and the
        // workplaces along.
        allKinds_->Refresh();
        kinds_->ResetToStart();
        followKind();
    }

    // Every kind of the department in the type, each through the delete routine, which keeps (and
    // says so) the kinds that have quantities.
    void removeAll()
    {
        if (kinds_->rows().empty())
            return;
        // The identifiers are gathered first, so the loop does not depend on the list while rows
        // disappear. Index 2 is the third column, LOV:ID.
        std::vector<std::string> ids;
        for (const lib::BrowseRow& row : kinds_->rows())
            ids.push_back(row.values.at(2));
        for (const std::string& id : ids) {
            lov_.record().clear();
            lov_.record().setText(fieldOf(lov_, "LOV:ID"), id);
            // The row is read back by its identifier because the delete works on the buffer; one
            // that can no longer be found is passed over.
            if (lov_.get(keyOf(lov_, "LOV:KID")) == 0)
                data::RIDelete(handleOf("LOV"));
        }
        kinds_->ResetToStart();
        allKinds_->Refresh();
        followKind();
    }

    // ---- The workplaces of the department that use the kind in the type.

    void fillWorkplaces()
    {
        // Starts empty, so that without a kind the list is emptied and the count shows 0.
        std::vector<std::vector<std::string>> rows;
        if (!kinds_->rows().empty() && kinds_->FetchSelected()) {
            const auto kod = lov_.record().integer(fieldOf(lov_, "LOV:KOD"));
            const auto vid = lov_.record().integer(fieldOf(lov_, "LOV:VID"));
            const auto tlpu = lov_.record().integer(fieldOf(lov_, "LOV:TLPU"));
            const int kodField = fieldOf(b5r_, "B5R:KOD");
            b5r_.record().clear();
            b5r_.record().setInteger(kodField, kod);
            // This goes through the department's workplaces and stops at the first row of another
            // department.
            if (b5r_.setAtBuffer(keyOf(b5r_, "B5R:KNUM")) == 0)
                while (b5r_.next() == 0 && b5r_.record().integer(kodField) == kod) {
                    const auto rm = b5r_.record().integer(fieldOf(b5r_, "B5R:RM"));
                    d1t_.record().clear();
                    d1t_.record().setInteger(fieldOf(d1t_, "D1T:RM"), rm);
                    d1t_.record().setInteger(fieldOf(d1t_, "D1T:VID"), vid);
                    d1t_.record().setInteger(fieldOf(d1t_, "D1T:TLPU"), tlpu);
                    // A workplace counts only if D1T has it with this kind and this type. If a
                    // department has workplaces 5, 6 and 7 and D1T holds 5 and 7, two rows are
                    // shown and the count is 2, given that both are found in BB3.
                    if (d1t_.get(keyOf(d1t_, "D1T:KRMVID")) != 0)
                        continue;
                    bb3_.record().clear();
                    bb3_.record().setInteger(fieldOf(bb3_, "BB3:RM"), rm);
                    if (bb3_.get(keyOf(bb3_, "BB3:KRM")) != 0)
                        continue;
                    rows.push_back(
                        {rt::firstChars(std::to_string(rm), 4),
                         rt::firstChars(rt::clip(bb3_.record().text(fieldOf(bb3_, "BB3:NAME"))), 199)});
                }
        }
        // This list has no browse behind it, so its rows are set directly and do not change until
        // this method runs again.
        w_.setRows(workplaces_, rows);
        w_.setText(count_, "Выбрано: " + std::to_string(rows.size()));
    }

    void runReport()
    {
        if (kinds_->rows().empty() || levels_->rows().empty()) {
            w_.select(levels_->description().list);
            return;
        }
        // The fetches put the highlighted type, kind and level into their buffers before the job
        // starts; the level comes last because its lookup depends on the kind and fills LM.
        if (!types_->FetchSelected() || !kinds_->FetchSelected() || !levels_->FetchSelected())
            return;
        lib::RunJobs("SELPRIN", "0,11,0,H");
        // After the job the kinds restart from the top and the levels, entries and workplaces
        // follow.
        kinds_->ResetToStart();
        followKind();
        w_.select(levels_->description().list);
    }

    // ---- The lists.

    bool deleted() const { return !rt::clip(bb5_.record().text(fieldOf(bb5_, "B5:DEL"))).empty(); }

    // The kind of a LOV or LV row read into BB4's buffer (cleared when missing).
    void readKind(long vid)
    {
        // A missing kind leaves the buffer cleared, so that kindName gives a blank and not the
        // name of the row before.
        bb4_.record().clear();
        bb4_.record().setInteger(fieldOf(bb4_, "BB4:V"), vid);
        if (bb4_.get(keyOf(bb4_, "BB4:KVID")) != 0)
            bb4_.record().clear();
    }

    // Both kind lists read their names from this one buffer, so the name is right only just after
    // readKind has run for the row.
    std::string kindName() const { return std::string(bb4_.record().text(fieldOf(bb4_, "BB4:NAME"))); }

    // Holds the settings the five browses share; the callers add columns, order, lookup and
    // filter.
    static lib::BrowseDescription wholeList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    lib::BrowseDescription typeList(int list)
    {
        lib::BrowseDescription d = wholeList(list);
        const int t = fieldOf(b2_, "B2:T");
        d.columns = {{t, "@s8"}, {fieldOf(b2_, "B2:NAME"), "@s255"}};
        d.orders = {lib::BrowseOrder(keyOf(b2_, "B2:KTYP"), t)};
        // Types with a nonzero B2:NS are left out.
        d.filter = [this] { return b2_.record().integer(fieldOf(b2_, "B2:NS")) == 0; };
        return d;
    }

    lib::BrowseDescription departmentList(int list)
    {
        lib::BrowseDescription d = wholeList(list);
        const int kod = fieldOf(b2p_, "B2P:KOD");
        d.columns = {
            {-1, "@s200", -1, [this] { return std::string(bb5_.record().text(fieldOf(bb5_, "B5:NAME"))); }},
            {fieldOf(b2p_, "B2P:T"), "@s8"},
            {kod, "@n_5"},
            {fieldOf(b2p_, "B2P:ID"), "@s32"},
            {-1, "@s1", -1, [this] { return std::string(bb5_.record().text(fieldOf(bb5_, "B5:DEL"))); }}};
        // Name, deletion mark and filter all read BB5, so it has to hold the department of the row
        // at hand. A department not found is cleared so that the previous row's does not show.
        d.lookup = [this, kod] {
            bb5_.record().clear();
            bb5_.record().setInteger(fieldOf(bb5_, "B5:KOD"), b2p_.record().integer(kod));
            if (bb5_.get(keyOf(bb5_, "B5:KNUM")) != 0)
                bb5_.record().clear();
        };
        // The filter depends on the lookup having read BB5 for the same row. A deleted department
        // is shown only while the check box is set.
        d.filter = [this] {
            if (bb5_.record().integer(fieldOf(bb5_, "B5:NS")) != 0)
                return false;
            return !deleted() || w_.value(showDeleted_) == "1";
        };
        d.colours = {{[this] { return deleted(); }, Red, -1, Red, -1, 1}};
        // The key runs by type and then department code; queueSort names column 1, the department
        // name, for the order shown.
        lib::BrowseOrder order(keyOf(b2p_, "B2P:KTOT"), kod);
        order.range = {{fieldOf(b2p_, "B2P:T"), [this] { return type_; }}};
        order.queueSort = {1};
        d.orders = {order};
        return d;
    }

    lib::BrowseDescription kindList(int list)
    {
        lib::BrowseDescription d = wholeList(list);
        const int vid = fieldOf(lov_, "LOV:VID");
        d.columns = {{-1, "@s255", -1, [this] { return kindName(); }},
                     {vid, "@n_5"},
                     {fieldOf(lov_, "LOV:ID"), "@s32"}};
        // The kind, and whether any level of the department has quantities of it.
        d.lookup = [this, vid] {
            readKind(long(lov_.record().integer(vid)));
            const std::string idv(rt::clip(lov_.record().text(fieldOf(lov_, "LOV:ID"))));
            // The search below overwrites LM, which the levels and entries read too, so the record
            // is kept and put back.
            const rt::Record keep = lm_.record();
            kindHasQuantities_ = false;
            // One level with quantities is enough. If the department has three levels and the
            // second has a row, the search ends after two reads; with no levels the flag stays
            // false.
            for (const std::string& idm : levelIds_)
                if ((kindHasQuantities_ = readQuantities(idv, idm)))
                    break;
            lm_.record() = keep;
        };
        // The three conditions exclude one another; a kind without quantities in a department that
        // is not deleted gets no colour here.
        d.colours = {{[this] { return kindHasQuantities_ && !departmentDeleted_; }, -1, Cyan, Cyan, -1, 1},
                     {[this] { return !kindHasQuantities_ && departmentDeleted_; }, Red, -1, Red, -1, 1},
                     {[this] { return kindHasQuantities_ && departmentDeleted_; }, Red, Cyan, Red, -1, 1}};
        lib::BrowseOrder order(keyOf(lov_, "LOV:KTKRV"));
        // The range takes text, so the numbers are converted. The type goes through numberOf
        // first, to match the numeric value addKind stores.
        order.range = {{fieldOf(lov_, "LOV:TLPU"), [this] { return std::to_string(numberOf(type_)); }},
                       {fieldOf(lov_, "LOV:KOD"), [this] { return std::to_string(kod_); }}};
        order.queueSort = {1};
        d.orders = {order};
        return d;
    }

    lib::BrowseDescription levelList(int list)
    {
        lib::BrowseDescription d = wholeList(list);
        const int max = fieldOf(b2m_, "B2M:MAX");
        d.columns = {
            {-1, "@s20", -1, [this, max] { return lib::shownLevel(b2m_.record().text(max)); }},
            {-1, "@s5", -1,
             [this] {
                 // Blank means there is no LM row. A row with 4 and 0 shows "4" and "0" here,
                 // while the entry for the second quantity is blank.
                 return quantitiesFound_ ? std::to_string(lm_.record().integer(fieldOf(lm_, "LM:KOL"))) : "";
             }},
            {-1, "@s5", -1, [this] {
                 return quantitiesFound_ ? std::to_string(lm_.record().integer(fieldOf(lm_, "LM:KOLP"))) : "";
             }}};
        // The quantities of the highlighted kind at the level; none: the LM buffer cleared.
        d.lookup = [this] {
            quantitiesFound_ =
                !kindId_.empty() &&
                readQuantities(kindId_, std::string(rt::clip(b2m_.record().text(fieldOf(b2m_, "B2M:IDM")))));
            // With no kind highlighted readQuantities is not called, so its own clearing does not
            // happen and LM has to be cleared here.
            if (!quantitiesFound_)
                lm_.record().clear();
        };
        lib::BrowseOrder order(keyOf(b2m_, "B2M:KID"), max);
        order.range = {{fieldOf(b2m_, "B2M:ID"), [this] { return linkId_; }}};
        d.orders = {order};
        return d;
    }

    lib::BrowseDescription allKindList(int list)
    {
        lib::BrowseDescription d = wholeList(list);
        const int vid = fieldOf(lv_, "LV:VID");
        d.columns = {{-1, "@s255", -1, [this] { return kindName(); }}, {vid, "@n_5"}};
        d.lookup = [this, vid] {
            readKind(long(lv_.record().integer(vid)));
            // The search uses the LOV buffer, which the kind list and the adding of kinds rely on,
            // so the record is put back.
            const rt::Record keep = lov_.record();
            lov_.record().clear();
            lov_.record().setInteger(fieldOf(lov_, "LOV:TLPU"), numberOf(type_));
            lov_.record().setInteger(fieldOf(lov_, "LOV:KOD"), lv_.record().integer(fieldOf(lv_, "LV:KOD")));
            lov_.record().setInteger(fieldOf(lov_, "LOV:VID"), lv_.record().integer(vid));
            // Looks for the same department and kind under the highlighted type; a hit marks the
            // kind as already taken over.
            inTypeTable_ = lov_.get(keyOf(lov_, "LOV:KTKRV")) == 0;
            lov_.record() = keep;
        };
        // Leaves out kinds with no name in BB4, which includes those not found there, and kinds
        // with a nonblank BB4:DEL.
        d.filter = [this] {
            return !kindName().empty() && rt::clip(bb4_.record().text(fieldOf(bb4_, "BB4:DEL"))).empty();
        };
        d.colours = {{[this] { return inTypeTable_; }, -1, Grey, Grey, -1, 1}};
        lib::BrowseOrder order(keyOf(lv_, "LV:KKV"));
        order.range = {{fieldOf(lv_, "LV:KOD"), [this] { return std::to_string(kod_); }}};
        order.queueSort = {1};
        d.orders = {order};
        return d;
    }

    rt::Window& w_;
    // Bound before the constructor body runs, so the tables must be open before the object is
    // made.
    rt::TableCopy& b2_ = openedTable("B2");
    rt::TableCopy& b2m_ = openedTable("B2M");
    rt::TableCopy& b2p_ = openedTable("B2P");
    rt::TableCopy& bb3_ = openedTable("BB3");
    rt::TableCopy& bb4_ = openedTable("BB4");
    rt::TableCopy& bb5_ = openedTable("BB5");
    rt::TableCopy& b5r_ = openedTable("BB5R");
    rt::TableCopy& d1t_ = openedTable("D1T");
    rt::TableCopy& lm_ = openedTable("LM");
    rt::TableCopy& lov_ = openedTable("LOV");
    rt::TableCopy& lv_ = openedTable("LV");
    // These, with kod_, hold the highlighted type, link, kind and department; an empty string or
    // zero means none.
    std::string type_, linkId_, kindId_;
    long kod_ = 0;
    std::vector<std::string> levelIds_;
    // departmentDeleted_ follows the highlighted department. The other three are set by lookups
    // and describe the row last read, so a fetch must come before using them for the highlighted
    // one.
    bool departmentDeleted_ = false, kindHasQuantities_ = false, quantitiesFound_ = false,
         inTypeTable_ = false;
    int showDeleted_ = 0, changeDepartments_ = 0, takeOne_ = 0, takeAll_ = 0, removeOne_ = 0, removeAll_ = 0;
    int changeKinds_ = 0, quantity_ = 0, perspective_ = 0, report_ = 0, workplaces_ = 0, count_ = 0;
    // Declared last and so destroyed first, while the fields their callbacks read still exist.
    std::unique_ptr<lib::ViewBrowse> types_, departments_, kinds_, levels_, allKinds_;
};

} // namespace

void BRPOWER()
{
    // Opened before the window object binds its buffers, and released after the window is gone, as
    // locals are destroyed in reverse order.
    OpenTables tables{"B2", "B2M", "B2P", "BB3", "BB4", "BB5", "BB5R", "D1", "D1T", "LM", "LOV", "LV"};
    glo::thread().RESPONSE = 2;
    rt::Window w("ЛПУ - отделение - вид");
    TypeEquipment window(w);
    runLinkWindow(w, typeEquipmentControl::Types, [&window](const rt::Event& ev) {
        window.take(ev);
        return false;
    });
    // Set again because procedures called from the window use the same field; BRB2P, for one,
    // writes it.
    glo::thread().RESPONSE = 2;
}

void registerTypeEquipment()
{
    // The name under which other code can start this window.
    lib::registerProcedure("BRPOWER", BRPOWER);
}

} // namespace standards
