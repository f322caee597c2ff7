/*
 * Looks up and fills the equipment tables through the thread's table buffers, which callers share.
 * A look-up sets key fields in a table's buffer, reads by a key and takes the answer from that
 * same buffer, so an earlier record there is lost unless the function keeps it. The level,
 * quantity and department id look-ups put the old record back; nameOf, readDeviceKind and the
 * copying functions leave their last record behind. The tree's columns are built from
 * departmentLevels and levelQuantity, and copyStandardDepartment fills a new department's levels
 * first and then its kinds with their quantities.
 */
#include "region/equipment_table.h"

#include "data/directory/thread_tables.h"
#include "data/tables/B2M.h"
#include "data/tables/BB4.h"
#include "data/tables/F12.h"
#include "data/tables/F121.h"
#include "data/tables/F13.h"
#include "data/tables/F131.h"
#include "data/tables/LM.h"
#include "data/tables/LOV.h"
#include "library/browse/view_browse.h"
#include "library/functions/shared_functions.h"
#include "library/search/search_dialogs.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <cstdlib>

namespace region {

namespace {

// Keeps a table's buffer through a look-up that reads other records into it.
class KeptBuffer {
public:
    explicit KeptBuffer(rt::TableCopy& t) : t_(t), kept_(t.record()) {}
    // Only the record's contents come back; the table's reading position stays where the look-up
    // left it.
    ~KeptBuffer() { t_.record() = kept_; }
    KeptBuffer(const KeptBuffer&) = delete;
    KeptBuffer& operator=(const KeptBuffer&) = delete;

private:
    rt::TableCopy& t_;
    rt::Record kept_;
};

} // namespace

rt::TableCopy& tableOf(data::TableHandle table)
{
    return data::threadTable(table.number);
}

std::string textIn(data::FieldHandle field)
{
    return std::string(rt::clip(data::threadTable(field.table).record().text(field.index)));
}

long numberIn(data::FieldHandle field)
{
    return long(data::threadTable(field.table).record().integer(field.index));
}

long codeNumber(std::string_view text)
{
    // The view need not end in a zero byte, which strtol requires, hence the copy. Base 10 keeps a
    // leading zero from meaning octal: "08" gives 8, and "12a" gives 12 because reading stops at
    // the first non-digit.
    const std::string digits(rt::clip(text));
    return std::strtol(digits.c_str(), nullptr, 10);
}

bool readOrClear(data::KeyHandle key)
{
    rt::TableCopy& t = data::threadTable(key.table);
    if (t.get(key.index) == 0)
        return true;
    // Without the clearing, the key values set for the failed read would remain and could pass for
    // a found record.
    t.record().clear();
    return false;
}

std::string nameOf(data::KeyHandle key, data::FieldHandle keyField, const std::string& value,
                   data::FieldHandle name)
{
    // The key, keyField and name must belong to one table: the answer is taken from the buffer of
    // name's table, which gives an empty text after a failed read only if it is the buffer cleared
    // here.
    rt::TableCopy& t = data::threadTable(key.table);
    t.record().clear();
    t.record().setText(keyField.index, value);
    readOrClear(key);
    return textIn(name);
}

void readDeviceKind(long kind)
{
    // Called for its effect on the buffer; the returned name is not needed.
    nameOf(BB4::KVID, BB4::V, std::to_string(kind), BB4::NAME);
}

std::vector<CapacityLevel> departmentLevels(const std::string& departmentId, std::size_t limit)
{
    std::vector<CapacityLevel> out;
    rt::TableCopy& levels = tableOf(F121::table);
    KeptBuffer kept(levels);
    rt::Record& r = levels.record();
    r.clear();
    r.setText(F121::ID.index, departmentId);
    if (departmentId.empty() || levels.setAtBuffer(F121::KID.index) != 0)
        return out;
    // The limit is tested before next(), so no record is read beyond the last one wanted. Records
    // come in key order, so the first one with another F121:ID ends the department's levels.
    while ((limit == 0 || out.size() < limit) && levels.next() == 0 &&
           rt::clip(r.text(F121::ID.index)) == departmentId)
        out.push_back({r.text(F121::MAX.index), std::string(rt::clip(r.text(F121::IDM.index)))});
    return out;
}

long levelQuantity(const std::string& kindId, const std::string& levelId)
{
    rt::TableCopy& quantities = tableOf(F131::table);
    KeptBuffer kept(quantities);
    quantities.record().clear();
    quantities.record().setText(F131::IDV.index, kindId);
    quantities.record().setText(F131::ID.index, levelId);
    if (kindId.empty() || quantities.get(F131::KIDV.index) != 0)
        return 0;
    // The number is taken before kept's destructor restores the old record.
    return long(quantities.record().integer(F131::KOL.index));
}

std::vector<std::string> levelColumns(const std::string& departmentId)
{
    // There are five entries whatever the number of levels: with three levels, out[3] and out[4]
    // stay empty. The limit of 5 below keeps the index within them.
    std::vector<std::string> out(5);
    const auto levels = departmentLevels(departmentId, 5);
    for (std::size_t i = 0; i < levels.size(); ++i)
        out[i] = lib::shownLevel(levels[i].label);
    return out;
}

std::vector<std::string> quantityColumns(const std::string& departmentId, const std::string& kindId)
{
    // Uses the same levels in the same order as levelColumns, so entry i belongs under label i. A
    // quantity of 0 is left blank.
    std::vector<std::string> out(5);
    const auto levels = departmentLevels(departmentId, 5);
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (const long n = levelQuantity(kindId, levels[i].id); n > 0)
            out[i] = std::to_string(n);
    return out;
}

std::string departmentIdOf(long owner, long type, long department)
{
    rt::TableCopy& departments = tableOf(F12::table);
    KeptBuffer kept(departments);
    rt::Record& r = departments.record();
    r.clear();
    r.setInteger(F12::R.index, owner);
    r.setInteger(F12::T.index, type);
    r.setInteger(F12::D.index, department);
    if (departments.get(F12::KTYP.index) != 0)
        return {};
    return std::string(rt::clip(r.text(F12::ID.index)));
}

void copyStandardQuantities(const std::string& departmentId, const std::string& kindId,
                            const std::string& standardId)
{
    rt::TableCopy& standard = tableOf(LM::table);
    rt::TableCopy& quantities = tableOf(F131::table);
    for (const CapacityLevel& level : departmentLevels(departmentId)) {
        standard.record().clear();
        standard.record().setText(LM::IDV.index, standardId);
        standard.record().setText(LM::IDM.index, level.id);
        // A level the standard gives no quantity for gets no F131 row, and levelQuantity then
        // answers 0 for it.
        if (standard.get(LM::KIDV.index) != 0)
            continue;
        quantities.record().clear();
        quantities.record().setText(F131::ID.index, level.id);
        quantities.record().setText(F131::IDV.index, kindId);
        quantities.record().setInteger(F131::KOL.index, standard.record().integer(LM::KOL.index));
        quantities.add();
    }
}

void copyStandardDepartment()
{
    const rt::Record department = tableOf(F12::table).record();
    const std::string id(rt::clip(department.text(F12::ID.index)));
    const auto type = department.integer(F12::T.index);
    const auto kind = department.integer(F12::D.index);

    // Levels must be copied before kinds, because copyStandardQuantities walks the department's
    // F121 rows and would find none for a new id.
    rt::TableCopy& standardLevels = tableOf(B2M::table);
    rt::TableCopy& levels = tableOf(F121::table);
    rt::Record& m = standardLevels.record();
    m.clear();
    m.setText(B2M::ID.index, id);
    if (standardLevels.setAtBuffer(B2M::KID.index) == 0)
        while (standardLevels.next() == 0 && rt::clip(m.text(B2M::ID.index)) == id) {
            levels.record().clear();
            levels.record().setText(F121::ID.index, id);
            levels.record().setText(F121::MAX.index, m.text(B2M::MAX.index));
            levels.record().setText(F121::IDM.index, m.text(B2M::IDM.index));
            levels.add(); // a level shared with another table exists already
        }

    rt::TableCopy& standardKinds = tableOf(LOV::table);
    rt::TableCopy& deviceKinds = tableOf(BB4::table);
    rt::TableCopy& kinds = tableOf(F13::table);
    // v is LOV's live buffer and drives the loop below, so nothing called inside the loop may read
    // another record into LOV.
    rt::Record& v = standardKinds.record();
    v.clear();
    v.setInteger(LOV::TLPU.index, type);
    v.setInteger(LOV::KOD.index, kind);
    if (standardKinds.setAtBuffer(LOV::KTKRV.index) != 0)
        return;
    while (standardKinds.next() == 0 && v.integer(LOV::TLPU.index) == type &&
           v.integer(LOV::KOD.index) == kind) {
        deviceKinds.record().clear();
        deviceKinds.record().setInteger(BB4::V.index, v.integer(LOV::VID.index));
        if (deviceKinds.get(BB4::KVID.index) != 0)
            continue;
        rt::Record& k = kinds.record();
        k.clear();
        k.setInteger(F13::R.index, department.integer(F12::R.index));
        k.setInteger(F13::T.index, type);
        k.setInteger(F13::D.index, kind);
        k.setInteger(F13::V.index, v.integer(LOV::VID.index));
        k.setText(F13::NAME.index, deviceKinds.record().text(BB4::NAME.index));
        // The id is made before the row is added because the F131 rows refer to the kind by it.
        const std::string kindId = lib::NewID("");
        k.setText(F13::ID.index, kindId);
        // Quantities are written only for a row that was added; otherwise they would carry an id
        // that no F13 row holds.
        if (kinds.add() == 0)
            copyStandardQuantities(id, kindId, std::string(rt::clip(v.text(LOV::ID.index))));
    }
}

lib::BrowseDescription deviceKindList(int list, int locator, std::function<bool()> linked,
                                      std::function<bool()> onlyCounted)
{
    constexpr int Green = 0x00FF00, Silver = 0xC0C0C0;
    lib::BrowseDescription d;
    d.list = list;
    d.locatorControl = locator;
    d.columns = {{BB4::NAME.index, "@s255"}, {BB4::PRMI.index, "@n3"}, {BB4::V.index, "@n_5"}};
    d.orders = {lib::BrowseOrder(BB4::KNAME.index, BB4::NAME.index)};
    // onlyCounted is asked anew at each filter call, so the list can follow a changing switch. The
    // description holds copies of both functions, and whatever they capture by reference must live
    // as long as the list uses them.
    d.filter = [onlyCounted] { return !onlyCounted() || numberIn(BB4::PRMI) != 0; };
    d.colours = {{linked, -1, Green, Green, -1, 0},
                 {[] { return numberIn(BB4::PRMI) == 0; }, -1, Silver, -1, -1, 0}};
    d.loadAll = true;
    d.noUpdate = 1;
    d.popup = false;
    return d;
}

void findIn(lib::ViewBrowse& list, const std::string& over, int button)
{
    std::string expression;
    // Any answer other than "1" leaves the list's present search unchanged.
    if (lib::SearchExpressionDialog(list.SFND, &expression, over) == "1")
        list.SetSearch(expression, list.SFND, button);
}

std::string headingOf(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) {
        // Parts "A", "", "B" give "A /  / B", but blank parts at the start add no separator
        // because out is still empty.
        if (!out.empty())
            out += " / ";
        out += p;
    }
    return out;
}

} // namespace region
