// The departments of one hospital type of an equipment table (UPBRF12), the department kinds of the
// dictionary (those the type has on green), and the capacity levels of the selected department.
// A department is added with the standard department's id when the standard has one, and then gets
// the standard's levels and device kinds; its levels are shared with every table that has a
// department of that id.
#include "region/equipment_table.h"
#include "region/region_procedures.h"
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
#include "library/dialogs/text_window.h"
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

constexpr int Green = 0x00FF00;

class DepartmentsWindow {
public:
    DepartmentsWindow(rt::Window& w, bool) : w_(w), agency_(!rt::clip(glo::process().MODE).empty())
    {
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
        owned_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F12::table), owned);

        dictionary.columns = {
            {BB5::NAME.index, "@s200"}, {BB5::COMM.index, "@s255"}, {BB5::KOD.index, "@n_5"}};
        dictionary.orders = {lib::BrowseOrder(BB5::KNUM.index)};
        dictionary.filter = [] { return textIn(BB5::DEL).empty() && numberIn(BB5::NS) == 0; };
        dictionary.colours = {{[this] { return typeHas(numberIn(BB5::KOD)); }, -1, Green, Green, -1, 0}};
        fixedList(dictionary);
        kinds_ = std::make_unique<lib::ViewBrowse>(w, tableOf(BB5::table), dictionary);

        levels.columns = {{-1, "@s20", -1, [] {
                               return lib::shownLevel(tableOf(F121::table).record().text(F121::MAX.index));
                           }}};
        lib::BrowseOrder byLabel(F121::KID.index);
        byLabel.range = {{F121::ID.index, [this] { return department_; }}};
        levels.orders = {byLabel};
        fixedList(levels);
        levels_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F121::table), levels);
    }

    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::Accepted && ev.control != 0 && pressed(ev.control))
            return ev.control == close_;
        if (ev.number == rt::event::OpenWindow) {
            for (lib::ViewBrowse* list : {owned_.get(), kinds_.get(), levels_.get()})
                list->TakeEvent(ev);
            followDepartment();
            return false;
        }
        if (owned_->TakeEvent(ev) == 1)
            followDepartment();
        kinds_->TakeEvent(ev);
        if (levels_->TakeEvent(ev) == 1)
            showLevel();
        return false;
    }

    bool chosen() const { return true; }

private:
    static void fixedList(lib::BrowseDescription& d)
    {
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
    }

    // Owner and type of the list from F11's buffer; the heading from F12's.
    std::string heading()
    {
        owner_ = numberIn(F11::R);
        type_ = numberIn(F11::T);
        const long headingOwner = numberIn(F12::R);
        tableOf(B2::table).record().clear();
        tableOf(B2::table).record().setText(B2::T.index, std::to_string(numberIn(F12::T)));
        readOrClear(B2::KTYP);
        tableOf(AA_R1::table).record().clear();
        tableOf(AA_R1::table).record().setInteger(AA_R1::GAI.index, headingOwner);
        readOrClear(AA_R1::KKOD);
        std::string ownerName = textIn(AA_R1::NAME);
        if (agency_) {
            tableOf(S11OKOGU::table).record().clear();
            tableOf(S11OKOGU::table).record().setText(S11OKOGU::OKOGU.index, std::to_string(headingOwner));
            readOrClear(S11OKOGU::KKOD);
            ownerName = textIn(S11OKOGU::NAME);
        }
        return headingOf({ownerName, textIn(B2::NAME)});
    }

    bool pressed(int control)
    {
        if (control == close_) {
            if (!owned_->rows().empty())
                owned_->FetchSelected();
        } else if (control == add_) {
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
            findIn(*kinds_, "B5:name", find_);
        } else {
            return false;
        }
        return true;
    }

    // Whether the type has a department of the kind; F12's buffer is kept.
    bool typeHas(long kind)
    {
        rt::TableCopy& departments = tableOf(F12::table);
        const rt::Record kept = departments.record();
        departments.record().clear();
        departments.record().setInteger(F12::R.index, owner_);
        departments.record().setInteger(F12::T.index, type_);
        departments.record().setInteger(F12::D.index, kind);
        const bool found = departments.get(F12::KTYP.index) == 0;
        departments.record() = kept;
        return found;
    }

    void followDepartment()
    {
        department_.clear();
        if (!owned_->rows().empty() && owned_->FetchSelected()) {
            department_ = textIn(F12::ID);
            locateKind(numberIn(F12::D));
        }
        levels_->ResetToStart();
        showLevel();
    }

    // The dictionary list on the department kind.
    void locateKind(long kind)
    {
        tableOf(BB5::table).record().clear();
        tableOf(BB5::table).record().setInteger(BB5::KOD.index, kind);
        if (tableOf(BB5::table).get(BB5::KNUM.index) == 0)
            kinds_->ResetToCurrent();
    }

    void showLevel()
    {
        if (!levels_->rows().empty() && levels_->FetchSelected())
            w_.setValue(level_, lib::shownLevel(tableOf(F121::table).record().text(F121::MAX.index)));
    }

    void addDepartment()
    {
        if (kinds_->rows().empty() || !kinds_->FetchSelected())
            return;
        const long kind = numberIn(BB5::KOD);
        rt::TableCopy& standard = tableOf(B2P::table);
        standard.record().clear();
        standard.record().setText(B2P::T.index, textIn(B2::T));
        standard.record().setInteger(B2P::KOD.index, kind);
        const std::string id = standard.get(B2P::KTOT.index) == 0 ? textIn(B2P::ID) : lib::NewID("");
        rt::TableCopy& departments = tableOf(F12::table);
        {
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
        const rt::Record added = departments.record();
        copyStandardDepartment();
        departments.record() = added;
        owned_->ResetToCurrent();
        kinds_->Refresh();
        followDepartment();
    }

    void deleteDepartment()
    {
        if (owned_->rows().empty())
            return;
        if (lib::YesNo("Удалить?\r\nБудут удалены виды!", "Подтвердите") != "1" || !owned_->FetchSelected())
            return;
        const long kind = numberIn(F12::D);
        data::RIDelete(F12::table);
        owned_->ResetToStart();
        followDepartment();
        kinds_->Refresh();
        locateKind(kind);
    }

    void addLevel()
    {
        if (owned_->rows().empty() || !owned_->FetchSelected())
            return;
        const auto label = lib::capacityLevel(w_.value(level_));
        if (!label)
            return;
        rt::Record& r = tableOf(F121::table).record();
        r.clear();
        r.setText(F121::ID.index, textIn(F12::ID));
        r.setText(F121::MAX.index, *label);
        r.setText(F121::IDM.index, lib::NewID(""));
        if (tableOf(F121::table).add() != 0)
            return; // the department has the level already
        levels_->ResetToCurrent();
    }

    void changeLevel()
    {
        if (levels_->rows().empty())
            return;
        const auto label = lib::capacityLevel(w_.value(level_));
        if (!label || *label == ">" || !levels_->FetchSelected())
            return;
        tableOf(F121::table).record().setText(F121::MAX.index, *label);
        if (tableOf(F121::table).put() != 0)
            return; // a level of that label exists
        levels_->ResetToCurrent();
    }

    void deleteLevel()
    {
        if (levels_->rows().empty() || !levels_->FetchSelected())
            return;
        if (data::RIDelete(F121::table) != 0)
            return;
        levels_->ResetToStart();
        showLevel();
    }

    rt::Window& w_;
    bool agency_;
    long owner_ = 0, type_ = 0;
    std::string department_;
    int add_ = 0, delete_ = 0, find_ = 0, level_ = 0, addLevel_ = 0, changeLevel_ = 0, deleteLevel_ = 0;
    int close_ = 0;
    std::unique_ptr<lib::ViewBrowse> owned_, kinds_, levels_;
};

} // namespace

void UPBRF12()
{
    WindowTables tables{"AA_R1", "S11OKOGU", "B2",  "B2P",  "B2M", "LOV",  "LM",  "BB5",
                        "BB4",   "F11",      "F12", "F121", "F13", "F130", "F131"};
    lib::runProtocolWindow<DepartmentsWindow>("Табель оснащения. Отделения ЛПУ", "?Q:BR");
}

} // namespace region
