/*
 * Keeps one pointer per thread to the recordset whose current row formulas read, and fetches
 * column values from it. A list sets the pointer through setListRow around its work, and FS_ then
 * reads through it with columnValue. Without a pointer FS_ gives an empty text.
 */
#include "library/sql/list_row.h"

#include "library/sql/recordset.h"
#include "library/sql/sql_functions.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace lib::sql {
namespace {

struct ListRow {
    // Borrowed: the recordset must stay alive for as long as it is named here.
    const Recordset* recordset = nullptr;
};

ListRow& listRow()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<ListRow>();
    thread_local ListRow own;
    return own;
}

} // namespace

const Recordset* setListRow(const Recordset* recordset)
{
    const Recordset* before = listRow().recordset;
    listRow().recordset = recordset;
    return before;
}

std::string columnValue(const Recordset& recordset, std::string_view column, bool quoted)
{
    const std::string_view name = rt::clip(column);
    int index = recordset.columnIndex(name);
    // A column name wins over a number. Five digits at most keep stoi in range; "3" gives index 2,
    // and "0" gives -1 and so an empty text.
    if (index < 0 && !name.empty() && name.size() < 6 &&
        name.find_first_not_of("0123456789") == std::string_view::npos)
        index = std::stoi(std::string(name)) - 1;
    if (index < 0 || index >= recordset.fieldCount())
        return {};
    const std::string_view value = recordset.value(index);
    if (!quoted || SqlQuoteFor(recordset.column(index).type).empty())
        return std::string(value);
    return sqlLiteral(value);
}

std::string FS_(std::string_view column, std::string_view bare)
{
    const Recordset* recordset = listRow().recordset;
    if (!recordset)
        return {};
    return columnValue(*recordset, column, rt::clip(bare).empty());
}

} // namespace lib::sql
