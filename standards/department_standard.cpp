/*
 * Builds the "held/required (comment)" text for one device-kind row of a department. countText
 * picks the unit's capacity level, looks up the quantity required at that level in BB95 and sets
 * it against what held adds up from AA15 and AA15V. Department sums and unit levels are kept in
 * two maps, so a tree of many rows reads the tables once per department and once per unit. Changes
 * in the tables stay unseen until clear is called. The reads also overwrite the buffers of the
 * calling thread's table copies and move their positions.
 */
#include "standards/department_standard.h"

#include "standards/kind_windows.h"

#include "data/tables/AA15.h"
#include "data/tables/AA15V.h"
#include "data/tables/BB93.h"
#include "data/tables/BB95.h"
#include "library/recordops/field_sums.h"
#include "library/recordops/record_access.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <functional>

namespace standards {

std::vector<UnitLevel> unitLevels(const std::string& unit, std::size_t limit)
{
    std::vector<UnitLevel> levels;
    rt::TableCopy& t = threadTable(BB93::table);
    t.record().clear();
    t.record().setText(BB93::IDO.index, unit);
    if (t.setAtBuffer(BB93::KID.index) != 0)
        return levels;
    // The limit is tested before next, so no row past it is read. The key only gives the starting
    // place, so the comparison with the unit is what stops the walk at the next unit's rows.
    while (levels.size() < limit && t.next() == 0 && lib::clipped(t.record(), BB93::IDO.index) == unit)
        levels.push_back(
            {lib::clipped(t.record(), BB93::MAX.index), lib::clipped(t.record(), BB93::IDM.index)});
    return levels;
}

void DepartmentHoldings::clear()
{
    // References returned by department and levels die here, so none may be kept across this call.
    departments_.clear();
    units_.clear();
}

namespace {

// The department's own devices (kind, quantity, component, write-off) by its devices' key, whole
// records: the read of a table that cannot be asked for a few fields.
void ownDevicesByKey(const std::string& id, const std::function<void(const rt::Record&)>& row)
{
    rt::TableCopy& devices = threadTable(AA15::table);
    devices.record().clear();
    devices.record().setText(AA15::IDO.index, id);
    if (devices.setAtBuffer(AA15::KIDON.index) == 0)
        while (devices.next() == 0 && lib::clipped(devices.record(), AA15::IDO.index) == id)
            row(devices.record());
}

// The linked devices one by one by their identifiers, whole records.
void linkedDevicesByKey(const std::vector<std::string>& ids,
                        const std::function<void(const rt::Record&)>& row)
{
    rt::TableCopy& devices = threadTable(AA15::table);
    for (const std::string& device : ids) {
        devices.record().clear();
        devices.record().setText(AA15::IDMT.index, device);
        // A link whose device is not found adds nothing.
        if (devices.get(AA15::KIDMT.index) == 0)
            row(devices.record());
    }
}

} // namespace

// The count needs only sums of the devices' quantities: they are computed where the devices are
// stored, several times faster than reading every device through a key; the keys remain the way
// when the table cannot be read so (the own devices' and the linked devices' callbacks serve both).
const DepartmentHoldings::Department& DepartmentHoldings::department(const std::string& id)
{
    if (auto found = departments_.find(id); found != departments_.end())
        return found->second;
    // The entry is made before any read, so a department without devices is remembered too, with
    // empty sums. The reference stays valid while other departments are added, because a map does
    // not move its elements.
    Department& d = departments_[id];
    rt::TableCopy& devices = threadTable(AA15::table);
    auto own = [&d](const rt::Record& r) {
        // Adding rather than assigning lets one kind arrive in several calls, as it does when
        // devices are read one by one: quantities 2 and 3 of kind 7 give byKind[7] = 5.
        if (lib::clipped(r, AA15::IDMTC.index).empty() && r.integer(AA15::DSBAL.index) == 0)
            d.byKind[r.integer(AA15::V.index)] += r.integer(AA15::KOL.index);
    };
    const lib::FieldSums ownSums{
        AA15::KOL.index, AA15::V.index, AA15::IDO.index, {id}, {AA15::IDMTC.index, AA15::DSBAL.index}};
    if (lib::sumFields(devices, ownSums, own) != 0) {
        // The failed sum may already have passed some rows to own; without clearing, the read by
        // key would count them again.
        d.byKind.clear();
        ownDevicesByKey(id, own);
    }
    // The links first, then the linked devices by their identifiers: the two reads keep apart.
    std::multimap<std::string, std::string> rowsOfDevice;
    std::vector<std::string> linkedIds;
    rt::TableCopy& linked = threadTable(AA15V::table);
    linked.record().clear();
    linked.record().setText(AA15V::IDO.index, id);
    if (linked.setAtBuffer(AA15V::KIDO.index) == 0)
        while (linked.next() == 0 && lib::clipped(linked.record(), AA15V::IDO.index) == id) {
            const std::string device = lib::clipped(linked.record(), AA15V::IDMT.index);
            // A device linked to several rows is asked for once, while rowsOfDevice keeps each of
            // its links. Listed twice, it would be read twice by key and its quantity doubled.
            if (rowsOfDevice.find(device) == rowsOfDevice.end())
                linkedIds.push_back(device);
            rowsOfDevice.emplace(device, lib::clipped(linked.record(), AA15V::ID.index));
        }
    auto counted = [&d, &rowsOfDevice](const rt::Record& r) {
        if (r.integer(AA15::DSBAL.index) != 0)
            return;
        // The quantity goes in full to each linked row: a device of quantity 2 linked to rows A
        // and B adds 2 to both.
        const auto [first, last] = rowsOfDevice.equal_range(lib::clipped(r, AA15::IDMT.index));
        for (auto link = first; link != last; ++link)
            d.byRow[link->second] += r.integer(AA15::KOL.index);
    };
    const lib::FieldSums linkedSums{
        AA15::KOL.index, AA15::IDMT.index, AA15::IDMT.index, linkedIds, {AA15::DSBAL.index}};
    // Without links there is nothing to ask for, and byRow stays empty.
    if (!linkedIds.empty() && lib::sumFields(devices, linkedSums, counted) != 0) {
        d.byRow.clear();
        linkedDevicesByKey(linkedIds, counted);
    }
    return d;
}

const std::vector<UnitLevel>& DepartmentHoldings::levels(const std::string& unit)
{
    if (auto found = units_.find(unit); found != units_.end())
        return found->second;
    // A unit without levels is stored as an empty list, so it is not read again either.
    return units_[unit] = unitLevels(unit);
}

std::int64_t DepartmentHoldings::held(const std::string& id, const std::string& row, std::int64_t kind)
{
    const Department& d = department(id);
    std::int64_t held = 0;
    // The sums are const here, so they are searched with find; a kind or row with no entry counts
    // as 0.
    if (auto own = d.byKind.find(kind); own != d.byKind.end())
        held += own->second;
    if (auto links = d.byRow.find(row); links != d.byRow.end())
        held += links->second;
    return held;
}

std::string DepartmentHoldings::countText(const std::string& id, std::string_view capacity,
                                          const std::string& unit, const std::string& row, std::int64_t kind)
{
    const std::vector<UnitLevel>& levelsOfUnit = levels(unit);
    std::vector<std::string> labels;
    for (const UnitLevel& l : levelsOfUnit)
        labels.push_back(l.bound);
    // The result is a position in labels, which follows the order of levelsOfUnit, so it can index
    // both. When it is negative, BB95 is not read and the text is made with 0 required and no
    // comment; a row without a BB95 record for the level ends the same way.
    const int chosen = lib::chooseCapacityLevel(labels, rt::textToNumber(capacity).toInt());
    std::int64_t required = 0;
    std::string comment;
    if (chosen >= 0) {
        rt::TableCopy& t = threadTable(BB95::table);
        t.record().clear();
        t.record().setText(BB95::IDV.index, row);
        t.record().setText(BB95::IDM.index, levelsOfUnit[std::size_t(chosen)].id);
        if (t.get(BB95::KIDV.index) == 0) {
            required = t.record().integer(BB95::KOL.index);
            comment = lib::clipped(t.record(), BB95::COM.index);
        }
    }
    return lib::standardCountText(held(id, row, kind), required, comment);
}

} // namespace standards
