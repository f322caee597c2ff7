// The record buffers the operations windows share: a table's thread copy by its label, a field's
// text, a read by key that clears the buffer when the record is missing, and a call of a picker.
#pragma once

#include "data/table_handle.h"

#include <string>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace operations {

rt::TableCopy& tableOf(const char* label);
data::TableHandle handleOf(const char* label);
// A field's value as text, trailing blanks cut.
std::string textOf(const rt::Record& r, const std::string& label);
std::string bufferText(const char* table, const std::string& label);
void setBuffer(const char* table, const std::string& label, const std::string& value);
// Reads the table's record by the key from the values in its buffer; a missing one leaves the
// buffer cleared.
bool readByKey(const char* table, const char* key);
// Calls a registered procedure with GLO:REQUEST set; its response.
long callWith(const char* procedure, int request);

} // namespace operations
