// A device's usage log entries as they stand in the record buffers, and the device's running total
// kept in step with them: shared by the log "BRAA156" and its entry form "UPAA156".
#pragma once

#include "hospital/usage_rules.h"

#include <string>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace hospital {

// The thread's copy of a table by its label (opened by the caller).
rt::TableCopy& tableOf(const char* label);

// A field of a record by its label, without its trailing blanks.
std::string fieldText(const rt::Record& r, const char* label);

// An entry read from a record of AA156 or its alias, whose field labels begin with `prefix`
// ("AA156:", "A156:").
usage::Entry entryOf(const rt::Record& r, const char* prefix);

// The device standing in the AA15 buffer.
std::string deviceId();

// The stored device's running total AA15:SUMALL set to `total`, and the caller's AA15 buffer's
// with it. Only that field of the stored record is written, read again by its key through AAA15
// in a short transaction: whatever else the caller holds unsaved in AA15 stays unsaved.
void storeDeviceTotal(const rt::Decimal& total);

} // namespace hospital
