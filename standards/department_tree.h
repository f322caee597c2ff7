// The hand-made tree of the departments (BB5): each department has a place in the order key B5:KPP
// and an indentation level B5:LVL. These are the writes the department browse makes straight to the
// table; each rolls back completely and warns when it fails (34 when the transaction cannot start,
// 15 when a write fails).
#pragma once

#include <cstdint>

namespace rt {
class TableCopy;
}

namespace standards {

// Places the department stored at order `moved` right after the one at order `target`, in one
// transaction over the table (waiting a second for it): with moved < target the departments between
// them and the target move one place up and the moved one takes the target's former place; with
// moved > target those between move one place down and the moved one follows the target. The
// orders stay distinct and the range stays without gaps. True when the move was stored; nothing
// happens for equal or non-positive orders or when either department is gone.
bool moveDepartmentAfter(rt::TableCopy& departments, std::int64_t moved, std::int64_t target);

// Lowers (step -1) or raises (step +1) the level of the department in the table's buffer, written
// straight to the table: lowering only while the level's absolute value is above 0, raising only
// while it is below 10. True when a level was written.
bool stepDepartmentLevel(rt::TableCopy& departments, int step);

} // namespace standards
