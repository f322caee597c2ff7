/*
 * Writes marked keys as SQL literals and joins them into an "in" or "not in" condition.
 * markingResult passes each key through keyLiteral, which picks the form by column type, then lets
 * inList join them and puts the column in front. No state is kept between calls.
 */
#include "library/sql/marking_result.h"

#include "library/sql/odbc_connection.h"
#include "library/sql/row_filter.h"
#include "library/sql/sql_functions.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace lib::sql {
std::string keyLiteral(std::string_view value, int type)
{
    const std::string_view v = rt::clip(value);
    switch (type) {
    case columnType::Date:
    case columnType::DbDate:
        return "{d " + sqlLiteral(v.substr(0, 10)) + "}";
    case columnType::DbTimeStamp: {
        std::string stamp(v);
        // ODBC's timestamp literal needs a time, so a bare date of 10 characters gets midnight.
        if (stamp.size() == 10)
            stamp += " 00:00:00";
        return "{ts " + sqlLiteral(stamp) + "}";
    }
    case columnType::DbTime:
        return "{t " + sqlLiteral(v) + "}";
    default:
        break;
    }
    // Written as it is only when it is a plain number: "--1" or "nan" would change the statement.
    if (numericType(type) && rt::textToDouble(v))
        return std::string(v);
    // Takes value, not v, so a text key keeps its trailing blanks.
    return sqlLiteral(value);
}

std::string inList(const std::vector<std::string>& literals, bool negated)
{
    std::string list = negated ? "not in (" : "in (";
    for (std::size_t i = 0; i < literals.size(); ++i)
        list += (i ? "," : "") + literals[i];
    return list + ")";
}

std::string markingResult(std::string_view resultColumn, const std::vector<std::string>& keys, int keyType,
                          bool inverted)
{
    // "in ()" is not valid SQL, so no keys give no condition.
    if (keys.empty())
        return {};
    std::vector<std::string> literals;
    for (const std::string& key : keys)
        literals.push_back(keyLiteral(key, keyType));
    const std::string result = " " + inList(literals, inverted);
    const std::string_view column = rt::clip(resultColumn);
    // Column KOD with the number keys 5 and 7 gives " KOD in (5,7)".
    return column.empty() ? result : " " + std::string(column) + result;
}

} // namespace lib::sql
