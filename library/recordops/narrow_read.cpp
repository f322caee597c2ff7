/*
 * Builds SELECT statements from field numbers and runs them on the open table, passing each row on
 * through the table's record buffer. Column names come from the table's description and are quoted
 * as identifiers, while the match values are quoted as literals. A long list of values is split
 * over several statements that share one head and run one after another, and a statement that
 * fails to open ends the read with its error.
 */
#include "library/recordops/narrow_read.h"

#include "runtime/data/data_errors.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_query.h"
#include "runtime/data/table_schema.h"

namespace lib {

namespace {

// The values are compared as literals in the statement; a statement holds at most this many.
constexpr std::size_t ValuesPerRead = 400;

std::string identifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A quote inside the text is doubled so that it stays data: O'2 becomes 'O''2'.
std::string literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Texts are stored without their trailing blanks.
std::string stored(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

int readFields(rt::TableCopy& table, const std::vector<int>& fields, int match,
               const std::vector<std::string>& values, const std::function<void(const rt::Record&)>& row)
{
    const std::vector<std::string> columns = rt::schema::columnNames(table.description());
    // An empty result marks a field number outside the table. Fields are checked before the first
    // statement, so a refusal comes before row has been called.
    auto column = [&columns](int field) {
        return field >= 0 && std::size_t(field) < columns.size() ? identifier(columns[std::size_t(field)])
                                                                 : std::string();
    };
    std::string select;
    for (int f : fields) {
        if (column(f).empty())
            return rt::DataErr::Unsupported;
        select += (select.empty() ? "" : ", ") + column(f);
    }
    if (select.empty() || column(match).empty())
        return rt::DataErr::Unsupported;
    const std::string head =
        "SELECT " + select + " FROM " + identifier(table.nameInFile()) + " WHERE " + column(match) + " IN (";
    // With 410 values the first statement takes 400 and the second 10. An empty list runs no
    // statement and returns 0.
    for (std::size_t first = 0; first < values.size(); first += ValuesPerRead) {
        std::string statement = head;
        for (std::size_t i = first; i < values.size() && i < first + ValuesPerRead; ++i)
            statement += (i == first ? "" : ", ") + literal(stored(values[i]));
        rt::TableQuery query(table);
        if (const int rc = query.open(statement + ")"))
            return rc;
        while (query.next() == 0)
            row(table.record());
    }
    return 0;
}

} // namespace lib
