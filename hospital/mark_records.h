// Marks kept as records: a row of a mark table exists exactly when its pair is marked (the kinds
// of work of a contract, of a licence, of the hospital). A mark is added at once, a failure
// leaving it missing; a removal runs in a 1-second transaction of its own, rolled back on a failure.
#pragma once

#include <functional>

namespace rt {
class Record;
}

namespace hospital {

// Fills the mark's key fields into the table's cleared buffer.
using MarkKey = std::function<void(rt::Record&)>;

// Whether the mark exists; the table's buffer holds it (or its key) afterwards.
bool markExists(const char* table, const char* key, const MarkKey& fill);
// Adds the mark when missing, removes it when present.
void toggleMark(const char* table, const char* key, const MarkKey& fill);

} // namespace hospital
