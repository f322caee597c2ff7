// The tidying of the periods of device use (AA156) after a hospital load: an open period marked
// "Не используется" is closed the day before the next period starts, or dropped when the next is
// marked too for the same reason; any other period overlapped by the next one is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rt {
class TableCopy;
}

namespace shell {

struct CleanupCounts {
    std::int64_t deleted = 0;
    std::int64_t closed = 0;    // open marked periods given their end
    std::int64_t unwritten = 0; // writes the table refused
    int firstError = 0;
    int readError = 0;
};

// Walks the periods of reader (AA156) by device in descending AA156:IDMT and within a device in
// ascending start date, and writes through writer (a second copy of the same table, as the alias
// A156), both open in the same session, inside the caller's transaction. step: every record deleted
// or written.
CleanupCounts tidyDeviceUse(rt::TableCopy& reader, rt::TableCopy& writer, const std::function<void()>& step);

// The same record by record: what tidyDeviceUse does when its statements cannot tell the outcome.
CleanupCounts walkDeviceUse(rt::TableCopy& reader, rt::TableCopy& writer, const std::function<void()>& step);

} // namespace shell
