// A department's devices against the region's equipment table: the quantity the table prescribes
// for a kind row at the department's capacity level, and the quantity the department holds of the
// kind, its own devices and those linked to the row. The hospital's view of the table and the
// analysis of requests count by these; a department's devices and links are read once per
// department, not once per kind row.
#pragma once

#include "data/table_handle.h"
#include "library/standard_count/standard_count.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace region {

// A capacity level of a department row of the table: its label as stored and its identifier.
struct TableLevel {
    std::string bound;
    std::string id;
};

// The department row's capacity levels (F121 of F12:ID) in key order.
std::vector<TableLevel> tableLevels(const std::string& departmentRow);

// "present/prescribed", the count text of a kind row.
std::string countText(std::int64_t present, std::int64_t prescribed);

class TableCount {
public:
    // Devices are read through the given buffer of the devices (AA15, or its second buffer AAA15
    // where AA15 holds a record of the caller's). Every table read must be open on the thread.
    explicit TableCount(data::TableHandle devices);

    // Forgets what was read, before the rows are counted anew.
    void clear();

    // The regional table's quantity of the kind row (F13:ID) for a department of the capacity as
    // typed (AA11:MO) whose table row is departmentRow (F12:ID): F131 at the capacity level chosen
    // by lib::chooseCapacityLevel; 0 with no row, no level or no quantity.
    std::int64_t prescribed(const std::string& departmentRow, std::string_view capacity,
                            const std::string& kindRow);

    // The department's (AA11:IDO) own devices of the kind that are neither components nor written
    // off, the device leftOut (its IDMT) not counted.
    std::int64_t own(const std::string& department, std::int64_t kind, const std::string& leftOut = {});
    // The devices linked to the kind row in the department that exist and are not written off.
    std::int64_t linked(const std::string& department, const std::string& kindRow);
    // Both: what the department holds towards the kind row.
    std::int64_t present(const std::string& department, std::int64_t kind, const std::string& kindRow);

private:
    struct Department {
        std::vector<lib::CountedDevice> devices;
        std::vector<std::string> ids;                                 // beside devices
        std::map<std::string, std::vector<lib::CountedDevice>> links; // by kind row
    };
    const Department& department(const std::string& id);
    const std::vector<TableLevel>& levels(const std::string& departmentRow);
    // The quantities of a capacity level by kind row.
    const std::map<std::string, std::int64_t>& quantities(const std::string& level);

    data::TableHandle devices_;
    std::map<std::string, Department> departments_;
    std::map<std::string, std::vector<TableLevel>> levels_;
    std::map<std::string, std::map<std::string, std::int64_t>> quantities_;
};

// The four figures of a requested device.
struct RequestCounts {
    std::int64_t prescribed = 0; // "По табелю"
    std::int64_t present = 0;    // "Есть", the request itself left out
    std::int64_t standIns = 0;   // "Др.вид", devices of other kinds linked to the kind
    std::int64_t exchange = 0;   // "Тр.замены": never computed
};

// A request against the regional table over every department of the requesting hospital (the
// departments of all its subordinate hospitals): a department adds only where its table holds the
// kind and the department row exists.
class RequestCount {
public:
    explicit RequestCount(data::TableHandle devices) : count_(devices) {}
    void clear();
    // The hospital (AA1:ID) of the region (R, AA1:GAI) requests the device (AA15:IDMT) of the kind.
    RequestCounts count(const std::string& hospital, std::int64_t region, std::int64_t kind,
                        const std::string& device);

private:
    struct Department {
        std::string id; // AA11:IDO
        std::string capacity;
        std::int64_t hospitalType = 0, kind = 0;
    };
    using RowKey = std::tuple<std::int64_t, std::int64_t, std::int64_t>; // R, T, D
    const std::vector<Department>& departmentsOf(const std::string& hospital);
    std::string kindRow(const RowKey& key, std::int64_t kind);
    std::string departmentRow(const RowKey& key);

    TableCount count_;
    std::map<std::string, std::vector<Department>> departments_;
    std::map<RowKey, std::map<std::int64_t, std::string>> kindRows_;
    std::map<RowKey, std::string> departmentRows_;
};

} // namespace region
