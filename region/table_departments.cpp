// The departments of one hospital type of an equipment table (UPBRF12), the department kinds of the
// dictionary (those the type has on green), and the capacity levels of the selected department.
// A department is added with the standard department's id when the standard has one, and then gets
// the standard's levels and device kinds; its levels are shared with every table that has a
// department of that id.
#include "region/equipment_table.h"
#include "region/region_procedures.h"
#include "region/table_window.h"
#include "region/window_tables.h"

#include "data/links/integrity.h"
#include "data/tables/AA_R1.h"
#include "data/tables/B2.h"
#include "data/tables/B2P.h"
#include "data/tables/BB5.h"
#include "data/tables/F11.h"
#include "data/tables/F12.h"
#include "data/tables/F121.h"
#include "data/tables/S11OKOGU.h"
#include "library/browse/view_browse.h"
#include "library/forms/protocol_window.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <memory>
#include <string>

namespace region {

namespace {

// The set byte is the middle one, so the value is green whether red or blue comes first.
constexpr int Green = 0x00FF00;

// Three lists hang together: the selected department sets department_, which limits the list of
// levels, and the selected level fills the combo box. The handlers work on the tables' current
// records, so they make sure of the selected row before reading its fields.
class DepartmentsWindow final : public TableWindow {
public:
    DepartmentsWindow(rt::Window& w, bool) : TableWindow(w), agency_(!rt::clip(glo::process().MODE).empty())
    {
        // heading() also sets owner_ and type_, which the department list's range and typeHas()
        // use, so it runs before the lists are built.
        w.addLabel(heading(), "?OWNER");
        lib::BrowseDescription owned;
        owned.list =
            w.addList({"Отделение", "Код региона", "Код типа ЛПУ", "Код отделения", "Кол-во"}, "?Q:BR");
        add_ = w.addButton("Добавить", "?BINS");
        w.sameLine();
        delete_ = w.addButton("Удалить", "?BDEL");
        lib::BrowseDescription dictionary;
        dictionary.list = w.addList({"Справочник отделений", "Комментарий", "Код подразделения"}, "?Q:BR:1");
        find_ = w.addButton("Найти", "?BFIND");
        lib::BrowseDescription levels;
        levels.list = w.addList({"Максимум"}, "?Q:BR:2");
        level_ = w.addCombo({"10", "20", "30", "40", "50", ">"}, "@s20", "?MX");
        addLevel_ = w.addButton("Добавить", "?B1");
        w.sameLine();
        changeLevel_ = w.addButton("Изменить", "?B2");
        w.sameLine();
        deleteLevel_ = w.addButton("Удалить", "?B3");
        close_ = w.addButton("Закрыть", "?CLOSE");

        owned.columns = {{F12::NAME.index, "@s200"},
                         {F12::R.index, "@n_10"},
                         {F12::T.index, "@n_5"},
                         {F12::D.index, "@n_5"},
                         {F12::ID.index, "@s32"}};
        lib::BrowseOrder byName(F12::KNAME.index);
        byName.range = {{F12::R.index, [this] { return std::to_string(owner_); }},
                        {F12::T.index, [this] { return std::to_string(type_); }}};
        owned.orders = {byName};
        fixedList(owned);
        rows_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F12::table), owned);

        dictionary.columns = {
            {BB5::NAME.index, "@s200"}, {BB5::COMM.index, "@s255"}, {BB5::KOD.index, "@n_5"}};
        dictionary.orders = {lib::BrowseOrder(BB5::KNUM.index)};
        // Entries with a filled DEL or a non-zero NS stay out of the dictionary list.
        dictionary.filter = [] { return textIn(BB5::DEL).empty() && numberIn(BB5::NS) == 0; };
        // The colour depends on records of F12 and not on the dictionary's own, so the list has to
        // be refreshed whenever a department is added or deleted.
        dictionary.colours = {{[this] { return typeHas(numberIn(BB5::KOD)); }, -1, Green, Green, -1, 0}};
        fixedList(dictionary);
        dictionary_ = std::make_unique<lib::ViewBrowse>(w, tableOf(BB5::table), dictionary);

        // The column has no field of its own: the stored label is turned into its shown form here,
        // and lib::capacityLevel turns the typed form into a label when a level is added or
        // changed.
        levels.columns = {{-1, "@s20", -1, [] {
                               return lib::shownLevel(tableOf(F121::table).record().text(F121::MAX.index));
                           }}};
        lib::BrowseOrder byLabel(F121::KID.index);
        // The range reads department_ when it is evaluated, so followRow() must set the member
        // before it resets this list.
        byLabel.range = {{F121::ID.index, [this] { return department_; }}};
        levels.orders = {byLabel};
        fixedList(levels);
        details_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F121::table), levels);
    }

private:
    // Owner and type of the list from F11's buffer; the heading from F12's.
    std::string heading()
    {
        owner_ = numberIn(F11::R);
        type_ = numberIn(F11::T);
        const std::string owner = std::to_string(numberIn(F12::R));
        const std::string type = nameOf(B2::KTYP, B2::T, std::to_string(numberIn(F12::T)), B2::NAME);
        std::string ownerName = nameOf(AA_R1::KKOD, AA_R1::GAI, owner, AA_R1::NAME);
        // The same number R is looked up in another directory when agency_ is set, and the name
        // found there replaces the region's.
        if (agency_)
            ownerName = nameOf(S11OKOGU::KKOD, S11OKOGU::OKOGU, owner, S11OKOGU::NAME);
        return headingOf({ownerName, type});
    }

    // Returns false for controls it does not handle, the close button among them, which leaves
    // them to the caller.
    bool pressed(int control) override
    {
        if (control == add_) {
            addDepartment();
        } else if (control == delete_) {
            deleteDepartment();
        } else if (control == addLevel_) {
            addLevel();
        } else if (control == changeLevel_) {
            changeLevel();
        } else if (control == deleteLevel_) {
            deleteLevel();
        } else if (control == find_) {
            findIn(*dictionary_, "B5:name", find_);
        } else {
            return false;
        }
        return true;
    }

    // Looks for the full key of owner, type and kind in F12.
    bool typeHas(long kind)
    {
        return exists(F12::KTYP, [&](rt::Record& r) {
            r.setInteger(F12::R.index, owner_);
            r.setInteger(F12::T.index, type_);
            r.setInteger(F12::D.index, kind);
        });
    }

    // Brings the other two lists into line with the selected department. department_ is emptied
    // first, so that with no row selected the levels of the previous department do not stay in
    // range.
    void followRow() override
    {
        department_.clear();
        if (selected(*rows_)) {
            department_ = textIn(F12::ID);
            locateKind(numberIn(F12::D));
        }
        details_->ResetToStart();
        followDetail();
    }

    // The dictionary list on the department kind.
    void locateKind(long kind)
    {
        locate(*dictionary_, BB5::KNUM, [kind](rt::Record& r) { r.setInteger(BB5::KOD.index, kind); });
    }

    // Puts the selected level's label into the combo box as the starting value for a change; with
    // no level selected the box keeps its text.
    void followDetail() override
    {
        if (selected(*details_))
            w_.setValue(level_, lib::shownLevel(tableOf(F121::table).record().text(F121::MAX.index)));
    }

    // Adds the selected dictionary kind to the owner and type of the list, then copies the
    // standard's content and brings all three lists up to date.
    void addDepartment()
    {
        if (!selected(*dictionary_))
            return;
        const long kind = numberIn(BB5::KOD);
        rt::TableCopy& standard = tableOf(B2P::table);
        standard.record().clear();
        // The type is taken from B2's current record, so that record has to be the one of the
        // list's type at this point.
        standard.record().setText(B2P::T.index, textIn(B2::T));
        standard.record().setInteger(B2P::KOD.index, kind);
        const std::string id = standard.get(B2P::KTOT.index) == 0 ? textIn(B2P::ID) : lib::NewID("");
        rt::TableCopy& departments = tableOf(F12::table);
        {
            // The transaction covers only the insertion into F12; the block ends it before the
            // standard is copied.
            rt::DataTransaction tx(departments.session(), {&departments}, 1);
            if (tx.error() != 0)
                return;
            rt::Record& d = departments.record();
            d.clear();
            d.setInteger(F12::R.index, owner_);
            d.setInteger(F12::T.index, type_);
            d.setInteger(F12::D.index, kind);
            d.setText(F12::NAME.index, textIn(BB5::NAME));
            d.setText(F12::ID.index, id);
            if (departments.add() != 0 || tx.commit() != 0)
                return; // the type has the department already
        }
        // The new record is kept aside and put back, so that the buffer holds the added department
        // when the list is reset to the current record, whatever the copying did to it.
        const rt::Record added = departments.record();
        copyStandardDepartment();
        departments.record() = added;
        rows_->ResetToCurrent();
        dictionary_->Refresh();
        followRow();
    }

    void deleteDepartment()
    {
        // Taken before the deletion, because the buffer holds another record afterwards; 0 stands
        // for no selected row.
        const long kind = selected(*rows_) ? numberIn(F12::D) : 0;
        if (!deleteAsked(*rows_, F12::table, "Удалить?\r\nБудут удалены виды!"))
            return;
        rows_->ResetToStart();
        followRow();
        dictionary_->Refresh();
        // followRow() has just moved the dictionary to the kind of the newly selected department,
        // so this comes last to bring it back to the deleted one.
        locateKind(kind);
    }

    // A text that lib::capacityLevel does not accept ends the action without a change.
    void addLevel()
    {
        if (!selected(*rows_))
            return;
        const auto label = lib::capacityLevel(w_.value(level_));
        if (!label)
            return;
        rt::Record& r = tableOf(F121::table).record();
        r.clear();
        r.setText(F121::ID.index, textIn(F12::ID));
        r.setText(F121::MAX.index, *label);
        // The level gets an identifier of its own, under which its quantities are found in F131;
        // the label alone would not tell the levels of two departments apart.
        r.setText(F121::IDM.index, lib::NewID(""));
        if (tableOf(F121::table).add() != 0)
            return; // the department has the level already
        details_->ResetToCurrent();
    }

    // Relabels the selected level in place. ID and IDM stay as they are, so the quantities
    // recorded under IDM remain with the level.
    void changeLevel()
    {
        if (details_->rows().empty())
            return;
        const auto label = lib::capacityLevel(w_.value(level_));
        // The label ">" can be added as a new level but is refused as a new label for an existing
        // one. The selected record is fetched last, just before its MAX is replaced and written.
        if (!label || *label == ">" || !details_->FetchSelected())
            return;
        tableOf(F121::table).record().setText(F121::MAX.index, *label);
        if (tableOf(F121::table).put() != 0)
            return; // a level of that label exists
        details_->ResetToCurrent();
    }

    void deleteLevel()
    {
        if (!selected(*details_))
            return;
        // A non-zero result leaves the lists as they are.
        if (data::RIDelete(F121::table) != 0)
            return;
        details_->ResetToStart();
        followDetail();
    }

    // Set when the process's MODE is not blank.
    bool agency_;
    // Set once by heading() and constant while the window is open.
    long owner_ = 0, type_ = 0;
    // The selected department's F12::ID, empty when none is selected.
    std::string department_;
    int add_ = 0, delete_ = 0, find_ = 0, level_ = 0, addLevel_ = 0, changeLevel_ = 0, deleteLevel_ = 0;
};

} // namespace

// The current records of F11 and F12 decide which owner and type the window shows, so they must be
// in place before the call. The tables object is a local declared first, so it lasts until
// runProtocolWindow() returns.
void UPBRF12()
{
    WindowTables tables{"AA_R1", "S11OKOGU", "B2",  "B2P",  "B2M", "LOV",  "LM",  "BB5",
                        "BB4",   "F11",      "F12", "F121", "F13", "F130", "F131"};
    lib::runProtocolWindow<DepartmentsWindow>("Табель оснащения. Отделения ЛПУ", "?Q:BR");
}

} // namespace region
