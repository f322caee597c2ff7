#include "library/sql/marking_result.h"

#include "library/sql/odbc_connection.h"
#include "library/sql/row_filter.h"
#include "library/sql/sql_functions.h"
#include "runtime/values/text.h"

#include <charconv>

namespace lib::sql {
namespace {

bool readsAsNumber(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string keyLiteral(std::string_view value, int type)
{
    const std::string_view v = rt::clip(value);
    switch (type) {
    case columnType::Date:
    case columnType::DbDate:
        return "{d " + sqlLiteral(v.substr(0, 10)) + "}";
    case columnType::DbTimeStamp: {
        std::string stamp(v);
        if (stamp.size() == 10)
            stamp += " 00:00:00";
        return "{ts " + sqlLiteral(stamp) + "}";
    }
    case columnType::DbTime:
        return "{t " + sqlLiteral(v) + "}";
    default:
        break;
    }
    if (numericType(type) && readsAsNumber(v))
        return std::string(v);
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
    if (keys.empty())
        return {};
    std::vector<std::string> literals;
    for (const std::string& key : keys)
        literals.push_back(keyLiteral(key, keyType));
    const std::string result = " " + inList(literals, inverted);
    const std::string_view column = rt::clip(resultColumn);
    return column.empty() ? result : " " + std::string(column) + result;
}

} // namespace lib::sql
