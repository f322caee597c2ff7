// A read of a window that failed, told the user as the lists and trees tell it: a message with the
// table's label and "Ошибка извлечения записи!". A window's counts go through it, so that a count
// that failed is told, never shown as 0 records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/data/data_result.h"

namespace rt {
class TableCopy;
}

namespace lib {

// The message of a failed read of table (its label, trailing blanks cut, and "Ошибка извлечения
// записи!", caption "Сообщение"); the session's read transaction ends first, as the message waits
// for the user.
void showReadError(rt::TableCopy& table);

// The table's records (for a key, as TableCopy::count counts them); a count that failed has been
// told the user (showReadError) and comes back as its error.
rt::DataResult<std::int64_t> countOrTell(rt::TableCopy& table, int key = -1);

// A counter's text: caption followed by the count; by nothing when the count failed (and was told).
std::string counterText(std::string_view caption, rt::TableCopy& table, int key = -1);

} // namespace lib
