// A read of only some fields of a table's records: the records whose match field holds one of a few
// texts, each handed over with only the asked fields filled in the table's record buffer (the others
// cleared). A list that sums or counts a few fields of many records reads far less this way than by
// whole records through a key.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace lib {

// Calls row for every record of the open table whose field match equals (exactly, trailing blanks
// aside) one of values, with the fields filled; in no particular order. 0, or the data layer's error
// when the table cannot be read this way (its file also holds another table of the name, say): the
// caller then reads by key.
int readFields(rt::TableCopy& table, const std::vector<int>& fields, int match,
               const std::vector<std::string>& values, const std::function<void(const rt::Record&)>& row);

} // namespace lib
