// The device kinds of one department of a region's equipment table (UPBRF13): the department's
// kinds, the device-kind dictionary (the department's kinds on green) and the department's levels
// with the selected kind's quantity at each, which the quantity entry writes.
#include "region/equipment_table.h"
#include "region/region_procedures.h"
#include "region/table_window.h"
#include "region/window_tables.h"

#include "data/tables/AA_R1.h"
#include "data/tables/B2.h"
#include "data/tables/BB4.h"
#include "data/tables/BB5.h"
#include "data/tables/F12.h"
#include "data/tables/F121.h"
#include "data/tables/F13.h"
#include "data/tables/F131.h"
#include "data/tables/LOV.h"
#include "library/browse/view_browse.h"
#include "library/forms/protocol_window.h"
#include "library/functions/shared_functions.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace region {

namespace {

constexpr int LightGrey = 0xE0E0E0;

// The window works from two sorts of state: the department's keys, fixed when it opens, and
// kindId_, which follows the selected row and decides which quantities the levels show. The lists
// share the tables' record buffers, so a method that needs a row's fields calls selected() first
// to load that row.
class KindsWindow final : public TableWindow {
public:
    KindsWindow(rt::Window& w, bool) : TableWindow(w)
    {
        readDepartment();
        w.addLabel(heading(), "?OWNER");
        lib::BrowseDescription owned;
        owned.list = w.addList({"Наименование вида (в отделении)", "Код региона", "Код типа ЛПУ",
                                "Код отделения", "Код вида", "Признак полноты учета", "Id", "Кол-во"},
                               "?Q:BR");
        add_ = w.addButton("Добавить", "?BAD");
        w.sameLine();
        delete_ = w.addButton("Удалить", "?BDL");
        w.sameLine();
        addCountedCheck();
        const int locator = w.addLabel("", "?C:Q:BR:1:LOC");
        const int dictionary =
            w.addList({"Наименование вида", "Признак полноты учета", "Системный код вида"}, "?Q:BR:1");
        find_ = w.addButton("Найти", "?BFIND");
        lib::BrowseDescription levels;
        levels.list = w.addList({"Максимум", "Кол-во"}, "?Q:BR:2");
        w.addLabel("Кол-во для выбранной мощности:");
        w.sameLine();
        quantity_ = w.addSpin("@n5", 0, 9999, 1, "?KOL");
        close_ = w.addButton("Закрыть", "?CLOSE");

        owned.columns = {
            {F13::NAME.index, "@s255"}, {F13::R.index, "@n_10"},
            {F13::T.index, "@n_5"},     {F13::D.index, "@n_5"},
            {F13::V.index, "@n_5"},     {-1, "@n3", -1, [] { return std::to_string(numberIn(BB4::PRMI)); }},
            {F13::ID.index, "@s32"},    {-1, "@s32", -1, [this] { return departmentId_; }}};
        // R, T and D are pinned to the values read at opening, so the list stays on this
        // department whatever the F12 buffer holds later.
        lib::BrowseOrder byName(F13::KNAME.index);
        byName.range = {{F13::R.index, [this] { return std::to_string(owner_); }},
                        {F13::T.index, [this] { return std::to_string(type_); }},
                        {F13::D.index, [this] { return std::to_string(department_); }}};
        owned.orders = {byName};
        // The PRMI column, the filter and the colour rule read BB4, not F13, so they depend on
        // this lookup having brought in the row's device kind.
        owned.lookup = [] { readDeviceKind(numberIn(F13::V)); };
        owned.filter = [this] { return !onlyCounted() || numberIn(BB4::PRMI) != 0; };
        owned.colours = {{[] { return numberIn(BB4::PRMI) == 0; }, -1, LightGrey, -1, -1, 0}};
        fixedList(owned);
        rows_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F13::table), owned);

        // Which kinds count as present is decided by departmentHas from the stored rows, so this
        // list has to be refreshed after a kind is added or deleted.
        dictionary_ = std::make_unique<lib::ViewBrowse>(
            w, tableOf(BB4::table),
            deviceKindList(
                dictionary, locator, [this] { return departmentHas(numberIn(BB4::V)); },
                [this] { return onlyCounted(); }));

        levels.columns = {
            {-1, "@s20", -1,
             [] { return lib::shownLevel(tableOf(F121::table).record().text(F121::MAX.index)); }},
            {-1, "@s10", -1, [this] {
                 // The list walks the department's levels, but a quantity belongs to a pair of
                 // kind and level, so the cell changes with kindId_. A quantity of 0 shows as an
                 // empty cell, 12 as "12".
                 const long n = levelQuantity(kindId_, textIn(F121::IDM));
                 return n == 0 ? std::string() : std::to_string(n);
             }}};
        lib::BrowseOrder byLabel(F121::KID.index);
        byLabel.range = {{F121::ID.index, [this] { return departmentId_; }}};
        levels.orders = {byLabel};
        fixedList(levels);
        details_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F121::table), levels);
    }

private:
    void readDepartment()
    {
        // Copied out of the buffer once, because later reads can replace its contents; the ranges,
        // key checks and inserts use these copies.
        owner_ = numberIn(F12::R);
        type_ = numberIn(F12::T);
        department_ = numberIn(F12::D);
        departmentId_ = departmentIdOf(owner_, type_, department_);
    }

    static std::string heading()
    {
        // The codes come from the F13 buffer here, while readDepartment takes them from F12, so
        // whoever opens the window must leave both buffers on the same department.
        return headingOf({nameOf(AA_R1::KKOD, AA_R1::GAI, std::to_string(numberIn(F13::R)), AA_R1::NAME),
                          nameOf(B2::KTYP, B2::T, std::to_string(numberIn(F13::T)), B2::NAME),
                          nameOf(BB5::KNUM, BB5::KOD, std::to_string(numberIn(F13::D)), BB5::NAME)});
    }

    bool pressed(int control) override
    {
        if (control == add_) {
            addKind();
        } else if (control == delete_) {
            deleteKind();
        } else if (control == quantity_) {
            writeQuantity();
        } else if (control == find_) {
            findIn(*dictionary_, "BB4:NAME", find_);
        } else {
            // False lets take() pass the event on to the lists.
            return false;
        }
        return true;
    }

    bool departmentHas(long kind)
    {
        return exists(F13::KTYP, [&](rt::Record& r) {
            r.setInteger(F13::R.index, owner_);
            r.setInteger(F13::T.index, type_);
            r.setInteger(F13::D.index, department_);
            r.setInteger(F13::V.index, kind);
        });
    }

    void followRow() override
    {
        // Cleared first so that an empty list leaves no earlier kind behind; writeQuantity then
        // refuses to store anything.
        kindId_.clear();
        if (selected(*rows_)) {
            kindId_ = textIn(F13::ID);
            locateKind(numberIn(F13::V));
        }
        // kindId_ must be settled before this reset, since the quantity column is computed from
        // it.
        details_->ResetToStart();
        followDetail();
    }

    void locateKind(long kind)
    {
        locate(*dictionary_, BB4::KVID, [kind](rt::Record& r) { r.setInteger(BB4::V.index, kind); });
    }

    void followDetail() override
    {
        if (!selected(*details_))
            return;
        w_.setValue(quantity_, std::to_string(levelQuantity(kindId_, textIn(F121::IDM))));
    }

    void writeQuantity()
    {
        // Besides testing for a row, selected() loads its F121 record, whose IDM becomes half of
        // the quantity's key below.
        if (kindId_.empty() || !selected(*details_))
            return;
        // Text that does not begin with a number turns into 0, which the branches below take as a
        // request for no quantity.
        const long wanted = std::strtol(w_.value(quantity_).c_str(), nullptr, 10);
        rt::TableCopy& quantities = tableOf(F131::table);
        rt::Record& q = quantities.record();
        q.clear();
        q.setText(F131::IDV.index, kindId_);
        q.setText(F131::ID.index, textIn(F121::IDM));
        // get() returns 0 when the kind already has a quantity at this level. With 5 stored,
        // entering 0 erases the record and 7 overwrites it; with none stored, 7 adds a record and
        // 0 does nothing, so this method never stores a zero.
        if (quantities.get(F131::KIDV.index) == 0) {
            if (wanted == 0) {
                quantities.erase();
            } else {
                q.setInteger(F131::KOL.index, wanted);
                quantities.put();
            }
        } else if (wanted != 0) {
            q.setInteger(F131::KOL.index, wanted);
            quantities.add();
        }
        details_->ResetToCurrent();
        w_.select(details_->description().list);
    }

    void addKind()
    {
        if (!selected(*dictionary_))
            return;
        const long kind = numberIn(BB4::V);
        rt::TableCopy& standard = tableOf(LOV::table);
        standard.record().clear();
        standard.record().setInteger(LOV::TLPU.index, type_);
        standard.record().setInteger(LOV::KOD.index, department_);
        standard.record().setInteger(LOV::VID.index, kind);
        // The standard's row for this type, department and kind gives the id its quantities are
        // copied from. Without such a row a newly made id is passed on instead.
        const std::string standardId = standard.get(LOV::KTKRV.index) == 0 ? textIn(LOV::ID) : lib::NewID("");
        rt::TableCopy& kinds = tableOf(F13::table);
        rt::DataTransaction tx(kinds.session(), {&kinds, &tableOf(F131::table)}, 1);
        if (tx.error() != 0)
            return;
        rt::Record& k = kinds.record();
        k.clear();
        k.setInteger(F13::R.index, owner_);
        k.setInteger(F13::T.index, type_);
        k.setInteger(F13::D.index, department_);
        k.setInteger(F13::V.index, kind);
        k.setText(F13::NAME.index, textIn(BB4::NAME));
        const std::string id = lib::NewID("");
        k.setText(F13::ID.index, id);
        if (kinds.add() != 0)
            return; // the department has the kind already
        // Copying the quantities and committing can change the buffer, so the new row is kept and
        // put back before ResetToCurrent positions the list from it.
        const rt::Record added = k;
        if (!departmentId_.empty())
            copyStandardQuantities(departmentId_, id, standardId);
        if (tx.commit() != 0)
            return;
        kinds.record() = added;
        rows_->ResetToCurrent();
        dictionary_->Refresh();
        // Switches kindId_, the dictionary's position and the level quantities to the row that is
        // now selected.
        followRow();
    }

    void deleteKind()
    {
        // Taken before the delete, because afterwards the row is gone and the buffer may hold
        // another one.
        const long kind = selected(*rows_) ? numberIn(F13::V) : 0;
        if (!deleteAsked(*rows_, F13::table, "Удалить?\r\nБудет удален вид!"))
            return;
        rows_->ResetToStart();
        followRow();
        dictionary_->Refresh();
        // followRow has just moved the dictionary to the kind of the newly selected row; this
        // brings it back to the deleted kind, so it has to come last.
        locateKind(kind);
    }

    long owner_ = 0, type_ = 0, department_ = 0;
    // An empty kindId_ means that no kind row is selected.
    std::string departmentId_, kindId_;
    int add_ = 0, delete_ = 0, find_ = 0, quantity_ = 0;
};

} // namespace

void UPBRF13()
{
    WindowTables tables{"AA_R1", "B2", "BB4", "BB5", "LOV", "LM", "F12", "F121", "F13", "F130", "F131"};
    lib::runProtocolWindow<KindsWindow>("Табель оснащения. Виды МИ", "?Q:BR");
}

} // namespace region
