// One ODBC connection (unixODBC) and what the library asks of it: connect with a login time-out,
// run a statement and read its result whole, transactions, the error diagnostics and the server's
// DBMS name. Its calls block: callers run them through runWaiting (worker_call.h).
//
// Column types are given as the numbers the library's callers test (the quote rule, the condition
// builder's date types): ODBC's SQL types are mapped onto them once, here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

// The column type numbers.
namespace columnType {
constexpr int SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, Boolean = 11,
              Decimal = 14, TinyInt = 16, UnsignedTinyInt = 17, BigInt = 20, Guid = 72, Binary = 128,
              Char = 129, WChar = 130, Numeric = 131, DbDate = 133, DbTime = 134, DbTimeStamp = 135,
              VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203, VarBinary = 204,
              LongVarBinary = 205;
}
// The type number of an ODBC SQL type (SQL_CHAR, SQL_TYPE_DATE, ...).
int columnTypeOf(int odbcSqlType);
// Whether values of the type compare as numbers.
bool numericType(int type);

struct Column {
    std::string name; // in capitals
    int type = columnType::VarChar;
    long definedSize = 0;
    int scale = 0;
};

// A result read whole: every value as text (dates as ISO texts), a null as '' with its flag. The
// values stand one after another in one text, row after row, so that reading a large result
// allocates little.
struct ResultData {
    std::vector<Column> columns;
    std::string text;              // the values, one after another
    std::vector<std::size_t> ends; // where each value ends in text
    std::vector<char> nulls;       // beside ends: 1 for a null

    std::size_t rowCount() const { return columns.empty() ? 0 : ends.size() / columns.size(); }
    std::string_view value(std::size_t row, std::size_t column) const
    {
        const std::size_t i = row * columns.size() + column;
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text.data() + from, ends[i] - from);
    }
    bool isNull(std::size_t row, std::size_t column) const
    {
        return nulls[row * columns.size() + column] != 0;
    }
    // Appends the next value (rows are filled column after column).
    void add(std::string_view value, bool null = false)
    {
        text += value;
        ends.push_back(text.size());
        nulls.push_back(null ? 1 : 0);
    }
    // Empties the result and keeps the room its buffers hold, for the next result read into it.
    void clear()
    {
        columns.clear();
        text.clear();
        ends.clear();
        nulls.clear();
    }
    // Gives back the room of a buffer far larger than what it holds (a small result read into the
    // buffers of a large one).
    void releaseSpareRoom()
    {
        const auto spare = [](const auto& buffer) { return buffer.capacity() > 4 * buffer.size() + 4096; };
        if (spare(text))
            text.shrink_to_fit();
        if (spare(ends))
            ends.shrink_to_fit();
        if (spare(nulls))
            nulls.shrink_to_fit();
    }
};

class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection(); // disconnects
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Texts that never appear in an error description (the password of the connection string):
    // they are written as "***".
    void hideInErrors(std::string_view secret);

    // The calls below block. Each starts by forgetting the errors of the call before; false when
    // the driver reported an error (errors() holds its descriptions; informational messages of a
    // call that succeeded are not errors).
    bool connect(const std::string& connectionString, int loginTimeoutSeconds);
    // Runs the statement; with out, its first result set is read whole into it (what out held
    // before is dropped, the room of its buffers kept). Each "?" of the statement takes the next of
    // parameters, bound as text: values reach the server as data.
    bool execute(const std::string& statement, ResultData* out,
                 const std::vector<std::string>& parameters = {});
    bool beginTransaction();
    bool endTransaction(bool commit);

    bool connected() const { return connected_; }
    const std::vector<std::string>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }
    // The server's DBMS name (SQL_DBMS_NAME), read at connect.
    const std::string& dbmsName() const { return dbmsName_; }
    // Whether a failed call found the connection to the server lost (the server stopped or the
    // network broke): nothing more can run on it, and a new connection is needed.
    bool lost() const { return lost_; }

private:
    void collectErrors(int handleType, void* handle);
    void disconnect();

    void* dbc_ = nullptr;
    bool connected_ = false;
    bool inTransaction_ = false;
    bool lost_ = false;
    std::string dbmsName_;
    std::vector<std::string> errors_;
    std::vector<std::string> secrets_;
};

// ODBC's quoting of a connection-string value: a value holding ";", "{" or "}" (or starting with a
// blank) is braced, with "}" doubled, so that it cannot add keywords to the string.
std::string connectionValue(std::string_view value);

} // namespace lib::sql
