// A table's record buffer by its label, as windows written as code reach it: the thread's copy of
// the table, a field's text, a field set, and a read by key that clears the buffer when the record
// is missing.
#pragma once

#include "data/table_handle.h"

#include <string>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace lib {

rt::TableCopy& tableOf(const char* label);
// A field's or a key's number in the table by its label; -1 when it has none.
int fieldOf(const rt::TableCopy& t, const char* label);
int fieldOf(const rt::Record& r, const char* label);
// The same in the declared table of the label ("AA3"), whether or not the thread has its copy.
int fieldOf(const char* table, const char* label);
int keyOf(const rt::TableCopy& t, const char* label);
data::TableHandle handleOf(const char* label);
// A field's value as text, trailing blanks cut.
std::string textOf(const rt::Record& r, const std::string& label);
std::string clipped(const rt::Record& r, int field);
std::string clipped(const rt::Record& r, data::FieldHandle f);
// Whether a field holds nothing: blanks, or a number's 0.
bool blankOrZero(const rt::Record& r, const char* label);
// The same of the field in the table's buffer.
std::string bufferText(const char* table, const std::string& label);
void setBuffer(const char* table, const std::string& label, const std::string& value);
// Reads the table's record by the key from the values in its buffer; a missing one leaves the
// buffer cleared.
bool readByKey(const char* table, const char* key);

} // namespace lib
