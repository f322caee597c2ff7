// A department's devices against the equipment standard: what it holds towards each device-kind
// row of its unit, read once per department while a tree is drawn, and the standard count's text
// of a row for the department's capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standards {

// A capacity level of a unit: its upper bound as stored (clipped) and its identifier.
struct UnitLevel {
    std::string bound;
    std::string id;
};

// The unit's levels in key order (its columns 1, 2, 3 ...), the first `limit` of them; reads BB93 on
// the calling thread, which has it open.
std::vector<UnitLevel> unitLevels(const std::string& unit, std::size_t limit = SIZE_MAX);

class DepartmentHoldings {
public:
    // Forgets what was read, before a tree reads its rows anew.
    void clear();
    // "held/required (comment)" of a device-kind row (its unit, identifier and kind) for the
    // department (AA11:IDO) with its capacity as typed (AA11:MO). Reads AA15, AA15V, BB93 and BB95
    // on the calling thread, which has them open.
    std::string countText(const std::string& department, std::string_view capacity, const std::string& unit,
                          const std::string& row, std::int64_t kind);
    // The quantity the department holds towards the row: its own devices of the kind that are
    // neither components nor written off, and the devices linked to the row that are not written off.
    std::int64_t held(const std::string& department, const std::string& row, std::int64_t kind);

private:
    struct Department {
        std::map<std::int64_t, std::int64_t> byKind; // own devices by kind
        std::map<std::string, std::int64_t> byRow;   // linked devices by device-kind row
    };
    const Department& department(const std::string& id);
    const std::vector<UnitLevel>& levels(const std::string& unit);

    std::map<std::string, Department> departments_;
    std::map<std::string, std::vector<UnitLevel>> units_;
};

} // namespace standards
