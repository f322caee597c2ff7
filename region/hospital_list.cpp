// The region's hospitals as a list (BRLPU1, "Оснащение ЛПУ"): beside the list the equipment of the
// selected hospital as a tree of subordinate hospitals, departments, devices and components, with
// the four filters of the device rows, the counts of hospitals and subordinate hospitals, and
// "Просмотр" of a hospital or of a row of the tree.
#include "region/card_steps.h"
#include "region/equipment_trees.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA150.h"
#include "data/tables/AAA15.h"
#include "data/tables/BB5.h"
#include "library/browse/read_error.h"
#include "library/browse/tree_browse.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/equipment/equipment_rows.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>

namespace region {

namespace {

// The levels of the equipment tree.
namespace level {
// The numbers follow the order in which the constructor adds the levels: the subordinate hospitals
// first, then the three from addDepartmentLevels. They differ from the levels of the window's
// other trees, where a device is 6 or 7.
constexpr int Subordinate = 1, Department = 2, Device = 3, Component = 4;
}

// The row's own fields after its text: AAA_15, AAA_150, AA15IDMT, AA15IDMTC, FPOS.
namespace rowField {
// These positions are also the order of the tree's hidden columns: field 0 goes to column 2, FPOS
// to column 6. A new field needs a higher Count, another tree column and a longer hiding loop in
// the window.
constexpr std::size_t AAA_15 = 0, AAA_150 = 1, AA15IDMT = 2, AA15IDMTC = 3, FPOS = 4, Count = 5;
}

// The callers rely on getting the same record buffer for the same handle: read finds the
// department's kind in BB5 and fill later takes it from there. Another read of that table in
// between would change the row.
rt::TableCopy& table(data::TableHandle t)
{
    return data::threadTable(t.number);
}

// The tree calls back for each row: Read looks up the related records and leaves the results in
// builtIn_ and components_, Filter decides on the row, and FillRow writes it. Filter and FillRow
// depend on the values of the last Read, so they must concern the same record. The window sets
// hospital and filters from outside and then has the tree reload.
class HospitalEquipment final : public lib::TreeBrowse {
public:
    HospitalEquipment(rt::Window& w, int list) : lib::TreeBrowse(w, list, false, false, false, true)
    {
        AddLevel(table(AA10::table), AA10::KID.index, false, true);
        addDepartmentLevels(*this);
        readInOneTransaction = true;
    }

    lib::EquipmentFilters filters;
    std::string hospital; // the id of the hospital whose equipment the tree shows

    int CallBack(int n, int code, int argument) override
    {
        switch (code) {
        case lib::treeCode::Root: {
            if (n != 0)
                return 2;
            rt::TreeRow& row = rowToFill();
            row.cells[0] = "    Пдчиненные Л П У";
            row.icon = lib::equipmentIcon::Root;
            return 1;
        }
        case lib::treeCode::Read:
            read(n);
            return 0;
        case lib::treeCode::Filter:
            // The subordinate hospitals are limited here and not by a parent level: a row stays
            // only when its ID equals the hospital chosen in the list. The levels below then
            // follow from the rows that stay.
            if (n == level::Subordinate)
                return lib::clipped(table(AA10::table).record(), AA10::ID) == hospital ? 1 : 0;
            if (n == level::Device || n == level::Component)
                return lib::deviceRowShown(levelTable(n).record(), builtIn_ != 0, n == level::Component,
                                           filters)
                           ? 1
                           : 0;
            // A department passes whatever the filters are, so it can stand in the tree without a
            // single device under it.
            return 1;
        case lib::treeCode::FillRow:
            fill(n);
            return 0;
        case lib::treeCode::Update:
            // Insert and delete requests get 2 like any request not handled here; only a change
            // opens a card.
            return argument == glo::request::Change ? view(n) : 2;
        default:
            return 2;
        }
    }

private:
    rt::TreeRow& rowToFill()
    {
        lib::TreeBrowseRow& row = fillingRow();
        // The row is emptied before filling, so nothing of an earlier row can stay. Both flags
        // start at "0", so the hidden columns of hospitals and departments hold a defined value
        // instead of a blank.
        row.fields.assign(rowField::Count, std::string());
        row.fields[rowField::AAA_15] = row.fields[rowField::AAA_150] = "0";
        row.shown.cells.assign(1, std::string());
        row.shown.text = row.shown.background = row.shown.selectedText = row.shown.selectedBackground =
            rt::DefaultColour;
        return row.shown;
    }

    void read(int n)
    {
        if (n == level::Department) {
            rt::TableCopy& kinds = table(BB5::table);
            kinds.record().clear();
            kinds.record().setInteger(BB5::KOD.index,
                                      table(AA11::table).record().integer(AA11::CODOID.index));
            // A kind that is not found leaves a cleared record, so the department is not shown
            // with the kind of the department read before it.
            if (kinds.get(BB5::KNUM.index) != 0)
                kinds.record().clear();
            return;
        }
        if (n != level::Device && n != level::Component)
            return;
        // The AA15 field is applied to the component record as well, so AA15 and AAA15 must agree
        // on the place of the fields used this way.
        const std::string id = lib::clipped(levelTable(n).record(), AA15::IDMT);
        builtIn_ = hasBuiltIn(id) ? 1 : 0;
        // Set for devices only. On a component the value still belongs to the last device, and
        // fill does not use it there.
        if (n == level::Device)
            components_ = deviceHasComponent(table(AAA15::table), id) ? 1 : 0;
    }

    static bool hasBuiltIn(const std::string& id)
    {
        rt::TableCopy& t = table(AA150::table);
        rt::Record& r = t.record();
        // With the rest of the buffer cleared, positioning starts at the id's first entry in the
        // key. The next record may belong to another id, hence the comparison: if "A5" has no
        // entry and "A6" follows, next succeeds but the answer is false.
        r.clear();
        r.setText(AA150::IDMT.index, id);
        return t.setAtBuffer(AA150::KIDMTPP.index) == 0 && t.next() == 0 &&
               lib::clipped(r, AA150::IDMT) == id;
    }

    void fill(int n)
    {
        // This call must come first, as it resets the fields that f then writes to in the same
        // row.
        rt::TreeRow& row = rowToFill();
        std::vector<std::string>& f = fillingRow().fields;
        f[rowField::FPOS] = fillingRow().position;
        switch (n) {
        case level::Subordinate:
            row.cells[0] = lib::clipped(table(AA10::table).record(), AA10::NAME);
            row.icon = lib::equipmentIcon::SubordinateHospital;
            // A hospital row has no device ids, so the two device columns carry its own ID and IDF
            // instead.
            f[rowField::AA15IDMT] = lib::clipped(table(AA10::table).record(), AA10::ID);
            f[rowField::AA15IDMTC] = lib::clipped(table(AA10::table).record(), AA10::IDF);
            break;
        case level::Department:
            lib::fillDepartmentRow(table(AA11::table).record(), table(BB5::table).record(), row);
            break;
        case level::Device:
        case level::Component: {
            const rt::Record& r = levelTable(n).record();
            lib::fillDeviceRow(r, n == level::Component, row);
            f[rowField::AA15IDMT] = lib::clipped(r, AA15::IDMT);
            // A component shows its IDMTC and keeps "0" in AAA_15; a device has AAA_15 from the
            // last read and an empty IDMTC. AAA_150 is set for both.
            if (n == level::Component)
                f[rowField::AA15IDMTC] = lib::clipped(r, AA15::IDMTC);
            else
                f[rowField::AAA_15] = std::to_string(components_);
            f[rowField::AAA_150] = std::to_string(builtIn_);
            break;
        }
        default:
            break;
        }
        // The hidden columns after the text.
        row.cells.resize(1);
        // One text cell and five fields make six cells, matching the six columns of the tree in
        // the window.
        row.cells.insert(row.cells.end(), f.begin(), f.end());
    }

    // "Просмотр" of a row: the card of its level, for a change.
    int view(int n)
    {
        switch (n) {
        case level::Subordinate:
            return int(callWith("UPAA10", glo::request::Change));
        case level::Department:
            return int(callWith("UPBRAA11", glo::request::Change));
        case level::Device:
            // Cleared because a component opened earlier leaves its value in this global, and the
            // same card UPAA15 is used for both.
            glo::process().IDMTC.clear();
            return int(callWith("UPAA15", glo::request::Change));
        case level::Component: {
            const rt::Record& component = table(AAA15::table).record();
            rt::TableCopy& devices = table(AA15::table);
            // The card works on AA15, so the record with the component's own IDMT is fetched
            // first. If it is not found, no card opens and the result is 2, as for a row that
            // cannot be viewed.
            devices.record().setText(AA15::IDMT.index, component.text(AAA15::IDMT.index));
            glo::process().IDMTC = lib::clipped(component, AAA15::IDMTC);
            if (devices.get(AA15::KIDMT.index) != 0)
                return 2;
            return int(callWith("UPAA15", glo::request::Change));
        }
        default:
            return 2;
        }
    }

    int builtIn_ = 0;    // AAA_150 of the record read last
    int components_ = 0; // AAA_15 of the device read last
};

// The list drives the tree: a newly selected hospital is passed to the equipment tree, which is
// then rebuilt from its first row. The window handles its buttons itself and gives the remaining
// events to the list first and the tree second, so the tree already knows the new hospital when
// its turn comes.
class HospitalListWindow {
public:
    explicit HospitalListWindow(lib::UpdateForm& form) : form_(form), w_("Оснащение ЛПУ")
    {
        w_.setIcon(0, "pick.ico");
        lib::BrowseDescription d;
        d.list = w_.addList(
            {"Полное наименование ЛПУ", "Краткое наименование", "Адрес", "Уникальный индекс ЛПУ"}, "?Q:BR:2");
        list_ = d.list;
        count_ = w_.addLabel("", "?RAA1");
        count1_ = w_.addLabel("", "?RAA2");
        find_ = w_.addButton("Найти", "?BFIND");
        view_ = w_.addButton("Просмотр", "?BCHAN:2");
        tree_ = w_.addTree({"", "", "", "", "", ""}, "?Q:BR");
        viewTree_ = w_.addButton("Просмотр", "?BCHAN");
        noos_ = w_.addCheck("Только изделия, не подлежащие индивидуальному учету", "?NOOS");
        w_.setTip(noos_, "До 1000 рублей");
        pru_ = w_.addCheck("Только изделия, подлежащие индивидуальному учету", "?PRU");
        w_.setTip(pru_, "Основные средства");
        prs_ = w_.addCheck("Только средства измерения", "?PRS");
        prf_ = w_.addCheck("Только имеющие формуляр", "?PRF");
        zoomIn_ = w_.addButton("+", "?BP");
        zoomOut_ = w_.addButton("-", "?BM");
        close_ = w_.addButton("Закрыть", "?CLOSE");
        w_.setTreeIcons(tree_,
                        {"~BUL_B.BMP", "~BUL_R.bmp", "~DWR.ICO", "~fold.bmp", "~FOLD1.BMP", "~pick.ico"});
        // The tree's columns count from 1: column 1 is the visible text, and 2 to 6 hold the row
        // fields that fill adds.
        for (int column = 2; column <= 6; ++column)
            w_.setColumnHidden(tree_, column, true);

        d.locatorControl = 0;
        // The columns stand in the order of the four headings given to addList above; change both
        // together.
        d.columns = {{AA1::NAME.index, "@s255"},
                     {AA1::LNAME.index, "@s60"},
                     {AA1::ADDR.index, "@s150"},
                     {AA1::ID.index, "@s40"}};
        d.orders = {lib::BrowseOrder(AA1::KNAME.index, AA1::NAME.index)};
        d.changeButton = view_;
        d.popupUpdates = false;
        d.form = [] { lib::callProcedure("UPAA1"); };
        hospitals_ = std::make_unique<lib::ViewBrowse>(w_, table(AA1::table), d);
        // "Просмотр" opens the hospital card for a change; no road inserts or deletes a hospital.
        hospitals_->RefuseInsertDelete();
        equipment_ = std::make_unique<HospitalEquipment>(w_, tree_);
        // The button is given as the tree's change button, so a press arrives in CallBack as an
        // Update with a change request and ends in view.
        equipment_->CHA = viewTree_;
        equipment_->NOUPD = 0;
    }

    void run()
    {
        const bool selectMode = form_.RQ == glo::request::Select;
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, false);
        form_.Open(w_, list_);
        bool counted = false;

        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            // This part runs once, at the first event the form reports as taken. When the list was
            // called for selection, three of the filter boxes are hidden and the formulary filter
            // stays.
            if (form_.TakeEvent(ev) && !counted) {
                counted = true;
                if (selectMode)
                    for (int c : {noos_, pru_, prs_})
                        w_.hide(c);
                // The text is cut to 20 characters. The label "Кол-во ЛПУ: " takes 12 of them,
                // which leaves 8 for the count; the label below takes 13 and leaves 7.
                w_.setText(count_, rt::firstChars(lib::counterText("Кол-во ЛПУ: ", table(AA1::table)), 20));
                w_.setText(count1_,
                           rt::firstChars(lib::counterText("Обособлен. : ", table(AA10::table)), 20));
            }
            if (handle(ev))
                continue;
            // A result of 1 stands for a change of hospital. The tree gets the event only after
            // its hospital has been set.
            if (hospitals_->TakeEvent(ev) == 1)
                hospitalChosen();
            equipment_->TakeEvent(ev);
        }
        equipment_->Kill();
        resizer.Kill();
    }

private:
    bool handle(const rt::Event& ev)
    {
        if (ev.number != rt::event::Accepted)
            return false;
        const int c = ev.control;
        if (c == close_) {
            form_.RS = 2;
            w_.close();
        } else if (c == noos_ || c == pru_ || c == prs_ || c == prf_) {
            auto on = [this](int box) { return w_.value(box) == "1"; };
            // All four boxes are read at any press, so the filters always match the window as a
            // whole. The order of the values must be that of the members of EquipmentFilters.
            equipment_->filters = {on(noos_), on(pru_), on(prs_), on(prf_)};
            equipment_->RefreshCurrent();
        } else if (c == zoomIn_ || c == zoomOut_) {
            const char* how = c == zoomIn_ ? "+" : "-";
            // The tree and the list are zoomed by the same step, so they keep in line with each
            // other.
            lib::ZOOMLIST(w_, tree_, how);
            lib::ZOOMLIST(w_, list_, how);
        } else if (c == find_) {
            std::string expression;
            // The search is set only when the dialog answers "1"; with any other answer SetSearch
            // is not called.
            if (lib::SearchExpressionDialog(hospitals_->SFND, &expression, "AA1:NAME,AA1:LNAME,AA1:ADDR") ==
                "1")
                hospitals_->SetSearch(expression, hospitals_->SFND, find_);
        } else {
            // Presses of both view buttons end up here and go on to the list and the tree, which
            // open the cards.
            return false;
        }
        return true;
    }

    // A new hospital in the list: its equipment, expanded, on the first row.
    void hospitalChosen()
    {
        const std::string id = lib::clipped(table(AA1::table).record(), AA1::ID);
        // Selecting the same hospital again keeps the tree and its open branches. loaded_ is
        // needed for the first call: hospital starts empty, so an empty id would otherwise count
        // as already shown and the tree would not be built.
        if (id == equipment_->hospital && loaded_)
            return;
        loaded_ = true;
        // The id must be set before the reset, because the filter compares each subordinate
        // hospital with it while the rows are read.
        equipment_->hospital = id;
        equipment_->ResetExpansion();
    }

    lib::UpdateForm& form_;
    rt::Window w_;
    int list_ = 0, count_ = 0, count1_ = 0, find_ = 0, view_ = 0, tree_ = 0, viewTree_ = 0;
    int noos_ = 0, pru_ = 0, prs_ = 0, prf_ = 0, zoomIn_ = 0, zoomOut_ = 0, close_ = 0;
    bool loaded_ = false;
    // Both are declared after the window, so they are destroyed before the window they were built
    // on.
    std::unique_ptr<lib::ViewBrowse> hospitals_;
    std::unique_ptr<HospitalEquipment> equipment_;
};

} // namespace

void BRLPU1()
{
    // The protocol comes first because the window keeps a reference to its form, and the tables
    // come before the window so that they outlast its list and tree.
    lib::WindowProtocol protocol;
    WindowTables tables{"AA1",   "AA10", "AA11", "AA12", "AA15", "AA150",  "AA156",
                        "AAA15", "BB3",  "BB4",  "BB5",  "DS1",  "R1PROD", "SMU3"};
    HospitalListWindow window(protocol.form());
    window.run();
}

} // namespace region
