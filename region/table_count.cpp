/*
 * Compares the devices departments hold with the quantities an equipment table prescribes, reading
 * key ranges into maps once and answering repeated questions from memory. For the prescribed side,
 * a department row leads to its capacity levels, the chosen level to its quantities, and the kind
 * row to one number. For the held side, a department's identifier leads to its own devices and to
 * the linked ones. RequestCount finds a hospital's departments and adds up these figures. The maps
 * do not notice changed records, so clear() must come before a new count. Reads use the thread's
 * shared table buffers and replace the records standing there.
 */
#include "region/table_count.h"

#include "region/record_buffers.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA15V.h"
#include "data/tables/F12.h"
#include "data/tables/F121.h"
#include "data/tables/F13.h"
#include "data/tables/F131.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace region {

namespace {

using namespace buffers;

// A device record as the count sees it (AA15 and its second buffer share the layout).
lib::CountedDevice counted(const rt::Record& r)
{
    // The values are positional and must follow the member order of lib::CountedDevice. The last
    // two are reduced to yes or no: whether IDMTC holds any text, and whether DSBAL is non-zero.
    return {r.integer(AA15::V.index), r.integer(AA15::KOL.index), !clipped(r, AA15::IDMTC).empty(),
            r.integer(AA15::DSBAL.index) != 0};
}

} // namespace

// Walks one range of F121 by its key. An empty identifier, a failed positioning and a row without
// levels give the same empty list.
std::vector<TableLevel> tableLevels(const std::string& departmentRow)
{
    std::vector<TableLevel> levels;
    // Without this test the loop below would accept records whose ID is blank.
    if (departmentRow.empty())
        return levels;
    rt::TableCopy& t = data::threadTable(F121::table.number);
    // Clearing first leaves the other key fields blank, so that nothing from an earlier record
    // shifts the start of the range.
    t.record().clear();
    t.record().setText(F121::ID.index, departmentRow);
    if (t.setAtBuffer(F121::KID.index) != 0)
        return levels;
    // The key goes on into the next department row's levels, so the comparison of ID is what ends
    // the range.
    while (t.next() == 0 && clipped(t.record(), F121::ID) == departmentRow)
        levels.push_back({clipped(t.record(), F121::MAX), clipped(t.record(), F121::IDM)});
    return levels;
}

// With 2 present and 5 prescribed the text is "2/5".
std::string countText(std::int64_t present, std::int64_t prescribed)
{
    return std::to_string(present) + "/" + std::to_string(prescribed);
}

TableCount::TableCount(data::TableHandle devices) : devices_(devices) {}

void TableCount::clear()
{
    departments_.clear();
    levels_.clear();
    quantities_.clear();
}

// An empty result is remembered too. The reference stays good while other rows are added, since a
// map does not move its elements, but not beyond clear().
const std::vector<TableLevel>& TableCount::levels(const std::string& departmentRow)
{
    if (auto found = levels_.find(departmentRow); found != levels_.end())
        return found->second;
    return levels_[departmentRow] = tableLevels(departmentRow);
}

std::int64_t TableCount::prescribed(const std::string& departmentRow, std::string_view capacity,
                                    const std::string& kindRow)
{
    const std::vector<TableLevel>& rowLevels = levels(departmentRow);
    // The labels keep the order of rowLevels, so the index chosen among them also picks the
    // level's identifier: with labels 10, 20 and 30, index 1 gives the id of the level labelled
    // 20.
    std::vector<std::string> labels;
    labels.reserve(rowLevels.size());
    for (const TableLevel& l : rowLevels)
        labels.push_back(l.bound);
    const int chosen = lib::chooseCapacityLevel(labels, capacity);
    if (chosen < 0)
        return 0;
    const std::map<std::string, std::int64_t>& kinds = quantities(rowLevels[std::size_t(chosen)].id);
    const auto found = kinds.find(kindRow);
    return found == kinds.end() ? 0 : found->second;
}

// The map entry is made before the read, so a level without quantities is remembered as empty and
// not read again.
const std::map<std::string, std::int64_t>& TableCount::quantities(const std::string& level)
{
    if (auto found = quantities_.find(level); found != quantities_.end())
        return found->second;
    // The level's quantities read once, in one range of F131 by its level: the first of each kind.
    std::map<std::string, std::int64_t>& kinds = quantities_[level];
    rt::TableCopy& t = data::threadTable(F131::table.number);
    t.record().clear();
    t.record().setText(F131::ID.index, level);
    if (t.setAtBuffer(F131::KID.index) == 0)
        while (t.next() == 0 && clipped(t.record(), F131::ID) == level)
            kinds.emplace(clipped(t.record(), F131::IDV), t.record().integer(F131::KOL.index));
    return kinds;
}

// Loads everything later counts need of a department, whatever the kind asked for, so one load
// serves all its kind rows.
const TableCount::Department& TableCount::department(const std::string& id)
{
    if (auto found = departments_.find(id); found != departments_.end())
        return found->second;
    Department& d = departments_[id];
    rt::TableCopy& devices = data::threadTable(devices_.number);
    // The department's devices, links and linked devices read under one lock of the files.
    const rt::ReadTransaction reading(devices.session());
    devices.record().clear();
    devices.record().setText(AA15::IDO.index, id);
    if (devices.setAtBuffer(AA15::KIDON.index) == 0)
        while (devices.next() == 0 && clipped(devices.record(), AA15::IDO) == id) {
            d.devices.push_back(counted(devices.record()));
            // Pushed together with the device, so that ids[i] names devices[i]; own() relies on
            // the equal indexes.
            d.ids.push_back(clipped(devices.record(), AA15::IDMT));
        }
    // The links first, then each linked device by its identifier: the two reads keep apart.
    std::vector<std::pair<std::string, std::string>> links;
    rt::TableCopy& linked = data::threadTable(AA15V::table.number);
    linked.record().clear();
    linked.record().setText(AA15V::IDO.index, id);
    if (linked.setAtBuffer(AA15V::KIDO.index) == 0)
        while (linked.next() == 0 && clipped(linked.record(), AA15V::IDO) == id)
            links.emplace_back(clipped(linked.record(), AA15V::ID), clipped(linked.record(), AA15V::IDMT));
    // These lookups reuse the buffer that the first loop walked, so they may start only when that
    // loop is done. A link whose device is not found adds nothing.
    for (const auto& [row, device] : links) {
        devices.record().clear();
        devices.record().setText(AA15::IDMT.index, device);
        if (devices.get(AA15::KIDMT.index) == 0)
            d.links[row].push_back(counted(devices.record()));
    }
    return d;
}

// The device is left out of the result and not of the stored department, so one load serves
// requests for different devices. The subtraction relies on heldQuantity() adding up device by
// device: with counted quantities 3 and 2, leaving out the second gives 5 - 2 = 3.
std::int64_t TableCount::own(const std::string& id, std::int64_t kind, const std::string& leftOut)
{
    const Department& d = department(id);
    std::int64_t held = lib::heldQuantity(d.devices, kind, {});
    // The device left out takes back what it added, by the same rule.
    for (std::size_t i = 0; i < d.devices.size() && !leftOut.empty(); ++i)
        if (d.ids[i] == leftOut)
            held -= lib::heldQuantity({d.devices[i]}, kind, {});
    return held;
}

// The list of own devices is passed empty, so the kind 0 beside it has no device to be compared
// with.
std::int64_t TableCount::linked(const std::string& id, const std::string& kindRow)
{
    const Department& d = department(id);
    const auto found = d.links.find(kindRow);
    return found == d.links.end() ? 0 : lib::heldQuantity({}, 0, found->second);
}

std::int64_t TableCount::present(const std::string& id, std::int64_t kind, const std::string& kindRow)
{
    const Department& d = department(id);
    const auto found = d.links.find(kindRow);
    return lib::heldQuantity(d.devices, kind,
                             found == d.links.end() ? std::vector<lib::CountedDevice>{} : found->second);
}

// Clears the inner TableCount as well, since its figures come from the same tables and must not
// outlive the rows kept here.
void RequestCount::clear()
{
    count_.clear();
    departments_.clear();
    kindRows_.clear();
    departmentRows_.clear();
}

// Works in two steps: the hospital's units with their types from AA10, then each unit's
// departments from AA11, which take over the type of their unit.
const std::vector<RequestCount::Department>& RequestCount::departmentsOf(const std::string& hospital)
{
    if (auto found = departments_.find(hospital); found != departments_.end())
        return found->second;
    std::vector<Department>& out = departments_[hospital];
    std::vector<std::pair<std::string, std::int64_t>> units; // AA10:IDF and its hospital type
    rt::TableCopy& subordinate = data::threadTable(AA10::table.number);
    subordinate.record().clear();
    subordinate.record().setText(AA10::ID.index, hospital);
    if (subordinate.setAtBuffer(AA10::KID.index) == 0)
        while (subordinate.next() == 0 && clipped(subordinate.record(), AA10::ID) == hospital)
            units.emplace_back(clipped(subordinate.record(), AA10::IDF),
                               subordinate.record().integer(AA10::TLPU.index));
    rt::TableCopy& departments = data::threadTable(AA11::table.number);
    for (const auto& [unit, type] : units) {
        departments.record().clear();
        departments.record().setText(AA11::IDF.index, unit);
        if (departments.setAtBuffer(AA11::KPP.index) != 0)
            continue;
        while (departments.next() == 0 && clipped(departments.record(), AA11::IDF) == unit) {
            const rt::Record& r = departments.record();
            out.push_back({clipped(r, AA11::IDO), clipped(r, AA11::MO), type, r.integer(AA11::CODOID.index)});
        }
    }
    return out;
}

std::string RequestCount::kindRow(const RowKey& key, std::int64_t kind)
{
    auto found = kindRows_.find(key);
    if (found == kindRows_.end()) {
        // The kind rows of the department row read once, by the key's order (R, T, D, VV, V).
        std::map<std::int64_t, std::string>& kinds = kindRows_[key];
        const auto [r, t, d] = key;
        rt::TableCopy& rows = data::threadTable(F13::table.number);
        rows.record().clear();
        rows.record().setInteger(F13::R.index, r);
        rows.record().setInteger(F13::T.index, t);
        rows.record().setInteger(F13::D.index, d);
        if (rows.setAtBuffer(F13::KTYP.index) == 0)
            while (rows.next() == 0 && rows.record().integer(F13::R.index) == r &&
                   rows.record().integer(F13::T.index) == t && rows.record().integer(F13::D.index) == d)
                kinds.emplace(rows.record().integer(F13::V.index), clipped(rows.record(), F13::ID));
        // The iterator still points at the end from the search before the insertion, so the entry
        // is looked up again.
        found = kindRows_.find(key);
    }
    const auto row = found->second.find(kind);
    return row == found->second.end() ? std::string() : row->second;
}

// Reads a single record by the full key; a missing row is remembered as an empty string.
std::string RequestCount::departmentRow(const RowKey& key)
{
    if (auto found = departmentRows_.find(key); found != departmentRows_.end())
        return found->second;
    const auto [r, t, d] = key;
    rt::TableCopy& rows = data::threadTable(F12::table.number);
    rows.record().clear();
    rows.record().setInteger(F12::R.index, r);
    rows.record().setInteger(F12::T.index, t);
    rows.record().setInteger(F12::D.index, d);
    return departmentRows_[key] =
               rows.get(F12::KTYP.index) == 0 ? clipped(rows.record(), F12::ID) : std::string();
}

RequestCounts RequestCount::count(const std::string& hospital, std::int64_t region, std::int64_t kind,
                                  const std::string& device)
{
    RequestCounts c;
    for (const Department& d : departmentsOf(hospital)) {
        const RowKey key{region, d.hospitalType, d.kind};
        const std::string row = kindRow(key, kind);
        // A department whose table lacks the kind is passed over entirely, so even devices of that
        // kind it holds stay out of the totals.
        if (row.empty())
            continue;
        const std::string tableRow = departmentRow(key);
        if (tableRow.empty())
            continue;
        c.prescribed += count_.prescribed(tableRow, d.capacity, row);
        // own() is used and not present(), because linked devices go to standIns and the requested
        // device must be left out.
        c.present += count_.own(d.id, kind, device);
        c.standIns += count_.linked(d.id, row);
    }
    return c;
}

} // namespace region
