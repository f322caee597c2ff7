// The equipment tables of the regions and of the governing agencies (F11 hospital types, F12
// departments, F121 capacity levels, F13 device kinds or norm items, F130 linked device kinds, F131
// quantities): what their windows share. A table is made by copying the centre's standard (B2P,
// B2M, LOV, LM) and then changed; a department's levels are shared by every department row made
// from the same standard department (same F12:ID), its quantities are its own.
#pragma once

#include "data/table_handle.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace lib {
class ViewBrowse;
struct BrowseDescription;
} // namespace lib

namespace region {

// The thread's copy of a table.
rt::TableCopy& tableOf(data::TableHandle table);
// A field of the table's buffer, trailing blanks cut; and a number field.
std::string textIn(data::FieldHandle field);
long numberIn(data::FieldHandle field);
// An owner code or a type code read as a number (0 when it is none).
long codeNumber(std::string_view text);
// Reads the table by the key from the values in its buffer; a missing record leaves it cleared.
bool readOrClear(data::KeyHandle key);

// Reads the table by a key of one component, that field set to the value on a cleared buffer (the
// buffer stays cleared when there is none), and answers the record's field name, trailing blanks
// cut: the names in the windows' headings.
std::string nameOf(data::KeyHandle key, data::FieldHandle keyField, const std::string& value,
                   data::FieldHandle name);
// The device kind of the code read into BB4's buffer (cleared when there is none).
void readDeviceKind(long kind);

// A department's capacity levels in key order (F121:KID): the stored label and the level's id.
struct CapacityLevel {
    std::string label, id;
};
// At most `limit` of them (0: all); F121's buffer is kept as it was.
std::vector<CapacityLevel> departmentLevels(const std::string& departmentId, std::size_t limit = 0);
// The quantity of a kind row at a level (F131), 0 when there is none; F131's buffer is kept.
long levelQuantity(const std::string& kindId, const std::string& levelId);
// The tree's five level columns: the labels of a department's first five levels, as shown.
std::vector<std::string> levelColumns(const std::string& departmentId);
// The quantities of a kind row at those levels, blank where there is none.
std::vector<std::string> quantityColumns(const std::string& departmentId, const std::string& kindId);
// The id of the department row (owner, type, department kind), read through a kept F12 buffer;
// empty when there is none.
std::string departmentIdOf(long owner, long type, long department);

// After an F12 row was added (its record in F12's buffer): its standard levels (B2M) and device
// kinds (LOV, each with its standard quantities from LM) copied into the table. Levels that exist
// already are shared and left as they are; kinds missing from BB4 are skipped; failed writes are
// ignored.
void copyStandardDepartment();
// The standard quantities of a new kind row (F13:ID kindId) of the department (F12:ID
// departmentId): for each of the department's levels, LM's quantity of the standard row
// standardId at that level.
void copyStandardQuantities(const std::string& departmentId, const std::string& kindId,
                            const std::string& standardId);

// The device-kind dictionary (BB4 by name, with its locator): "Наименование вида", "Признак
// полноты учета", "Системный код вида"; a kind for which linked() holds on green (selected text
// green), else one not subject to accounting on silver; while onlyCounted() holds, only the kinds
// subject to accounting.
lib::BrowseDescription deviceKindList(int list, int locator, std::function<bool()> linked,
                                      std::function<bool()> onlyCounted);

// "Найти" over a list: the search dialog on the expression, then the list filtered by the answer.
void findIn(lib::ViewBrowse& list, const std::string& over, int button);

// The heading of a window: its parts joined by " / ", blank parts shown blank.
std::string headingOf(const std::vector<std::string>& parts);

} // namespace region
