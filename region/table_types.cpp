// The hospital types of one owner's equipment table (UPBRF11): the owner's types beside the types
// of the dictionary it does not have yet. A type added to a region's table brings the standard's
// departments with their levels, device kinds and quantities; an agency's table gets the type
// alone. GLO:MODE blank at the start means a region's table, any other value an agency's.
#include "region/equipment_table.h"
#include "region/region_procedures.h"
#include "region/table_window.h"
#include "region/window_tables.h"

#include "data/tables/AA_R1.h"
#include "data/tables/B2.h"
#include "data/tables/B2P.h"
#include "data/tables/BB5.h"
#include "data/tables/F11.h"
#include "data/tables/F12.h"
#include "data/tables/F121.h"
#include "data/tables/F13.h"
#include "data/tables/F131.h"
#include "data/tables/S11OKOGU.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/hospital_type_code.h"
#include "library/forms/protocol_window.h"
#include "library/globals/globals.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <memory>
#include <string>

namespace region {

namespace {

constexpr int Silver = 0xC0C0C0;

// Shows what one owner has beside what it can still add. The owner is either a region or an
// agency, settled once at opening, and both sorts keep their types in F11 under the numeric
// owner_. The dictionary's contents depend on the F11 rows, so adding and deleting reset both
// lists.
class TypesWindow final : public TableWindow {
public:
    // MODE is clipped before the test, so a value made only of spaces counts as blank. Later
    // changes to MODE do not affect an open window.
    TypesWindow(rt::Window& w, bool) : TableWindow(w), agency_(!rt::clip(glo::process().MODE).empty())
    {
        // Must come before the label and the lists, which use the owner's name and number.
        readOwner();
        w.addLabel(ownerName_, "?OWNER");
        lib::BrowseDescription owned;
        owned.list = w.addList({"Наименование ЛПУ", "Код региона", "Код типа ЛПУ"}, "?Q:BR");
        add_ = w.addButton("Добавить", "?BINS");
        w.sameLine();
        delete_ = w.addButton("Удалить", "?BDEL");
        lib::BrowseDescription dictionary;
        dictionary.list = w.addList(
            {"", "Комментарий", "Код типа", "Код типа", "Код уровня ЛПУ", "LVL", "Не выбирать"}, "?Q:BR:1");
        find_ = w.addButton("Найти", "?BFIND");
        w.sameLine();
        close_ = w.addButton("Закрыть", "?CLOSE");

        owned.columns = {{F11::NAME.index, "@s255"}, {F11::R.index, "@n04"}, {F11::T.index, "@n03"}};
        lib::BrowseOrder byName(F11::KNAME.index);
        byName.range = {{F11::R.index, [this] { return std::to_string(owner_); }}};
        owned.orders = {byName};
        fixedList(owned);
        rows_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F11::table), owned);

        dictionary.columns = {
            {-1, "@s255", B2::LVL.index,
             [] { return lib::hospitalTypeNumberedName(textIn(B2::COD), textIn(B2::NAME)); }},
            {B2::COMM.index, "@s255"},
            {B2::COD.index, "@s8"},
            {B2::T.index, "@s8"},
            {B2::U.index, "@n_5"},
            {B2::LVL.index, "@n_10"},
            {B2::NS.index, "@n1"}};
        dictionary.orders = {lib::BrowseOrder(B2::KCOD.index)};
        // Types the owner already has are left out. B2 keeps the type code as text and F11 as a
        // number, hence the conversion before the lookup.
        dictionary.filter = [this] { return !ownerHas(codeNumber(textIn(B2::T))); };
        // The grey rows are the ones addType refuses.
        dictionary.colours = {{[] { return numberIn(B2::NS) != 0; }, -1, Silver, 0, Silver, 0}};
        fixedList(dictionary);
        dictionary_ = std::make_unique<lib::ViewBrowse>(w, tableOf(B2::table), dictionary);
    }

private:
    bool pressed(int control) override
    {
        if (control == add_)
            addType();
        else if (control == delete_)
            deleteType();
        else if (control == find_)
            findIn(*dictionary_, "B2:name", find_);
        else
            return false;
        return true;
    }

    // There is no details list here and nothing else depends on the selected row, but the base
    // class requires the method and calls it.
    void followRow() override {}

    void readOwner()
    {
        // The caller leaves the owner's code in the S11OKOGU or AA_R1 buffer, and the rest of the
        // record is read by it. An agency's code is text and is turned into a number so that it
        // can serve as the owner in F11.
        if (agency_) {
            readOrClear(S11OKOGU::KKOD);
            owner_ = codeNumber(textIn(S11OKOGU::OKOGU));
            ownerName_ = textIn(S11OKOGU::NAME);
        } else {
            readOrClear(AA_R1::KKOD);
            owner_ = numberIn(AA_R1::GAI);
            ownerName_ = textIn(AA_R1::NAME);
        }
    }

    bool ownerHas(long type)
    {
        // The dictionary's filter calls this, so it matters that exists() puts the F11 buffer back
        // afterwards.
        return exists(F11::KTYP, [&](rt::Record& r) {
            r.setInteger(F11::R.index, owner_);
            r.setInteger(F11::T.index, type);
        });
    }

    void addType()
    {
        // The colour alone does not stop the button, so rows with a nonzero NS are turned away
        // here as well.
        if (!selected(*dictionary_) || numberIn(B2::NS) != 0)
            return;
        // The code is needed in both forms: as text for the key of B2P, as a number for F11 and
        // F12.
        const std::string code = textIn(B2::T);
        const long type = codeNumber(code);
        w_.setPointer(rt::Window::Pointer::Wait);
        // Restores the pointer on every way out of the method. It is declared before the
        // transaction and therefore destroyed after it, so the wait pointer stays until the
        // transaction object is gone.
        struct Arrow {
            rt::Window& w;
            ~Arrow() { w.setPointer(rt::Window::Pointer::Arrow); }
        } arrow{w_};
        rt::TableCopy& types = tableOf(F11::table);
        // Covers the type itself and the four tables that hold its departments, levels, kinds and
        // quantities, so the whole copy is committed together.
        rt::DataTransaction tx(types.session(),
                               {&types, &tableOf(F12::table), &tableOf(F121::table), &tableOf(F13::table),
                                &tableOf(F131::table)},
                               1);
        if (tx.error() != 0)
            return;
        rt::Record& r = types.record();
        r.clear();
        r.setInteger(F11::R.index, owner_);
        r.setInteger(F11::T.index, type);
        r.setText(F11::NAME.index, textIn(B2::NAME));
        r.setText(F11::PRV.index, agency_ ? "1" : "");
        if (const int error = types.add(); error != 0) {
            // Rolled back before the message, so that the transaction is not held open while the
            // user reads it.
            tx.rollback();
            lib::Mes("1 " + std::to_string(error) + " " + rt::dataErrorText(error));
            return;
        }
        // The copying and the commit can change the buffer; the saved row is put back below so
        // that the list can position itself on the new type.
        const rt::Record added = r;
        if (!agency_)
            copyStandardDepartments(code, type);
        tx.commit();
        types.record() = added;
        rows_->ResetToCurrent();
        // Runs the filter again, which drops the added type from the dictionary.
        dictionary_->ResetToStart();
    }

    // The standard departments of the type, each with its levels, kinds and quantities.
    void copyStandardDepartments(const std::string& code, long type)
    {
        rt::TableCopy& standard = tableOf(B2P::table);
        rt::Record& p = standard.record();
        // With only the type filled in, the search starts at the first of its rows in key order.
        p.clear();
        p.setText(B2P::T.index, code);
        if (standard.setAtBuffer(B2P::KTOT.index) != 0)
            return;
        rt::TableCopy& departments = tableOf(F12::table);
        // Relies on the key keeping the rows of one type together: with two rows of type 5
        // followed by one of type 6, the loop runs twice and stops at the third.
        while (standard.next() == 0 && codeNumber(p.text(B2P::T.index)) == type) {
            tableOf(BB5::table).record().clear();
            tableOf(BB5::table).record().setInteger(BB5::KOD.index, p.integer(B2P::KOD.index));
            // A department that BB5 does not know has no name to copy, so it is skipped and the
            // loop goes on.
            if (tableOf(BB5::table).get(BB5::KNUM.index) != 0)
                continue;
            rt::Record& d = departments.record();
            d.clear();
            d.setInteger(F12::R.index, owner_);
            d.setInteger(F12::T.index, type);
            d.setInteger(F12::D.index, p.integer(B2P::KOD.index));
            d.setText(F12::NAME.index, textIn(BB5::NAME));
            // The department is added under the standard's own id, not a new one, so regions that
            // copy the same standard department share that id.
            d.setText(F12::ID.index, std::string(rt::clip(p.text(B2P::ID.index))));
            // The call takes no arguments and works from the current buffers, so it has to follow
            // the add directly. When the add fails, for instance on a duplicate, the department's
            // contents are not copied.
            if (departments.add() == 0)
                copyStandardDepartment();
        }
    }

    void deleteType()
    {
        if (!deleteAsked(*rows_, F11::table, "Удалить?\r\nБудут удалены отделения и виды!"))
            return;
        rows_->ResetToStart();
        // The deleted type passes the filter again and returns to the dictionary.
        dictionary_->ResetToStart();
    }

    bool agency_;
    // The region's GAI, or the agency's OKOGU code as a number.
    long owner_ = 0;
    std::string ownerName_;
    int add_ = 0, delete_ = 0, find_ = 0;
};

} // namespace

void UPBRF11()
{
    // Both owner tables are listed because the sort of owner is known only once the window reads
    // MODE.
    WindowTables tables{"AA_R1", "S11OKOGU", "B2",  "B2P",  "B2M", "LOV",  "LM",  "BB5",
                        "BB4",   "F11",      "F12", "F121", "F13", "F130", "F131"};
    lib::runProtocolWindow<TypesWindow>("Стандартный табель оснащения. ЛПУ", "?Q:BR");
}

} // namespace region
