// The editing and moving of the hospital equipment tree TRLPU1 (see equipment_tree_edits.h).
#include "hospital/equipment_tree_edits.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AAA15.h"
#include "library/browse/read_error.h"
#include "library/browse/tree_browse.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/recordops/device_components.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <string_view>

namespace hospital {

namespace {

namespace level = treeLevel;
namespace rowField = treeRowField;

// The fields of a copied device that a new ordinary device starts without (its balance, finance,
// documents and operating data).
constexpr std::array<std::string_view, 32> DeviceFields = {
    "GODVYP", "PRNAME", "OKPOV", "DSBAL",  "BALS",     "DBAL",  "OBNAME", "STAT",    "OTS", "DOP",    "СPO",
    "PONAME", "NAMEN",  "GDE",   "MINCLI", "KDAY",     "KSMEN", "FIN",    "NAMEFIN", "TRZ", "STSTAT", "IZN",
    "VYRS",   "VYRF",   "NAKTP", "NAKTV",  "CONTRACT", "DLPU",  "NFORM",  "RUDOC",   "FS",  "NDOC"};

// The fields of a copied parent or sibling that a new component starts without (its product,
// model, identification and operating data).
constexpr std::array<std::string_view, 43> ComponentFields = {
    "TU",        "V",      "ID",      "SYSPR",  "SYSMT",  "NAMEPR", "NAMEMT", "MODEL",     "MOD",
    "STRICHKOD", "GODVYP", "AMOSROK", "GARANT", "BALS",   "STAT",   "OTS",    "DOP",       "PERIODP",
    "PERIODOB",  "SIMN",   "CLAS",    "DIAP",   "RMNAME", "NAMEN",  "OKCM",   "GOSREESTR", "SIREESTR",
    "MINCLI",    "KDAY",   "KSMEN",   "AU",     "PD",     "AG",     "TRZ",    "STSTAT",    "ED",
    "IZN",       "VYRS",   "VYRF",    "COD",    "OKOF",   "NFORM",  "RUDOC"};

rt::TableCopy& table(data::TableHandle t)
{
    return data::threadTable(t.number);
}

template <std::size_t N> void blank(rt::Record& r, const std::array<std::string_view, N>& fields)
{
    for (std::string_view name : fields)
        r.setText("AA15:" + std::string(name), "");
}

// AA15 and its second buffer AAA15 describe the same fields in the same order.
void copyRecord(const rt::Record& from, rt::Record& to)
{
    for (int i = 0; i < to.fieldCount() && i < from.fieldCount(); ++i)
        to.slot(i) = from.slot(i);
}

// The department of the identifier into the AA11 buffer (cleared when there is none).
void readDepartment(const std::string& ido)
{
    rt::TableCopy& departments = table(AA11::table);
    departments.record().clear();
    departments.record().setText(AA11::IDO.index, ido);
    if (departments.get(AA11::KIDO.index) != 0)
        departments.record().clear();
}

// A device or component read by its identifier into the table's buffer: 0 or the read's error.
int readDevice(rt::TableCopy& t, const std::string& idmt)
{
    t.record().clear();
    t.record().setText(AA15::IDMT.index, idmt);
    return t.get(AA15::KIDMT.index);
}

// The selected row's record of a device (AA15) or component (AAA15).
rt::TableCopy& deviceTable(int n)
{
    return table(n == level::Component ? AAA15::table : AA15::table);
}

int callForm(const char* name, int action)
{
    glo::ThreadGlobals& g = glo::thread();
    g.REQUEST = action;
    g.RESPONSE = 0;
    lib::callProcedure(name);
    return int(g.RESPONSE);
}

} // namespace

EquipmentEdits::EquipmentEdits(lib::TreeBrowse& tree, int moveButton)
    : tree_(tree), w_(tree.window()), moveButton_(moveButton)
{
}

EquipmentEdits::~EquipmentEdits() = default;

int EquipmentEdits::selectedLevel() const
{
    const long row = w_.choice(tree_.list());
    const auto& rows = tree_.rows();
    return row >= 1 && row <= long(rows.size()) ? std::abs(rows[std::size_t(row - 1)].level) : -1;
}

int EquipmentEdits::update(int n, int action)
{
    // The tree turns a double click into a change: it opens the device card, not the hospital's or
    // the department's forms.
    if (moving() || (doubleClick_ && n <= level::Department))
        return 0;
    switch (n) {
    case level::Hospital:
        if (action == glo::request::Insert && glo::level() == glo::Level::LPU) {
            // A hospital's own data holds one hospital; a count that failed (and was told) adds none.
            const rt::DataResult<std::int64_t> hospitals = lib::countOrTell(table(AA1::table));
            if (!hospitals || *hospitals > 0)
                return 0;
        }
        return callForm("UPAA1", action);
    case level::Subordinate:
        return callForm("UPAA10", action);
    case level::Department: {
        if (selectedLevel() == level::Department)
            table(AA10::table)
                .record()
                .setText(AA10::IDF.index, lib::clipped(table(AA11::table).record(), AA11::IDF));
        if (action != glo::request::Delete)
            return callForm("UPBRAA11", action);
        // Departments are deleted in the departments window: it opens instead, and the row stays.
        callForm("UPBRAA11", glo::request::Change);
        tree_.RefreshCurrent();
        return 0;
    }
    case level::Device:
    case level::Component:
        return callCard(n, action);
    default:
        return 0;
    }
}

// What "Добавить" prepares from the selected row before a device or component is inserted: the
// record the new one starts from, its department in AA11 and GLO:IDMTC.
void EquipmentEdits::prepareInsert()
{
    prepared_.reset();
    std::string& parent = glo::process().IDMTC;
    parent.clear();
    const long row = w_.choice(tree_.list());
    const int n = selectedLevel();
    if (n != level::Device && n != level::Component)
        return; // a department: a new device there, from a clear record
    const lib::TreeBrowseRow& selected = tree_.rows()[std::size_t(row - 1)];
    rt::TableCopy& t = deviceTable(n);
    if (t.getAt(selected.position) != 0)
        return;
    const rt::Record& r = t.record();
    prepared_ = std::make_unique<rt::Record>(table(AA15::table).record());
    copyRecord(r, *prepared_);
    rt::Record& department = table(AA11::table).record();
    department.setText(AA11::IDO.index, lib::clipped(r, AA15::IDO));
    department.setText(AA11::ID.index, lib::clipped(r, AA15::IDLPU));
    if (n == level::Component)
        parent = lib::clipped(r, AA15::IDMTC);
    else if (lib::clipped(r, AA15::PR1) == "9" || selected.fields[rowField::AAA_15] == "1")
        parent = lib::clipped(r, AA15::IDMT);
}

// The device card for a device or component row, the buffers and GLO:IDMTC prepared as the action
// needs them.
int EquipmentEdits::callCard(int n, int action)
{
    rt::TableCopy& devices = table(AA15::table);
    std::string& parent = glo::process().IDMTC;
    if (action == glo::request::Insert) {
        prepareInsert();
        const bool component = !parent.empty();
        devices.record().clear();
        if (prepared_)
            copyRecord(*prepared_, devices.record());
        prepared_.reset();
        component ? blank(devices.record(), ComponentFields) : blank(devices.record(), DeviceFields);
        const int response = callForm("UPAA15", action);
        if (response == 1) {
            // The new record is selected after the reload: a copied device among the devices, a
            // component among its parent's components.
            readDevice(table(AAA15::table), lib::clipped(devices.record(), AA15::IDMT));
            tree_.NEWITEMLEV = component ? level::Component : level::Device;
        }
        return response;
    }
    parent.clear();
    if (n == level::Component) {
        const std::string id = lib::clipped(table(AAA15::table).record(), AAA15::IDMT);
        parent = id;
        readDevice(devices, id);
    }
    if (action != glo::request::Delete)
        return callForm("UPAA15", action);
    // A set or a device with components: a completed delete frees its components.
    pendingFree_.clear();
    const long row = w_.choice(tree_.list());
    if (n == level::Device && (lib::clipped(devices.record(), AA15::PR1) == "9" ||
                               tree_.rows()[std::size_t(row - 1)].fields[rowField::AAA_15] == "1"))
        pendingFree_ = lib::clipped(devices.record(), AA15::IDMT);
    const int response = callForm("UPAA15", action);
    if (response == 1 && !pendingFree_.empty()) {
        lib::FreeComponents(pendingFree_);
        // The freed components show as devices of their departments.
        tree_.NEWITEMLEV = 0;
        tree_.Reload();
        pendingFree_.clear();
        return 0;
    }
    pendingFree_.clear();
    return response;
}

bool EquipmentEdits::takeEvent(const rt::Event& ev)
{
    const bool onTree = ev.control == tree_.list() && ev.control != 0;
    doubleClick_ = onTree && ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2;
    if (!moving())
        return false;
    w_.setPointer(rt::Window::Pointer::DragDrop);
    // The target: a click on another row, or a double click on the current one.
    if (onTree && (ev.number == rt::event::NewSelection || doubleClick_)) {
        doubleClick_ = false;
        chooseTarget();
        return true;
    }
    return false;
}

void EquipmentEdits::pressMove()
{
    if (moving()) {
        moved_.clear();
        w_.setText(moveButton_, "Переместить");
        w_.setPointer(rt::Window::Pointer::Arrow);
        return;
    }
    const int n = selectedLevel();
    if (n < level::Device) {
        lib::MsgBX("Перемещать можно только изделие");
        return;
    }
    if (!tree_.FetchSelected())
        return;
    const rt::Record& r = deviceTable(n).record();
    readDepartment(lib::clipped(r, AA15::IDO));
    sourceHospital_ = lib::clipped(table(AA11::table).record(), AA11::ID);
    movedLevel_ = n;
    movedWithComponents_ =
        n == level::Device &&
        tree_.rows()[std::size_t(w_.choice(tree_.list()) - 1)].fields[rowField::AAA_15] == "1";
    moved_ = lib::clipped(r, AA15::IDMT);
    w_.setText(moveButton_, "Отменить");
    w_.setPointer(rt::Window::Pointer::DragDrop);
    w_.select(tree_.list());
}

void EquipmentEdits::chooseTarget()
{
    const int n = selectedLevel();
    if (n < level::Department || !tree_.FetchSelected())
        return; // the root, a hospital or a subordinate hospital: the move stays pending
    if (n != level::Department)
        readDepartment(lib::clipped(deviceTable(n).record(), AA15::IDO));
    if (lib::clipped(table(AA11::table).record(), AA11::ID) != sourceHospital_) {
        lib::Mes("Перемеcтить можно только в том же ЛПУ");
    } else if (n == level::Department || lib::clipped(deviceTable(n).record(), AA15::IDMT) != moved_) {
        writeMove(n);
    }
    finishMove();
}

// The moved record gets the target's department and, where it joins a device, that device as its
// parent; a device moved as a whole takes its components along. Only those fields of the stored
// records change, all in one transaction: a failure moves nothing and shows warning 15.
bool EquipmentEdits::writeMove(int targetLevel)
{
    const std::string department = lib::clipped(table(AA11::table).record(), AA11::IDO);
    const bool whole =
        movedLevel_ == level::Device && (targetLevel == level::Department || movedWithComponents_);
    bool changeParent = !whole;
    std::string parent;
    if (targetLevel == level::Device)
        parent = lib::clipped(table(AA15::table).record(), AA15::IDMT);
    else if (targetLevel == level::Component)
        parent = lib::clipped(table(AAA15::table).record(), AAA15::IDMTC);
    else
        changeParent = movedLevel_ == level::Component; // a component dropped on a department
    rt::TableCopy& devices = table(AA15::table);
    rt::TableCopy& components = table(AAA15::table);
    rt::DataTransaction transaction(devices.session(), {&devices, &components}, 2);
    bool done = transaction.error() == 0 && readDevice(devices, moved_) == 0;
    if (done) {
        devices.record().setText(AA15::IDO.index, department);
        if (changeParent)
            devices.record().setText(AA15::IDMTC.index, parent);
        done = devices.put() == 0;
    }
    if (done && whole)
        done = lib::ChangeComponents(
                   moved_, [&department](rt::Record& r) { r.setText(AAA15::IDO.index, department); }) == 0;
    if (done)
        done = transaction.commit() == 0;
    if (done)
        return true;
    transaction.rollback();
    lib::StandardWarning(15, "AA15", "");
    return false;
}

void EquipmentEdits::finishMove()
{
    const long row = w_.choice(tree_.list());
    w_.setPointer(rt::Window::Pointer::Wait);
    tree_.NEWITEMLEV = 0;
    tree_.Reload();
    moved_.clear();
    w_.setText(moveButton_, "Переместить");
    w_.setPointer(rt::Window::Pointer::Arrow);
    tree_.SelectRow(row);
}

void EquipmentEdits::showUsage()
{
    const int n = selectedLevel();
    if (moving() || (n != level::Device && n != level::Component) || !tree_.FetchSelected())
        return;
    rt::TableCopy& devices = table(AA15::table);
    if (n == level::Device && lib::clipped(devices.record(), AA15::PR1) == "9")
        return;
    if (n == level::Component &&
        readDevice(devices, lib::clipped(table(AAA15::table).record(), AAA15::IDMT)) != 0)
        return;
    if (devices.record().integer(AA15::PINV.index) == 0)
        return;
    glo::thread().REQUEST = 0;
    lib::callProcedure("BRAA156");
}

} // namespace hospital
