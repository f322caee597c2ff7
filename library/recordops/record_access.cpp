/*
 * Turns labels into the thread's table copies and into field and key numbers, and reads or sets
 * values in those copies' record buffers. Code on one thread that reaches a table through tableOf
 * shares its buffer, so bufferText sees what setBuffer or readByKey last left there. For a read by
 * key, the key's values go into the buffer first and readByKey follows.
 */
#include "library/recordops/record_access.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <cstdint>

namespace lib {

rt::TableCopy& tableOf(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

int fieldOf(const rt::TableCopy& t, const char* label)
{
    return t.description().fieldIndex(label);
}

int fieldOf(const rt::Record& r, const char* label)
{
    return r.description().fieldIndex(label);
}

int fieldOf(const char* table, const char* label)
{
    return data::tableByLabel(table)->fieldIndex(label);
}

int keyOf(const rt::TableCopy& t, const char* label)
{
    return t.description().keyIndex(label);
}

data::TableHandle handleOf(const char* label)
{
    return {static_cast<std::uint16_t>(data::tableNumber(label))};
}

std::string textOf(const rt::Record& r, const std::string& label)
{
    std::string out;
    r.text(label, out);
    return std::string(rt::clip(out));
}

std::string clipped(const rt::Record& r, int field)
{
    // A text field is cut where it is stored; only a number is written out first.
    const rt::FieldType type = r.type(field);
    if (type == rt::FieldType::String || type == rt::FieldType::CString)
        return std::string(rt::clip(r.slot(field).s));
    return std::string(rt::clip(r.text(field)));
}

std::string clipped(const rt::Record& r, data::FieldHandle f)
{
    return clipped(r, int(f.index));
}

// The text must be exactly "0" once cut, so "0.00" counts as a value, and a text field holding "0"
// counts as blank.
bool blankOrZero(const rt::Record& r, const char* label)
{
    const std::string v = textOf(r, label);
    return v.empty() || v == "0";
}

std::string bufferText(const char* table, const std::string& label)
{
    return textOf(tableOf(table).record(), label);
}

void setBuffer(const char* table, const std::string& label, const std::string& value)
{
    tableOf(table).record().setText(label, value);
}

bool readByKey(const char* table, const char* key)
{
    rt::TableCopy& t = tableOf(table);
    if (t.get(t.description().keyIndex(key)) == 0)
        return true;
    // Any result but 0 clears the buffer, and the key values go with it, so a caller must set them
    // again before another read.
    t.record().clear();
    return false;
}

} // namespace lib
