// Sums of a field over a table's records, computed where the records are stored: the records whose
// match field holds one of a few texts, less those with a value in any of some fields, one sum per
// value of a grouping field. A count over many records then reads a few sums instead of every
// record through a key.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace lib {

struct FieldSums {
    int sum = 0;                     // the field summed
    int group = 0;                   // one sum per value of this field
    int match = 0;                   // the records whose field ...
    std::vector<std::string> values; // ... equals one of these, as the table's keys compare it
    std::vector<int> blank;          // and whose fields here are all blank (texts) or 0 (numbers)
};

// Calls row per group with the group's value and its sum in the fields `group` and `sum` of the
// table's record buffer (the other fields cleared), in no particular order; with many values a group
// may come more than once, and the caller adds its sums. 0, or the data layer's
// error when the table cannot be read this way (its file also holds another table of the name, say):
// the caller then reads by key.
int sumFields(rt::TableCopy& table, const FieldSums& sums, const std::function<void(const rt::Record&)>& row);

} // namespace lib
