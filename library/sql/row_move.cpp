/*
 * Swaps the order values of the current row and its neighbour in the table, then finds the moved
 * row again. moveRow resolves the fields to columns, copies both rows' values as text, has
 * rowMoveStatements build the updates from them and runs these in one transaction. It then
 * requeries and looks for the row by the values it should now hold. The fields, the column numbers
 * and both value lists share one order, so index i means the same field in each.
 */
#include "library/sql/row_move.h"

#include "library/sql/recordset.h"
#include "library/sql/worker_call.h"
#include "runtime/values/text.h"

#include <memory>

namespace lib::sql {
namespace {

// The columns of the fields, -1 for a field the recordset does not have.
std::vector<int> fieldColumns(const Recordset& recordset, const std::vector<MoveField>& fields)
{
    std::vector<int> columns;
    for (const MoveField& f : fields) {
        const std::string_view name = rt::clip(f.name);
        int column = recordset.columnIndex(name);
        // The lookup by name comes first, so a column really named "3" wins over the third column.
        // Otherwise "3" gives index 2, and "0" gives -1.
        if (column < 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos)
            column = std::stoi(std::string(name)) - 1;
        // An unusable field still gets its entry, which keeps the result parallel to the fields.
        columns.push_back(column >= 0 && column < recordset.fieldCount() ? column : -1);
    }
    return columns;
}

std::vector<std::string> rowValues(const Recordset& recordset, const std::vector<int>& columns)
{
    std::vector<std::string> values;
    for (int c : columns)
        values.emplace_back(recordset.value(c));
    return values;
}

} // namespace

std::vector<BoundStatement> rowMoveStatements(std::string_view table, const std::vector<MoveField>& fields,
                                              const std::vector<std::string>& current,
                                              const std::vector<std::string>& neighbour)
{
    const std::string head = "update " + std::string(rt::clip(table)) + " set ";
    auto statement = [&](auto setValue, auto whereValue) {
        BoundStatement s;
        std::string set, where;
        std::vector<std::string> setParameters, whereParameters;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string name(rt::clip(fields[i].name));
            if (fields[i].order) {
                set += (set.empty() ? "" : ",") + name + "=?";
                setParameters.push_back(setValue(i));
            }
            where += (where.empty() ? "" : " and ") + name + "=?";
            whereParameters.push_back(whereValue(i));
        }
        s.sql = head + set + " where " + where + ";";
        // The markers are bound by position, and those of the set part stand before those of the
        // where part.
        s.parameters = std::move(setParameters);
        s.parameters.insert(s.parameters.end(), whereParameters.begin(), whereParameters.end());
        return s;
    };
    auto negated = [&](std::size_t i) { return "-" + current[i]; };
    // With order values 5 and 6, the first update turns 5 into -5, the second turns 6 into 5 and
    // the third turns -5 into 6. The detour keeps the two rows from sharing a value in between,
    // which a unique index would reject.
    return {
        statement(negated, [&](std::size_t i) { return current[i]; }),
        statement([&](std::size_t i) { return current[i]; }, [&](std::size_t i) { return neighbour[i]; }),
        statement([&](std::size_t i) { return neighbour[i]; },
                  [&](std::size_t i) { return fields[i].order ? negated(i) : current[i]; }),
    };
}

RowMoveOutcome moveRow(Recordset& recordset, std::string_view table, const std::vector<MoveField>& fields,
                       int direction, std::vector<std::string>& errors)
{
    errors.clear();
    const long position = recordset.absolutePosition();
    const long target = position + (direction < 0 ? -1 : 1);
    // Rows count from 1, so moving up from row 1 gives target 0 and stops here.
    if (position < 1 || target < 1 || target > recordset.recordCount() || fields.empty())
        return RowMoveOutcome::NotMoved;
    const std::vector<int> columns = fieldColumns(recordset, fields);
    for (int c : columns)
        if (c < 0)
            return RowMoveOutcome::NotMoved;
    const std::vector<std::string> current = rowValues(recordset, columns);
    recordset.setAbsolutePosition(target);
    const std::vector<std::string> neighbour = rowValues(recordset, columns);
    // Stepping back before the updates leaves the recordset on the original row if they fail.
    recordset.setAbsolutePosition(position);

    auto connection = recordset.connection();
    if (!connection)
        return RowMoveOutcome::Failed;
    auto statements =
        std::make_shared<std::vector<BoundStatement>>(rowMoveStatements(table, fields, current, neighbour));
    auto failures = std::make_shared<std::vector<std::string>>();
    runWaiting([connection, statements, failures] {
        bool good = connection->beginTransaction();
        for (const BoundStatement& s : *statements)
            if (good)
                good = connection->execute(s.sql, nullptr, s.parameters);
        *failures = connection->errors();
        // The errors are copied before this call and read again after it, so a message from ending
        // the transaction is reported too.
        connection->endTransaction(good && failures->empty());
        for (const std::string& e : connection->errors())
            failures->push_back(e);
    });
    if (!failures->empty()) {
        errors = *failures;
        return RowMoveOutcome::Failed;
    }
    if (!recordset.requery()) {
        errors = connection->errors();
        return RowMoveOutcome::Failed;
    }
    // The moved row now holds the neighbour's order values and its own identifying ones.
    for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) {
        bool same = true;
        // Order fields are compared with the neighbour's old values, the others with the row's
        // own.
        for (std::size_t i = 0; i < fields.size() && same; ++i)
            same = recordset.value(columns[i]) == (fields[i].order ? neighbour[i] : current[i]);
        if (same)
            break;
    }
    return RowMoveOutcome::Moved;
}

} // namespace lib::sql
