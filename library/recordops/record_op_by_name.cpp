/*
 * Decodes the operation from its text and routes it by table name: an addition goes through the
 * directory's current table, a change or deletion through an integrity routine looked up by name.
 * Tables not found that way are passed to the library's own function with the texts as they came.
 * The record's values are not parameters, so the caller puts them in the table's buffer
 * beforehand.
 */
#include "library/recordops/record_op_by_name.h"

#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/links/integrity.h"
#include "library/stores/library_directory.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

enum class Operation { Add, Change, Delete, None };

Operation operationOf(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Only three characters count, so "INSERT" is read as "INS", while "DE" matches nothing.
    // Clipping lets "1" followed by blanks still match "1".
    const std::string code(rt::clip(rt::upperText(rt::firstChars(text, 3))));
    if (code == "1" || code == "ADD" || code == "INS")
        return Operation::Add;
    if (code == "2" || code == "PUT" || code == "CHA")
        return Operation::Change;
    if (code == "3" || code == "DEL")
        return Operation::Delete;
    return Operation::None;
}

int add(std::string_view operation, std::string_view name)
{
    if (data::applicationTableOfName(name) == 0)
        return LibraryRecordOpByName(operation, name);
    // This call comes before the read of FILE1, because it makes the named table the current one.
    data::TableDirectory("HAND", name);
    rt::TableCopy* table = data::currentTable().FILE1;
    if (table == nullptr || !table->isOpen() || table->add() != 0) {
        StandardWarning(14, "", "");
        return 1;
    }
    return 0;
}

// Change and delete know the tables by label only: a prefix or a number goes to the library.
int changeOrDelete(Operation operation, std::string_view opText, std::string_view name)
{
    std::string label = rt::upperText(name);
    while (!label.empty() && label.front() == ' ')
        label.erase(0, 1);
    label = std::string(rt::clip(label));
    // The label becomes part of the routine's name, hence the upper case and the trimming:
    // deleting from "aa1 " looks up "RIDelete_AA1".
    const auto routine = data::integrityRoutine((operation == Operation::Change ? "RIUpdate_" : "RIDelete_") + label);
    if (!routine)
        return LibraryRecordOpByName(opText, name);
    return data::callIntegrityRoutine(*routine, 0);
}

} // namespace

int RecordOpByName(std::string_view operation, std::string_view table)
{
    const Operation op = operationOf(operation);
    switch (op) {
    case Operation::Add:
        return add(operation, table);
    case Operation::Change:
    case Operation::Delete:
        return changeOrDelete(op, operation, table);
    case Operation::None:
        break;
    }
    return 4;
}

std::string BlobFieldByName(std::string_view name)
{
    data::CurrentTable& current = data::currentTable();
    // Both references are reset before the library looks the name up, so that nothing from an
    // earlier lookup remains in them.
    current.ANY1 = nullptr;
    current.BLOB1 = {};
    return LibraryBlobFieldByName(name);
}

} // namespace lib
