#include "reports/sql_values.h"

#include <algorithm>

#include "library/sql/ado_recordset.h"
#include "reports/expression_list.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/record_lookups.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/values/text.h"

namespace reports {
namespace {

constexpr std::size_t TargetWidth = 19;
constexpr const char* RowEnd = "\r\n";

// Every row's columns as the temporary strings "1", "2", ..., then the program for the row.
void intoTemporaryStrings(lib::sql::AdoRecordset& rs, std::string_view program)
{
    ExprList list;
    list.Init(program);
    while (rs.Next() == 0) {
        for (int c = 0; c < rs.FIELDSCOUNT; ++c) {
            const std::string name = std::to_string(c + 1);
            const std::string_view value = rs.recordset().value(c);
            // A named string holds no blank value: reading it gives '' all the same.
            if (blank(value))
                lib::removeNamed(name);
            else
                lib::keepNamed(name, value);
        }
        list.Evaluate("", "");
    }
}

// Every row's columns into the listed fields of the memory table's buffer, which is then appended.
void intoMemoryTable(lib::sql::AdoRecordset& rs, int table, std::string_view columns, std::string_view prefix)
{
    FormulaState& state = formulaState();
    rt::BoundRecord& row = state.group(FormulaState::GroupM + table);
    FieldPairList fields;
    fields.Init(row, row, "", prefix, columns);
    while (rs.Next() == 0) {
        const int count = std::min<int>(rs.FIELDSCOUNT, int(fields.pairs().size()));
        for (int c = 0; c < count; ++c)
            row.setField(fields.pairs()[std::size_t(c)].source, rs.recordset().value(c));
        lib::memoryTable(table).append(state.memory[table]);
    }
}

// The rows as one text: the columns separated by the delimiter, each row ended by a line end.
std::string rowsAsText(lib::sql::AdoRecordset& rs, std::string_view delimiter)
{
    std::string text;
    while (rs.Next() == 0) {
        for (int c = 0; c < rs.FIELDSCOUNT; ++c) {
            if (c)
                text += delimiter;
            text += rs.recordset().value(c);
        }
        text += RowEnd;
    }
    return text;
}

} // namespace

std::string GetSQL(std::string_view kind, std::string_view command, std::string_view columns,
                   std::string_view connection, std::string_view target)
{
    if (RuntimeOnly(3))
        return "";
    const std::string to = rt::firstChars(target, TargetWidth);
    lib::sql::AdoRecordset rs;
    rs.SetParameters(kind, command, "", connection);
    if (rs.Open("") <= 0) {
        rs.Close();
        return "";
    }
    if (RuntimeOnly(0)) {
        rs.Close();
        return ERR();
    }
    const std::string rows = numberText(std::int64_t(rs.RECORDCOUNT));
    std::string result;
    if (upperTrimmed(columns) == "CALC") {
        intoTemporaryStrings(rs, to);
        result = rows;
    } else if (const int table = memoryTableNamed(CarCdr("1", to, ",")); table >= 0) {
        intoMemoryTable(rs, table, columns, upperTrimmed(CarCdr("2", to, ",")));
        result = rows;
    } else {
        // A delimiter given is taken as written, blanks around it included.
        result = rowsAsText(rs, ParamValue(columns).empty() ? std::string_view("\t") : columns);
        if (result.ends_with(RowEnd))
            result.resize(result.size() - 2);
    }
    rs.Close();
    return result;
}

} // namespace reports
