/*
 * Remembers, separately for each thread, the link field values a parent record had before it was
 * changed. The snapshot must be taken while the record still holds the old values: an update later
 * compares the record with them to see whether a key changed, and uses them to find the children
 * still carrying the old key. A table has one set of copies per thread, and a new snapshot
 * overwrites it.
 */
#include "data/links/key_snapshot.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/links/links.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace data {
namespace {

using Slot = rt::Record::Slot;

// One thread's saved copies: per table number, one slot per snapshot field in snapshot order.
struct SavedKeys {
    // One element more than there are tables, so a table number is the index without subtracting
    // one.
    std::array<std::vector<Slot>, kTableCount + 1> copies;

    std::vector<Slot>& of(const SnapshotTable& snapshot)
    {
        std::vector<Slot>& slots = copies[snapshot.table.number];
        if (slots.empty()) {
            // A new thread starts with every copy blank or zero.
            for (FieldHandle f : snapshot.fields) {
                Slot slot;
                // A String gets a text of the field's declared size; other types keep the default
                // slot.
                if (f.type == rt::FieldType::String)
                    slot.s = rt::fixedString("", f.size);
                slots.push_back(slot);
            }
        }
        return slots;
    }
};

LibraryKeySnapshot& librarySnapshot()
{
    static LibraryKeySnapshot function = nullptr;
    return function;
}

} // namespace

// Changes a to z only and leaves other bytes alone, so the result does not depend on the locale.
std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Gives a reference into the thread's copies, so a later snapshot of the same table shows through
// it. A field outside the snapshot yields a shared default slot, which looks like a real value.
const Slot& savedKey(FieldHandle field)
{
    static const Slot none;
    const SnapshotTable* snapshot = snapshotOf(field.owner());
    if (!snapshot)
        return none;
    const auto at = std::find(snapshot->fields.begin(), snapshot->fields.end(), field);
    if (at == snapshot->fields.end())
        return none;
    return rt::threadLocal<SavedKeys>().of(*snapshot)[std::size_t(at - snapshot->fields.begin())];
}

std::optional<std::string> savedKeyText(FieldHandle field)
{
    const SnapshotTable* snapshot = snapshotOf(field.owner());
    // Checked here as well, because savedKey's default slot would otherwise be returned as if it
    // had been saved.
    if (!snapshot ||
        std::find(snapshot->fields.begin(), snapshot->fields.end(), field) == snapshot->fields.end())
        return std::nullopt;
    const Slot& slot = savedKey(field);
    switch (field.type) {
    case rt::FieldType::String:
    case rt::FieldType::CString:
        return slot.s;
    case rt::FieldType::Real:
    case rt::FieldType::Decimal:
        return field.type == rt::FieldType::Real ? rt::numberText(slot.r) : slot.d.toString();
    default:
        return std::to_string(slot.i);
    }
}

void RISnap(std::string_view name)
{
    // Trailing blanks do not count; leading ones do, and the label must match exactly.
    const std::string label = asciiUpper(rt::clip(name));
    const int number = tableNumber(label);
    // Number 0 is ruled out before tableOf is asked. A known table that has no snapshot fields
    // also ends up with nullptr and goes the library's way.
    const SnapshotTable* snapshot =
        number != 0 && tableOf({static_cast<std::uint16_t>(number)}).label == label
            ? snapshotOf({static_cast<std::uint16_t>(number)})
            : nullptr;
    if (!snapshot) {
        if (librarySnapshot())
            librarySnapshot()(name);
        return;
    }
    takeSnapshot(snapshot->table);
}

void takeSnapshot(TableHandle table)
{
    const SnapshotTable* snapshot = snapshotOf(table);
    if (!snapshot)
        return;
    // This may be a copy put in place by LibraryTablesGiven; with no copy at all, the earlier
    // saved values stay.
    const rt::TableCopy* copy = threadCopy(table);
    if (!copy)
        return;
    const rt::Record& record = copy->record();
    std::vector<Slot>& copies = rt::threadLocal<SavedKeys>().of(*snapshot);
    // Copies are numbered by place in the snapshot, record slots by the field's own index: fields
    // with indexes 4 and 1 go to copies 0 and 1.
    for (std::size_t i = 0; i < snapshot->fields.size(); ++i)
        copies[i] = record.slot(snapshot->fields[i].index);
}

void setLibraryKeySnapshot(LibraryKeySnapshot function)
{
    librarySnapshot() = function;
}

} // namespace data
