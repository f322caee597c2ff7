/*
 * Reports failed reads of a table to the user and routes counts through that report: counterText
 * asks countOrTell, which calls showReadError on an error and still hands the error back to its
 * caller.
 */
#include "library/browse/read_error.h"

#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

namespace lib {

void showReadError(rt::TableCopy& table)
{
    const std::string name(rt::clip(table.description().label));
    rt::endReadTransaction(table.session());
    rt::message(name + "\nОшибка извлечения записи!", "Сообщение", rt::MessageIcon::Information);
}

rt::DataResult<std::int64_t> countOrTell(rt::TableCopy& table, int key)
{
    rt::DataResult<std::int64_t> n = table.count(key);
    if (!n)
        showReadError(table);
    return n;
}

std::string counterText(std::string_view caption, rt::TableCopy& table, int key)
{
    const rt::DataResult<std::int64_t> n = countOrTell(table, key);
    // With caption "Rows: " a count of 12 gives "Rows: 12", and a failed count gives "Rows: "
    // alone.
    return std::string(caption) + (n ? std::to_string(*n) : std::string());
}

} // namespace lib
