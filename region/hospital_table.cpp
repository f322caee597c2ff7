// A hospital's devices against its equipment table (TRLTABF): the tree hospital > subordinate
// hospital > department > the device kinds the regional table (or the table of the hospital's
// governing agency) prescribes for the department, each kind with "present/prescribed"; under the
// tree the devices that count for the selected kind, where a device of another kind is linked to
// the kind (picked through BRAA15) or unlinked, and the device card opens.
#include "region/record_buffers.h"
#include "region/region_procedures.h"
#include "region/table_count.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA15V.h"
#include "data/tables/BB4.h"
#include "data/tables/F12.h"
#include "data/tables/F13.h"
#include "data/tables/F130.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_op_by_name.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace region {

namespace {

using namespace buffers;

constexpr int DepartmentBackground = 0xC4FC03;
constexpr int Missing = 0xFF;     // a kind not in its reference
constexpr int OwnKind = 0xC0C0C0; // list style 1: a device that counts by its own kind

// The levels of the tree.
constexpr int HospitalLevel = 1, SubordinateLevel = 2, DepartmentLevel = 3, KindLevel = 4;

// The own fields of a tree row: the department (department and kind rows), the kind row's
// identifier and code (kind rows).
constexpr std::size_t DepartmentField = 0, KindRowField = 1, KindCodeField = 2, RowFields = 3;

void message(const std::string& text)
{
    lib::Mes(text, "", "1");
}

// One device of the list under the tree.
struct DeviceRow {
    // readDevices fills these by position in one braced initialiser, and eight neighbours share
    // the same type, so a field moved here without moving its value there compiles and puts text
    // in the wrong column.
    std::string name, model, maker, inventory, kind, tableKind, department, id, kindRow;
    bool ownKind = false; // STYL "1": counts by its own kind, else through a link
};

// For each table row the tree asks CallBack to read, filter and fill. Results pass between these
// calls through members: departmentRow_ from a department to its kinds, then found_, present_ and
// prescribed_ from countKind to the filter and to fill. They describe the row read last, so they
// hold only while that row is being handled.
class TableTree final : public lib::TreeBrowse {
public:
    TableTree(rt::Window& w, int list, bool agencies)
        : lib::TreeBrowse(w, list, false, false, false, false), agencies_(agencies), count_(AA15::table)
    {
        AddLevel(table(AA1::table), AA1::KNAME.index, false, false);
        AddLevel(table(AA10::table), AA10::KID.index, false, false);
        // Each range ties a level to the record its parent left in its buffer, so AA10 is read for
        // the hospital standing in AA1, AA11 for the row in AA10, and F13 for the department kind
        // in AA11.
        AddRange(AA10::ID.index, AA1::ID.index);
        AddLevel(table(AA11::table), AA11::KPP.index, false, false);
        AddRange(AA11::IDF.index, AA10::IDF.index);
        AddLevel(table(F13::table), F13::KTYP.index, false, false);
        // The owner and the hospital type are given as functions because both change from hospital
        // to hospital while the tree is read; a value taken here, in the constructor, would fix
        // one table for the whole tree.
        AddRangeValue(F13::R.index, [this] { return std::to_string(tableOwner()); });
        AddRangeValue(F13::T.index, [] { return table(AA10::table).record().text(AA10::TLPU.index); });
        AddRange(F13::D.index, AA11::CODOID.index);
        readInOneTransaction = true;
    }

    // The table's R of the hospital in the AA1 buffer: its region code, or its agency's code as a
    // number.
    std::int64_t tableOwner() const
    {
        const rt::Record& hospital = table(AA1::table).record();
        // Regional and agency tables share the R column of F12 and F13, so the number returned
        // here alone decides whose table the F13 range and readDepartmentRow search.
        if (agencies_)
            return rt::textToNumber(rt::clip(hospital.text(AA1::OKOGU.index))).toInt();
        return hospital.integer(AA1::GAI.index);
    }

    int CallBack(int level, int code, int argument) override
    {
        switch (code) {
        case lib::treeCode::Root: {
            // A tree built again from its root starts with fresh counts, since the devices or
            // links may have changed in the meantime.
            count_.clear();
            lib::TreeBrowseRow& row = startRow();
            row.shown.cells[0] = "ЛПУ";
            row.shown.icon = 4;
            return 1;
        }
        case lib::treeCode::Read:
            if (level == DepartmentLevel)
                readDepartmentRow();
            else if (level == KindLevel)
                countKind();
            return 0;
        case lib::treeCode::Filter:
            // Only kind rows are filtered; hospitals, subordinate hospitals and departments stay
            // in the tree even when nothing is left under them.
            if (level != KindLevel)
                return 1;
            // An agency row is dropped only when its quantity is blank, so a quantity written as
            // "0" still shows. In the regional table a quantity of 0 drops the row.
            if (agencies_)
                return bufferText(F13::KOL).empty() ? 0 : 1;
            // This uses the quantity countKind stored when the same row was read, so Read has to
            // come before Filter for each kind row.
            return prescribed_ != 0 ? 1 : 0;
        case lib::treeCode::FillRow:
            fill(level);
            return 0;
        default:
            return lib::TreeBrowse::CallBack(level, code, argument);
        }
    }

    // Forgets the counts read, before a refresh after a change of the devices or links.
    void forgetCounts() { count_.clear(); }

private:
    // Clears the cell, the four colours and the own fields, so that a level need set only what
    // differs. The fields always get their full count, blank where a level has none. The icon is
    // not reset, so each caller has to set it.
    lib::TreeBrowseRow& startRow()
    {
        lib::TreeBrowseRow& row = fillingRow();
        row.shown.cells.assign(1, std::string());
        row.shown.text = row.shown.background = row.shown.selectedText = row.shown.selectedBackground =
            rt::DefaultColour;
        row.fields.assign(RowFields, std::string());
        return row;
    }

    // The table's row of the department in the AA11 buffer (F12 by R, hospital type, department
    // kind): its identifier, blank when the table has no such row.
    void readDepartmentRow()
    {
        // The key is complete, so this is an exact lookup by owner, hospital type and department
        // kind. The result is kept for the kinds read below this department; only the regional
        // branch of countKind uses it.
        rt::TableCopy& rows = table(F12::table);
        rows.record().clear();
        rows.record().setInteger(F12::R.index, tableOwner());
        rows.record().setInteger(F12::T.index, table(AA10::table).record().integer(AA10::TLPU.index));
        rows.record().setInteger(F12::D.index, table(AA11::table).record().integer(AA11::CODOID.index));
        departmentRow_ = rows.get(F12::KTYP.index) == 0 ? clipped(rows.record(), F12::ID) : std::string();
    }

    // The kind row in the F13 buffer for the department in the AA11 buffer: whether its reference
    // holds it, and its present and prescribed quantities.
    void countKind()
    {
        const rt::Record& kind = table(F13::table).record();
        const std::string kindRow = clipped(kind, F13::ID);
        if (agencies_) {
            rt::TableCopy& names = table(F130::table);
            names.record().clear();
            names.record().setText(F130::ID.index, kindRow);
            // Setting at the buffer only positions in key order, and the next record may belong to
            // another identifier. The comparison afterwards is what proves that a name row exists
            // for this kind.
            found_ = names.setAtBuffer(F130::KIDNAME.index) == 0 && names.next() == 0 &&
                     clipped(names.record(), F130::ID) == kindRow;
            // The agency's quantity stands as text in the kind row itself, while the regional one
            // is worked out by count_ from the department's row, AA11:MO and the kind row.
            prescribed_ = rt::textToNumber(rt::clip(kind.text(F13::KOL.index))).toInt();
        } else {
            rt::TableCopy& kinds = table(BB4::table);
            kinds.record().clear();
            kinds.record().setInteger(BB4::V.index, kind.integer(F13::V.index));
            found_ = kinds.get(BB4::KVID.index) == 0;
            prescribed_ = count_.prescribed(departmentRow_, bufferText(AA11::MO), kindRow);
        }
        // Both the kind's code and the kind row's identifier are passed, because a device may
        // count by its own kind or through a link to the row, the same two ways readDevices lists
        // devices.
        present_ = count_.present(bufferText(AA11::IDO), kind.integer(F13::V.index), kindRow);
    }

    void fill(int level)
    {
        lib::TreeBrowseRow& row = startRow();
        rt::TreeRow& shown = row.shown;
        switch (level) {
        case HospitalLevel:
            shown.cells[0] = bufferText(AA1::NAME);
            shown.icon = 3;
            break;
        case SubordinateLevel:
            shown.cells[0] = bufferText(AA10::NAME);
            shown.icon = 2;
            break;
        case DepartmentLevel:
            shown.cells[0] = bufferText(AA11::NAME);
            shown.icon = 1;
            shown.background = DepartmentBackground;
            row.fields[DepartmentField] = bufferText(AA11::IDO);
            break;
        case KindLevel:
            // The quantities come from countKind for this same row; the agency table shows NAMEV
            // where the regional one shows NAME.
            shown.cells[0] =
                countText(present_, prescribed_) + "    " + bufferText(agencies_ ? F13::NAMEV : F13::NAME);
            shown.icon = 5;
            // A kind missing from its reference stays in the tree but is coloured in both the
            // plain and the selected state, so that it stands out under the selection bar too.
            if (!found_)
                shown.text = shown.selectedText = Missing;
            // These fields let the window list a kind's devices later from the row alone, when the
            // table buffers may already stand on other records.
            row.fields[DepartmentField] = bufferText(AA11::IDO);
            row.fields[KindRowField] = bufferText(F13::ID);
            row.fields[KindCodeField] = table(F13::table).record().text(F13::V.index);
            break;
        default:
            break;
        }
    }

    bool agencies_;
    TableCount count_;
    std::string departmentRow_; // F12:ID of the department read last
    bool found_ = false;
    std::int64_t present_ = 0, prescribed_ = 0;
};

// Joins the tree to the device list. A moved selection goes through followSelection to rebuild,
// which reads the devices of the kind. A button that changes devices or links writes the record
// first, then calls refreshTree for the counts and rebuild for the list, in that order, because
// rebuild takes the kind from the refreshed tree.
class TableWindow {
public:
    TableWindow(lib::UpdateForm& form, bool agencies)
        : form_(form),
          w_(agencies ? "Ведомственный табель оснащения ЛПУ" : "Регионольный табель оснащения ЛПУ")
    {
        treeList_ = w_.addTree({""}, "?Q:BR");
        counter_ = w_.addLabel("", "?SREC");
        group_ = w_.addGroup("", "?GROUP1");
        w_.into(group_);
        add_ = w_.addButton("", "?BAD");
        w_.setIcon(add_, "INSERT.ICO");
        w_.setTip(add_, "Дабавить в табель\r\nМИ подходящего вида \r\nиз списка всех МИ\r\n");
        w_.sameLine();
        remove_ = w_.addButton("", "?BDL");
        w_.setIcon(remove_, "DELETE.ICO");
        w_.sameLine();
        change_ = w_.addButton("Изменить", "?BCH");
        w_.setTip(change_, "Карточка МИ\r\nМожно именить вид");
        w_.into(0);
        // The nine headings follow the order in which rebuild puts the cells of a row; a column
        // added or moved has to change in both places.
        devices_ = w_.addList({"Наименование МИ", "Модель", "Изготовитель", "Инвентарный №", "Вид выбранный",
                               "Вид табельный", "Отд", "IDMT", "ID"},
                              "?List");
        close_ = w_.addButton("Закрыть", "?CLOSE");
        // The icon numbers 1 to 5 set in TableTree choose among these five pictures, so their
        // order matters: a department uses 1, a subordinate hospital 2, a hospital 3, the root 4
        // and a kind 5.
        w_.setTreeIcons(treeList_, {"~BUL_B.BMP", "~BUL_R.bmp", "~fold.bmp", "~Pick.ico", "~romb.bmp"});
        // The tree is built on treeList_, so this has to come after the list control exists.
        tree_ = std::make_unique<TableTree>(w_, treeList_, agencies);
        tree_->YESEXP = true;
    }

    // Runs the window until it closes. Each event goes to the resizer and the form, then to the
    // window's own buttons, then to the tree, and last the device list catches up with the
    // selection.
    void run()
    {
        lib::ProportionalResizer resizer;
        form_.Open(w_, treeList_);
        rt::Event ev;
        while (w_.next(ev)) {
            // Controls are registered with the resizer only once the window is open. The rebuild
            // here brings the list and buttons into the state that fits the selection at opening,
            // which without a kind row means empty and disabled.
            if (ev.number == rt::event::OpenWindow) {
                resizer.Init(w_);
                resizer.AddControl(treeList_, 0, 0, 1, 0.5);
                resizer.AddControl(group_, 0, 0.5, 0, 0);
                resizer.AddControl(devices_, 0, 0.5, 1, 0.5);
                resizer.AddControl(counter_, 0, 1, 0, 0);
                resizer.AddControl(close_, 1, 1, 0, 0);
                rebuild();
            }
            resizer.TakeEvent(ev.number);
            form_.TakeEvent(ev);
            // Button events stop here. The handlers that change data have already refreshed the
            // tree and the list, so neither needs the event again.
            if (handle(ev))
                continue;
            // The tree takes the event before followSelection looks, because the event itself may
            // move the selection or change the rows.
            if (tree_->TakeEvent(ev))
                w_.setText(counter_, tree_->SREC);
            followSelection();
        }
        tree_->Kill();
        resizer.Kill();
    }

private:
    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        if (ev.number != rt::event::Accepted)
            return false;
        const int c = ev.control;
        if (c == close_) {
            form_.RS = 2;
            w_.close();
        } else if (c == add_) {
            addDevice();
        } else if (c == remove_) {
            removeDevice();
        } else if (c == change_) {
            changeDevice();
        } else {
            return false;
        }
        return true;
    }

    // The selected tree row, or nullptr.
    const lib::TreeBrowseRow* selectedRow() const
    {
        // Choices count from 1, so row 1 is element 0. A choice of 0, or one beyond the rows now
        // held, gives nullptr, which callers treat as no selection.
        const long row = w_.choice(treeList_);
        const auto& rows = tree_->rows();
        return row >= 1 && row <= long(rows.size()) ? &rows[std::size_t(row - 1)] : nullptr;
    }

    const lib::TreeBrowseRow* selectedKind() const
    {
        const lib::TreeBrowseRow* row = selectedRow();
        // The sign of the level is dropped before comparing, so a row at level -4 counts as a kind
        // row just as one at level 4 does.
        return row && std::abs(row->level) == KindLevel ? row : nullptr;
    }

    // The device list follows the tree's selection.
    void followSelection()
    {
        const lib::TreeBrowseRow* row = selectedRow();
        // The key joins level and position, with the level's sign kept: a row going from 3 to -3
        // counts as a change and fills the list again. No selection gives an empty key.
        const std::string now = row ? std::to_string(row->level) + "|" + row->position : std::string();
        if (now == shownFor_)
            return;
        shownFor_ = now;
        rebuild();
    }

    // Fills the device list of the selected kind row, selecting the device given (or the first);
    // above the kind level the list is emptied and disabled with the buttons.
    void rebuild(const std::string& select = {}, int selectRow = 0)
    {
        rows_.clear();
        const lib::TreeBrowseRow* kind = selectedKind();
        if (kind)
            readDevices(kind->fields[DepartmentField], kind->fields[KindRowField],
                        rt::textToNumber(kind->fields[KindCodeField]).toInt());
        // The sort is stable, so devices with equal names keep the order readDevices gave them:
        // those counting by their own kind first, then the linked ones. Sorting has to come before
        // the cells are built, since a choice in the list is used as an index into rows_.
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const DeviceRow& a, const DeviceRow& b) { return a.name < b.name; });
        std::vector<std::vector<std::string>> shown;
        for (const DeviceRow& r : rows_)
            shown.push_back(
                {r.name, r.model, r.maker, r.inventory, r.kind, r.tableKind, r.department, r.id, r.kindRow});
        w_.setRows(devices_, shown);
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].ownKind)
                w_.setCellStyle(devices_, int(i) + 1, 1, {0, OwnKind, 0, OwnKind, 0});
        // The first row is the default, or 0 for an empty list. A row number given is cut to the
        // last row: after removing row 5 of 5, four remain and row 4 is chosen. A device
        // identifier that is found overrides both; one not found leaves the earlier choice.
        int chosen = rows_.empty() ? 0 : 1;
        if (selectRow > 0 && !rows_.empty())
            chosen = std::min<int>(selectRow, int(rows_.size()));
        for (std::size_t i = 0; i < rows_.size() && !select.empty(); ++i)
            if (rows_[i].id == select)
                chosen = int(i) + 1;
        w_.setChoice(devices_, chosen);
        if (kind) {
            w_.enable(devices_);
            w_.enable(group_);
        } else {
            w_.disable(devices_);
            w_.disable(group_);
        }
        // This comes after the group is enabled, as a kind without devices must still allow adding
        // one while there is no card to open.
        if (rows_.empty())
            w_.disable(change_);
        else
            w_.enable(change_);
    }

    void readDevices(const std::string& department, const std::string& kindRow, std::int64_t kind)
    {
        rt::TableCopy& devices = table(AA15::table);
        // Builds a row from whatever device stands in the AA15 buffer at the moment of the call,
        // so it may be called only right after a successful read.
        const auto rowOf = [&](bool ownKind) {
            const rt::Record& r = devices.record();
            return DeviceRow{clipped(r, AA15::NAMEMT),
                             clipped(r, AA15::MODEL),
                             clipped(r, AA15::NAMEPR),
                             clipped(r, AA15::INVN),
                             r.text(AA15::V.index),
                             std::to_string(kind),
                             clipped(r, AA15::IDO),
                             clipped(r, AA15::IDMT),
                             kindRow,
                             ownKind};
        };
        devices.record().clear();
        devices.record().setText(AA15::IDO.index, department);
        // The read starts at the first device of the department and ends at the first record of
        // another one. Without the comparison in the loop it would run on through the following
        // departments.
        if (devices.setAtBuffer(AA15::KIDON.index) == 0)
            while (devices.next() == 0 && clipped(devices.record(), AA15::IDO) == department) {
                const rt::Record& r = devices.record();
                // Three conditions make a device count by itself: its own kind equals the selected
                // one, DSBAL is 0 and IDMTC is blank. A filled IDMTC marks a component, which
                // addDevice refuses as well.
                if (r.integer(AA15::V.index) == kind && r.integer(AA15::DSBAL.index) == 0 &&
                    clipped(r, AA15::IDMTC).empty())
                    rows_.push_back(rowOf(true));
            }
        std::vector<std::string> linked;
        rt::TableCopy& links = table(AA15V::table);
        links.record().clear();
        links.record().setText(AA15V::IDO.index, department);
        // The links are walked by department, and those to other kind rows are passed over.
        // Identifiers are gathered first and the devices read afterwards.
        if (links.setAtBuffer(AA15V::KIDO.index) == 0)
            while (links.next() == 0 && clipped(links.record(), AA15V::IDO) == department)
                if (clipped(links.record(), AA15V::ID) == kindRow)
                    linked.push_back(clipped(links.record(), AA15V::IDMT));
        for (const std::string& id : linked) {
            devices.record().clear();
            devices.record().setText(AA15::IDMT.index, id);
            // A link alone does not make a row: if its device cannot be read or has a non-zero
            // DSBAL, it is left out of the list though the link remains.
            if (devices.get(AA15::KIDMT.index) == 0 && devices.record().integer(AA15::DSBAL.index) == 0)
                rows_.push_back(rowOf(false));
        }
    }

    const DeviceRow* selectedDevice() const
    {
        const int row = w_.choice(devices_);
        return row >= 1 && row <= int(rows_.size()) ? &rows_[std::size_t(row - 1)] : nullptr;
    }

    // Reads the link of the device to the kind row into the AA15V buffer: false when there is none.
    static bool readLink(const std::string& device, const std::string& kindRow)
    {
        // On success the link stays in the AA15V buffer, and the callers that delete rely on this:
        // the "DEL" that follows works on the record read here.
        rt::TableCopy& links = table(AA15V::table);
        links.record().clear();
        links.record().setText(AA15V::IDMT.index, device);
        links.record().setText(AA15V::ID.index, kindRow);
        return links.get(AA15V::KIDMTD.index) == 0;
    }

    // The counts changed: the tree is read again on the same row.
    void refreshTree()
    {
        // The counts go first, otherwise the refreshed rows would be filled from the old ones.
        tree_->forgetCounts();
        tree_->RefreshCurrent();
        w_.setText(counter_, tree_->SREC);
        const lib::TreeBrowseRow* row = selectedRow();
        // Recording the refreshed row as already shown keeps the next followSelection from
        // rebuilding the list, which would put the choice back on the first device instead of the
        // one the caller selects.
        shownFor_ = row ? std::to_string(row->level) + "|" + row->position : std::string();
    }

    // Links a device picked in BRAA15 to the selected kind. Nothing is written when the pick is
    // cancelled, the device is already counted, it is a component, or the add fails.
    void addDevice()
    {
        const lib::TreeBrowseRow* kind = selectedKind();
        if (!kind || !tree_->FetchSelected())
            return;
        // Copied because kind points into the tree's rows, while these two values are needed after
        // another procedure has run.
        const std::string department = kind->fields[DepartmentField];
        const std::string kindRow = kind->fields[KindRowField];
        glo::process().MODE = "0";
        rt::Record& device = table(AA15::table).record();
        device.clear();
        // With a device selected, the lookup starts with its department, name and inventory number
        // in the buffer; with an empty list the buffer stays clear.
        if (const DeviceRow* row = selectedDevice()) {
            device.setText(AA15::IDO.index, row->department);
            device.setText(AA15::NAMEMT.index, row->name);
            device.setText(AA15::INVN.index, row->inventory);
        }
        lib::keepNamed("IDO", department);
        glo::thread().REQUEST = glo::request::Select;
        // Reset before the call so that only an answer from this lookup can be taken as a choice;
        // an earlier 1 would otherwise pass for one.
        glo::thread().RESPONSE = 0;
        lib::callProcedure("BRAA15");
        if (glo::thread().RESPONSE != 1)
            return;
        // The lookup hands its choice back in the AA15 buffer, which device refers to.
        const std::string chosen = clipped(device, AA15::IDMT);
        // Two checks are needed. The list finds devices that count by their own kind and have no
        // link; readLink finds a link whose device readDevices left out, for example because of
        // its DSBAL.
        const bool listed =
            std::any_of(rows_.begin(), rows_.end(), [&](const DeviceRow& r) { return r.id == chosen; });
        if (listed || readLink(chosen, kindRow)) {
            message("Уже выбран!");
            return;
        }
        if (!clipped(device, AA15::IDMTC).empty()) {
            message("Это комплектующее!");
            return;
        }
        rt::Record& link = table(AA15V::table).record();
        link.clear();
        link.setText(AA15V::IDO.index, clipped(device, AA15::IDO));
        link.setText(AA15V::IDMT.index, chosen);
        link.setText(AA15V::ID.index, kindRow);
        if (lib::RecordOpByName("ADD", "AA15V") != 0)
            return;
        refreshTree();
        rebuild(chosen);
        w_.select(treeList_);
    }

    void removeDevice()
    {
        const DeviceRow* row = selectedDevice();
        if (!row)
            return;
        // A device of the table's own kind has no link to delete; it leaves the list only when its
        // kind is changed on its card.
        if (row->ownKind) {
            message("В табеле!");
            return;
        }
        const int at = w_.choice(devices_);
        // Only a failed delete stops here. If the link is already gone, the refresh still runs and
        // takes the stale row off the list.
        if (readLink(row->id, row->kindRow) && lib::RecordOpByName("DEL", "AA15V") != 0)
            return;
        refreshTree();
        rebuild({}, at);
    }

    void changeDevice()
    {
        const DeviceRow* row = selectedDevice();
        const lib::TreeBrowseRow* kind = selectedKind();
        if (!row || !kind)
            return;
        // A copy, not the pointer: rebuild clears rows_ and takes the identifier by reference, so
        // passing one that lives inside rows_ would leave it dangling before the search for it.
        const DeviceRow chosen = *row;
        const std::int64_t kindCode = rt::textToNumber(kind->fields[KindCodeField]).toInt();
        rt::TableCopy& devices = table(AA15::table);
        devices.record().clear();
        devices.record().setText(AA15::IDMT.index, chosen.id);
        if (devices.get(AA15::KIDMT.index) != 0)
            return;
        glo::thread().REQUEST = glo::request::Change;
        glo::thread().RESPONSE = 0;
        lib::callProcedure("UPAA15");
        if (glo::thread().RESPONSE == 1) {
            // A device that now has the table's kind counts by it: its link to the kind goes.
            devices.record().clear();
            devices.record().setText(AA15::IDMT.index, chosen.id);
            // The device is read again so that the kind compared is the stored one. If a device
            // linked to kind 12 was changed to kind 12 itself, keeping the link would have it
            // match both ways of counting in readDevices.
            if (devices.get(AA15::KIDMT.index) == 0 && devices.record().integer(AA15::V.index) == kindCode &&
                readLink(chosen.id, chosen.kindRow))
                lib::RecordOpByName("DEL", "AA15V");
        }
        // Runs whatever the card answered. If the changed device no longer belongs to the kind,
        // its identifier is not found and the first row is selected.
        refreshTree();
        rebuild(chosen.id);
    }

    lib::UpdateForm& form_;
    rt::Window w_;
    int treeList_ = 0, counter_ = 0, group_ = 0, add_ = 0, remove_ = 0, change_ = 0, devices_ = 0, close_ = 0;
    // Declared after w_, so it is destroyed before the window it refers to.
    std::unique_ptr<TableTree> tree_;
    std::vector<DeviceRow> rows_;
    // The starting value differs from every key followSelection can build, even the empty one, so
    // its first call always fills the list.
    std::string shownFor_ = "-"; // the tree row the list was filled for
};

} // namespace

void TRLTABF()
{
    lib::WindowProtocol protocol;
    // Stands before the window, so the tables are released only after the tree and list that read
    // them are gone.
    WindowTables tables{"AA_R1", "AA1", "AA10", "AA11", "AA15", "AA15V", "B2",   "BB4",  "BB5",
                        "DS1",   "DV",  "F11",  "F12",  "F121", "F13",   "F130", "F131", "R1PROD"};
    // Read once before the window exists: a filled MODE selects the agency table, and addDevice
    // later writes "0" into the same global.
    const bool agencies = !rt::clip(glo::process().MODE).empty();
    TableWindow window(protocol.form(), agencies);
    window.run();
}

} // namespace region
