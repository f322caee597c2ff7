/*
 * Adds up one field of a table per value of a group field, for records whose match field is among
 * the given values and whose listed blank fields are empty. It builds SQL text from the table's
 * description, runs it in portions and hands each result row to the caller through the table's
 * record.
 */
#include "library/recordops/field_sums.h"

#include "runtime/data/data_errors.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_query.h"
#include "runtime/data/table_schema.h"

namespace lib {

namespace {

// The values are compared as literals in the statement; a statement holds at most this many.
constexpr std::size_t ValuesPerRead = 400;

// Doubles inner quotes, so a"b becomes "a""b" and stays one name.
std::string identifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Doubles apostrophes in the same way: O'N becomes 'O''N'.
std::string literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Whether the keys compare the field without letter case: the first key that starts with it says.
bool caselessField(const rt::TableDescription& d, int field)
{
    for (const auto& key : d.keys)
        if (!key.components.empty() && key.components.front().field == field)
            return key.caseInsensitive;
    return false;
}

} // namespace

// Field numbers outside the table give Unsupported before any read. An error in opening a later
// read comes after row has already received earlier groups.
int sumFields(rt::TableCopy& table, const FieldSums& sums, const std::function<void(const rt::Record&)>& row)
{
    const rt::TableDescription& d = table.description();
    const int fields = int(d.fields.size());
    auto known = [fields](int f) { return f >= 0 && f < fields; };
    if (!known(sums.sum) || !known(sums.group) || !known(sums.match))
        return rt::DataErr::Unsupported;
    const std::vector<std::string> columns = rt::schema::columnNames(d);
    auto column = [&columns](int f) { return identifier(columns[std::size_t(f)]); };
    std::string conditions;
    for (int f : sums.blank) {
        if (!known(f))
            return rt::DataErr::Unsupported;
        // A field counts as blank when it is NULL, or else an empty text or a zero, depending on
        // its type.
        conditions +=
            " AND (" + column(f) + " IS NULL OR " +
            (rt::isText(d.fields[std::size_t(f)].type) ? rt::schema::fieldExpr(d, f, false) + " = ''"
                                                       : column(f) + " = 0") +
            ")";
    }
    const std::string head = "SELECT " + column(sums.group) + ", SUM(" + column(sums.sum) + ") AS " +
                             column(sums.sum) + " FROM " + identifier(table.nameInFile()) + " WHERE " +
                             rt::schema::fieldExpr(d, sums.match, caselessField(d, sums.match)) + " IN (";
    // 900 values make reads of 400, 400 and 100; no values make none and give 0. A group whose
    // records match values in different reads reaches row once per read, each time with a partial
    // sum.
    for (std::size_t first = 0; first < sums.values.size(); first += ValuesPerRead) {
        std::string statement = head;
        for (std::size_t i = first; i < sums.values.size() && i < first + ValuesPerRead; ++i)
            statement += (i == first ? "" : ", ") + literal(sums.values[i]);
        rt::TableQuery query(table);
        if (const int rc = query.open(statement + ")" + conditions + " GROUP BY " + column(sums.group)))
            return rc;
        // row gets the table's own buffer, which the next result overwrites, so it must take what
        // it needs during the call.
        while (query.next() == 0)
            row(table.record());
    }
    return 0;
}

} // namespace lib
