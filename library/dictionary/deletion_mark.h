// The deletion mark: a record of a dictionary that is retired rather than removed keeps its place
// and is marked "1" in a field of its own. Any list or tree of such records marks through here, with
// its own question.
//
//   if (lib::MarkDeleted(units, S7::DEL.index, "DICT") == 1) ...   // "Вы действительно хотите удалить?"
#pragma once

#include <functional>
#include <string>

namespace rt {
class TableCopy;
}

namespace lib {

// Marks the record in the table's buffer (the list's current one, read with change-watching): not
// at all without the user's right of the area (empty: no check) or when it is marked already;
// otherwise after the question under "Подтвердите удаление", answered yes. A no calls onNo when given
// (a list that may also delete) and returns what it returns. Returns 1 when the mark was written, 0
// when nothing changed; warning 15 when the mark could not be written.
int MarkDeleted(rt::TableCopy& table, int markField, const std::string& rightsArea,
                const std::string& question = "Вы действительно хотите удалить?",
                const std::function<int()>& onNo = {});

} // namespace lib
