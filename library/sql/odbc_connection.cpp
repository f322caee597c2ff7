/*
 * Runs SQL over ODBC through a driver manager loaded at run time, and reads whole results into
 * memory as text. A connection is opened by connect, used by execute and the transaction calls,
 * and given back by disconnect, which the destructor also runs. These calls report failure by
 * returning false, with the texts in errors_, which each of them clears at its start.
 * collectErrors fills that list, masks the secrets and notes a lost server, which the pool answers
 * with a new connection. The library and the ODBC environment are shared by the whole process.
 */
#include "library/sql/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include "runtime/program/shared_library.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lib::sql {
namespace {

// The ODBC driver manager, loaded with the first connection: most starts of the program never
// connect. Without it every call fails, and the connection's errors say why.
class DriverManager {
public:
    // Empty once the library is loaded; collectErrors shows it when ODBC itself gives no message.
    std::string failure() const { return library_.loaded() ? std::string() : library_.error(); }

private:
    // A call into a driver manager that could not be loaded: it fails.
    template <typename Function> struct Refusal;
    template <typename... Arguments> struct Refusal<SQLRETURN (*)(Arguments...)> {
        static SQLRETURN SQL_API call(Arguments...) { return SQL_ERROR; }
    };
    template <typename Function> Function take(const char* name)
    {
        // A function absent from a loaded library is refused in the same way as one from a library
        // that did not load.
        const Function found = library_.function<Function>(name);
        return found != nullptr ? found : &Refusal<Function>::call;
    }

    // Must stay declared above the function members: members are initialised in order of
    // declaration, and take reads this one.
    rt::SharedLibrary library_{YARVEN_ODBC_LIBRARY};

public:
// Each function of the driver manager under its own name, taken from the library.
#define DRIVER_MANAGER_FUNCTION(name) decltype(&::name) name = take<decltype(&::name)>(#name)
    DRIVER_MANAGER_FUNCTION(SQLAllocHandle);
    DRIVER_MANAGER_FUNCTION(SQLSetEnvAttr);
    DRIVER_MANAGER_FUNCTION(SQLFreeStmt);
    DRIVER_MANAGER_FUNCTION(SQLFreeHandle);
    DRIVER_MANAGER_FUNCTION(SQLGetData);
    DRIVER_MANAGER_FUNCTION(SQLEndTran);
    DRIVER_MANAGER_FUNCTION(SQLDisconnect);
    DRIVER_MANAGER_FUNCTION(SQLGetDiagRec);
    DRIVER_MANAGER_FUNCTION(SQLSetConnectAttr);
    DRIVER_MANAGER_FUNCTION(SQLGetConnectAttr);
    DRIVER_MANAGER_FUNCTION(SQLDriverConnect);
    DRIVER_MANAGER_FUNCTION(SQLGetInfo);
    DRIVER_MANAGER_FUNCTION(SQLBindParameter);
    DRIVER_MANAGER_FUNCTION(SQLExecDirect);
    DRIVER_MANAGER_FUNCTION(SQLNumResultCols);
    DRIVER_MANAGER_FUNCTION(SQLDescribeCol);
    DRIVER_MANAGER_FUNCTION(SQLFetch);
#undef DRIVER_MANAGER_FUNCTION
};

// Loaded once for the process; the ODBC calls of worker threads use the same functions.
DriverManager& odbc()
{
    static DriverManager manager;
    return manager;
}

// A success with warnings counts as success. SQL_NO_DATA does not, so callers that expect it test
// for it first.
bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The process's one ODBC environment, made on first use (the driver manager makes it thread-safe).
SQLHENV environment()
{
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
        // ODBC requires the version to be set before a connection handle is allocated from the
        // environment.
        odbc().SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

// Owns one statement handle, so that each return path of execute closes the cursor and frees the
// handle.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    ~Statement()
    {
        if (handle != SQL_NULL_HSTMT) {
            odbc().SQLFreeStmt(handle, SQL_CLOSE);
            odbc().SQLFreeHandle(SQL_HANDLE_STMT, handle);
        }
    }
};

// Changes ASCII letters alone, so the bytes of multi-byte characters in column names stay as they
// are.
std::string upperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Appends one column of the current row as text to value.
SQLRETURN readText(SQLHSTMT stmt, SQLUSMALLINT column, std::string& value, bool& isNull,
                   std::vector<char>& buffer)
{
    // The text is appended and value is never cleared, because execute gathers all columns of all
    // rows in one string.
    isNull = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            odbc().SQLGetData(stmt, column, SQL_C_CHAR, buffer.data(), SQLLEN(buffer.size()), &indicator);
        // An earlier piece already took the last of the value.
        if (rc == SQL_NO_DATA)
            return SQL_SUCCESS;
        if (!ok(rc))
            return rc;
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return SQL_SUCCESS;
        }
        // The indicator is the length still to come, and the closing zero takes one byte of the
        // buffer. With 4096 bytes, a value of 5000 arrives as 4095 and then 905; one of exactly
        // 4096 needs a second call too.
        const bool more = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(buffer.size());
        if (!more) {
            value.append(buffer.data(), std::size_t(indicator));
            return SQL_SUCCESS;
        }
        // A cut piece is measured by its closing zero, since the indicator may be SQL_NO_TOTAL and
        // give no length.
        value.append(buffer.data(), std::strlen(buffer.data()));
        // A cut value comes with SQL_SUCCESS_WITH_INFO, so plain success means that this piece was
        // the last.
        if (rc == SQL_SUCCESS)
            return SQL_SUCCESS;
    }
}

} // namespace

// Accepts both the ODBC 2 and the ODBC 3 codes for dates and times, as drivers may report either.
int columnTypeOf(int odbcSqlType)
{
    switch (odbcSqlType) {
    case SQL_CHAR:
        return columnType::Char;
    case SQL_WCHAR:
        return columnType::WChar;
    case SQL_VARCHAR:
        return columnType::VarChar;
    case SQL_WVARCHAR:
        return columnType::VarWChar;
    case SQL_LONGVARCHAR:
        return columnType::LongVarChar;
    case SQL_WLONGVARCHAR:
        return columnType::LongVarWChar;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return columnType::DbDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return columnType::DbTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return columnType::DbTimeStamp;
    case SQL_GUID:
        return columnType::Guid;
    case SQL_SMALLINT:
        return columnType::SmallInt;
    case SQL_INTEGER:
        return columnType::Integer;
    case SQL_TINYINT:
        return columnType::TinyInt;
    case SQL_BIGINT:
        return columnType::BigInt;
    case SQL_REAL:
        return columnType::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return columnType::Double;
    case SQL_DECIMAL:
        return columnType::Decimal;
    case SQL_NUMERIC:
        return columnType::Numeric;
    case SQL_BIT:
        return columnType::Boolean;
    case SQL_BINARY:
        return columnType::Binary;
    case SQL_VARBINARY:
        return columnType::VarBinary;
    case SQL_LONGVARBINARY:
        return columnType::LongVarBinary;
    default:
        // An unknown type is treated as text, so keyLiteral puts its values between apostrophes.
        return columnType::VarChar;
    }
}

// Decides whether keyLiteral may write a key bare and whether execute looks for a decimal comma in
// a column.
bool numericType(int type)
{
    switch (type) {
    case columnType::SmallInt:
    case columnType::Integer:
    case columnType::Single:
    case columnType::Double:
    case columnType::Currency:
    case columnType::Boolean:
    case columnType::Decimal:
    case columnType::TinyInt:
    case columnType::UnsignedTinyInt:
    case columnType::BigInt:
    case columnType::Numeric:
        return true;
    default:
        return false;
    }
}

std::string connectionValue(std::string_view value)
{
    // A semicolon would end the value early, and blanks at its ends could be dropped, so such
    // values go in braces. Only the closing brace is doubled: "a}b;" gives "{a}}b;}".
    // passwordInside reads this form back.
    const bool needsBraces = value.find_first_of(";{}") != std::string_view::npos ||
                             (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needsBraces)
        return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}')
            out += '}';
    }
    out += '}';
    return out;
}

OdbcConnection::OdbcConnection() = default;

OdbcConnection::~OdbcConnection()
{
    disconnect();
}

// Call it before connect: secrets are masked while messages are collected, and texts already in
// errors_ are not changed.
void OdbcConnection::hideInErrors(std::string_view secret)
{
    // An empty secret would be found at every position, and the masking loop in collectErrors
    // would not end.
    if (!secret.empty())
        secrets_.emplace_back(secret);
}

// May be called repeatedly, and leaves the object ready for another connect. It does not touch
// errors_, so connect can collect the messages of a failed login first and clean up afterwards.
void OdbcConnection::disconnect()
{
    if (!dbc_)
        return;
    const SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    // After a failed login there is a handle but no connection, and freeing the handle is enough.
    // Otherwise an open transaction is ended first, because ODBC refuses to disconnect while one
    // is active.
    if (connected_) {
        if (inTransaction_)
            odbc().SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        odbc().SQLDisconnect(dbc);
    }
    odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    dbc_ = nullptr;
    connected_ = false;
    inTransaction_ = false;
    lost_ = false;
}

// Call it right after the failing call and before the handle is freed: the messages belong to the
// handle, and the next call on it discards them.
void OdbcConnection::collectErrors(int handleType, void* handle)
{
    SQLCHAR state[8] = {};
    SQLCHAR text[2048] = {};
    // Diagnostic records are numbered from 1; the loop ends at the first number without one.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = odbc().SQLGetDiagRec(SQLSMALLINT(handleType), handle, i, state, &native, text,
                                                  SQLSMALLINT(sizeof text), &length);
        if (!ok(rc))
            break;
        // Class 08: the connection itself failed.
        if (connected_ && state[0] == '0' && state[1] == '8')
            lost_ = true;
        // The search goes on behind the inserted "***"; otherwise a secret such as "*" would be
        // found in its own mask forever.
        std::string message(reinterpret_cast<const char*>(text));
        for (const std::string& secret : secrets_)
            for (std::size_t at = message.find(secret); at != std::string::npos;
                 at = message.find(secret, at + 3))
                message.replace(at, secret.size(), "***");
        errors_.push_back(std::move(message));
    }
    // A failure must leave at least one text, even when the handle has no record or the driver
    // manager is not loaded.
    if (errors_.empty())
        errors_.emplace_back(odbc().failure().empty() ? std::string("ODBC error") : odbc().failure());
    // Some drivers report a lost server under a general state: the driver is asked as well.
    if (connected_ && !lost_ && dbc_) {
        // A driver that does not know this attribute fails the call, and lost_ stays false.
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (ok(odbc().SQLGetConnectAttr(static_cast<SQLHDBC>(dbc_), SQL_ATTR_CONNECTION_DEAD, &dead, 0,
                                        nullptr)))
            lost_ = dead == SQL_CD_TRUE;
    }
}

// Closes the previous connection before opening the new one, so after a failure the object is
// unconnected.
bool OdbcConnection::connect(const std::string& connectionString, int loginTimeoutSeconds)
{
    errors_.clear();
    disconnect();
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(odbc().SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc))) {
        // No connection handle exists yet, so the messages are on the environment.
        collectErrors(SQL_HANDLE_ENV, environment());
        return false;
    }
    // Stored before the login, so that disconnect can free the handle if the login fails.
    dbc_ = dbc;
    // The time-out governs the login and so has to be set before it.
    odbc().SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(SQLLEN(loginTimeoutSeconds)), 0);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT keeps the driver from showing a dialog; a string lacking needed details
    // fails instead.
    const SQLRETURN rc = odbc().SQLDriverConnect(
        dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
        SQLSMALLINT(connectionString.size()), out, SQLSMALLINT(sizeof out), &outLength, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        collectErrors(SQL_HANDLE_DBC, dbc);
        disconnect();
        return false;
    }
    // Set only after a successful login, so collectErrors does not take a refused login for a lost
    // connection.
    connected_ = true;
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    if (ok(odbc().SQLGetInfo(dbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &nameLength)))
        dbmsName_ = reinterpret_cast<const char*>(name);
    return true;
}

// Binds the parameters in order to the "?" marks, runs the statement and, when out is given, reads
// the whole result. If a fetch fails, out still holds what was read before it, so callers must go
// by the returned value.
bool OdbcConnection::execute(const std::string& statement, ResultData* out,
                             const std::vector<std::string>& parameters)
{
    errors_.clear();
    if (out)
        out->clear();
    if (!connected_) {
        errors_.emplace_back("Connection is closed");
        return false;
    }
    Statement stmt;
    const SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    if (!ok(odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt.handle))) {
        collectErrors(SQL_HANDLE_DBC, dbc);
        return false;
    }
    // Sized once and not grown: ODBC keeps the addresses of the lengths and texts and reads them
    // at execution, so neither may move before then.
    std::vector<SQLLEN> lengths(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        lengths[i] = SQLLEN(parameters[i].size());
        // Parameters count from 1 and travel as text for the server to convert. The declared size
        // is at least 1 because ODBC drivers may reject 0; the length of 0 still marks an empty
        // text.
        const SQLRETURN bound =
            odbc().SQLBindParameter(stmt.handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                    SQL_VARCHAR, std::max<SQLULEN>(parameters[i].size(), 1), 0,
                                    const_cast<char*>(parameters[i].data()), lengths[i], &lengths[i]);
        if (!ok(bound)) {
            collectErrors(SQL_HANDLE_STMT, stmt.handle);
            return false;
        }
    }
    SQLRETURN rc =
        odbc().SQLExecDirect(stmt.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())),
                             SQLINTEGER(statement.size()));
    // ODBC 3 answers this way when an update or delete touched no row, which is no error.
    if (rc == SQL_NO_DATA)
        return true;
    if (!ok(rc)) {
        collectErrors(SQL_HANDLE_STMT, stmt.handle);
        return false;
    }
    if (!out)
        return true;
    SQLSMALLINT columns = 0;
    odbc().SQLNumResultCols(stmt.handle, &columns);
    // A statement without a result set, such as an update, succeeds with out left empty.
    if (columns <= 0)
        return true;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(columns); ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        odbc().SQLDescribeCol(stmt.handle, i, name, SQLSMALLINT(sizeof name), &nameLength, &sqlType, &size,
                              &digits, &nullable);
        Column c;
        c.name = upperAscii(reinterpret_cast<const char*>(name));
        c.type = columnTypeOf(sqlType);
        // Capped at 2147483647 to fit a 32-bit long: a reported size of 4294967295 becomes
        // 2147483647.
        c.definedSize = long(std::min<SQLULEN>(size, SQLULEN(0x7fffffff)));
        c.scale = digits;
        out->columns.push_back(std::move(c));
    }
    // Worked out once per column, not per value: true for numeric columns outside the whole-number
    // types listed here.
    std::vector<char> fractional;
    for (const Column& c : out->columns)
        fractional.push_back(numericType(c.type) && c.type != columnType::SmallInt &&
                             c.type != columnType::Integer && c.type != columnType::TinyInt &&
                             c.type != columnType::BigInt && c.type != columnType::Boolean);
    std::vector<char> buffer(4096);
    bool isNull = false;
    while ((rc = odbc().SQLFetch(stmt.handle)) != SQL_NO_DATA) {
        if (!ok(rc)) {
            collectErrors(SQL_HANDLE_STMT, stmt.handle);
            return false;
        }
        // Columns are read from left to right, since many drivers do not let SQLGetData go back to
        // an earlier one.
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(columns); ++i) {
            // Start of this value in the shared text, so that the comma replacement below leaves
            // earlier values alone.
            const std::size_t from = out->text.size();
            if (!ok(readText(stmt.handle, i, out->text, isNull, buffer))) {
                collectErrors(SQL_HANDLE_STMT, stmt.handle);
                return false;
            }
            // Some drivers write a number's decimal point as the process locale has it (a comma
            // under ru_RU): inside the program a number always has the point.
            if (fractional[i - 1])
                std::replace(out->text.begin() + std::ptrdiff_t(from), out->text.end(), ',', '.');
            // Each value is known by where it ends: "ab" and then "5" give the ends 2 and 3. A
            // null adds no text and repeats the previous end; its mark in nulls tells it from an
            // empty text.
            out->ends.push_back(out->text.size());
            out->nulls.push_back(isNull ? 1 : 0);
        }
    }
    out->releaseSpareRoom();
    return true;
}

// ODBC has no begin call: with autocommit off, the next statement starts the transaction.
// inTransaction_ makes disconnect roll it back if endTransaction is not reached.
bool OdbcConnection::beginTransaction()
{
    errors_.clear();
    if (!connected_) {
        errors_.emplace_back("Connection is closed");
        return false;
    }
    const SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    if (!ok(odbc().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        collectErrors(SQL_HANDLE_DBC, dbc);
        return false;
    }
    inTransaction_ = true;
    return true;
}

// With no transaction open it does nothing and returns true.
bool OdbcConnection::endTransaction(bool commit)
{
    errors_.clear();
    if (!connected_ || !inTransaction_)
        return true;
    const SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    // Must come before autocommit is switched on again, since that switch would commit an open
    // transaction. The errors are also collected in between, because the later call on the same
    // handle would discard them.
    bool done = ok(odbc().SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK));
    if (!done)
        collectErrors(SQL_HANDLE_DBC, dbc);
    odbc().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    // Cleared even when the commit or rollback failed; the caller learns of that from the result
    // and errors_.
    inTransaction_ = false;
    return done;
}

} // namespace lib::sql
