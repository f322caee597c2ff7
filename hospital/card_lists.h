// What the device card's list tabs share: reading a range of a table by a key, a name looked up by
// its code, the cells' texts, the selected row's key and a child form called by name.
#pragma once

#include "hospital/card_lookups.h"

#include "runtime/data/table_copy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lib {
class RecordForm;
}
namespace rt {
class Window;
struct Event;
} // namespace rt

namespace hospital::card {

// The records of the table whose first key field holds value, in the key's order: the other key
// fields start from their lowest, or from their highest when the key runs downwards (newest first).
template <class Each>
void readRange(const char* table, const char* key, const std::string& field, const std::string& value,
               Each each, bool downwards = false)
{
    rt::TableCopy& t = tableOf(table);
    rt::Record& r = t.record();
    r.clear();
    for (int i = 0; i < r.fieldCount(); ++i)
        downwards ? r.setHighest(i) : r.setLowest(i);
    setBuffer(table, field, value);
    if (t.setAtBuffer(t.description().keyIndex(key)) != 0)
        return;
    while (t.next() == 0 && textOf(r, field) == value)
        each(r);
}

std::int64_t integerOf(const rt::Record& r, const char* label);
// A REAL field with two decimals.
std::string money(const rt::Record& r, const char* label);
// A date as "dd.mm.yy"; blank for 0.
std::string dateText(std::int64_t day);
// The name read from the table by the key from the values set in its cleared buffer; blank when
// there is none.
std::string nameOf(const char* table, const char* key,
                   const std::vector<std::pair<std::string, std::string>>& values, const char* nameField);
// The key of the list's selected row; empty when none is selected.
std::string chosenOf(const rt::Window& w, const char* list, const std::vector<std::string>& keys);
// Calls the child form by name with the request; the card's own record is kept as it was.
void callForm(lib::RecordForm& card, const char* procedure, long request);
// A press of a list's insert, change or delete button: call gets the request. A read-only card
// neither inserts nor deletes, and its change is a view. True when the event was one of the three.
bool takeListButtons(lib::RecordForm& card, const rt::Event& ev, const char* insert, const char* change,
                     const char* erase, const std::function<void(long)>& call);

} // namespace hospital::card
