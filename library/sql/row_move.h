// The row move of the SQL list: the current row of a recordset changes places with its neighbour
// by swapping the values of its order fields in the table, through three update statements in one
// transaction on the recordset's connection. Every value is a bound parameter: what the rows hold
// never becomes part of the statement's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

class Recordset;

struct MoveField {
    std::string name;   // the column's name, or its number from 1
    bool order = false; // an order field whose values are swapped; else one that identifies the row
};

struct BoundStatement {
    std::string sql;
    std::vector<std::string> parameters;
};

// The three statements that swap the order fields of the row holding current with the row holding
// neighbour (one value per field, in the fields' order): the current row's order values are first
// negated, the neighbour takes them, then the current row takes the neighbour's.
std::vector<BoundStatement> rowMoveStatements(std::string_view table, const std::vector<MoveField>& fields,
                                              const std::vector<std::string>& current,
                                              const std::vector<std::string>& neighbour);

enum class RowMoveOutcome { Moved, NotMoved, Failed };

// Moves the current row one place up (direction < 0) or down: nothing at either end or when a
// field is not a column of the recordset. Moved: committed, the recordset requeried and standing
// on the moved row. Failed: rolled back, the recordset left as it was, the driver's texts in
// errors.
RowMoveOutcome moveRow(Recordset& recordset, std::string_view table, const std::vector<MoveField>& fields,
                       int direction, std::vector<std::string>& errors);

} // namespace lib::sql
