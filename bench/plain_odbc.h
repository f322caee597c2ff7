// The plain side of the SQL benchmarks: a plain ODBC program's connection and its loop over a select,
// every call checked. A call that fails leaves the call's name and the driver manager's or driver's
// own texts in `error`, and the side answers a failure: it never goes on with a handle that is not
// there, nor fetches from a statement that did not run.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace bench {

// The diagnostic records of a handle's last call, "state: text" one after another.
inline std::string odbcDiagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string texts;
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1;
         handle != SQL_NULL_HANDLE && SQLGetDiagRec(type, handle, i, state, &native, message,
                                                    SQLSMALLINT(sizeof message), &length) == SQL_SUCCESS;
         ++i) {
        if (!texts.empty())
            texts += "; ";
        texts += reinterpret_cast<const char*>(state);
        texts += ": ";
        texts += reinterpret_cast<const char*>(message);
    }
    return texts.empty() ? "no diagnostics" : texts;
}

// The environment of a plain ODBC program (ODBC 3); `error` where it could not be made.
struct PlainOdbcEnvironment {
    SQLHENV env = SQL_NULL_HENV;
    std::string error;

    PlainOdbcEnvironment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            env = SQL_NULL_HENV;
            error = "SQLAllocHandle(ENV) failed";
        } else if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            error = "SQLSetEnvAttr: " + odbcDiagnostics(SQL_HANDLE_ENV, env);
        }
    }
    ~PlainOdbcEnvironment()
    {
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    PlainOdbcEnvironment(const PlainOdbcEnvironment&) = delete;
    PlainOdbcEnvironment& operator=(const PlainOdbcEnvironment&) = delete;
};

// A connection of a plain ODBC program in the environment; `error` where it could not be made or a
// later call on it failed.
class PlainOdbc {
public:
    PlainOdbc(const PlainOdbcEnvironment& environment, const std::string& connectionString)
    {
        if (!environment.error.empty()) {
            error = environment.error;
            return;
        }
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment.env, &dbc_))) {
            dbc_ = SQL_NULL_HDBC;
            error = "SQLAllocHandle(DBC): " + odbcDiagnostics(SQL_HANDLE_ENV, environment.env);
            return;
        }
        std::string cs = connectionString;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()),
                                            SQLSMALLINT(cs.size()), nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT)))
            error = "SQLDriverConnect: " + odbcDiagnostics(SQL_HANDLE_DBC, dbc_);
        else
            connected_ = true;
    }
    ~PlainOdbc()
    {
        if (connected_)
            SQLDisconnect(dbc_);
        if (dbc_ != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    PlainOdbc(const PlainOdbc&) = delete;
    PlainOdbc& operator=(const PlainOdbc&) = delete;

    // The select executed and every row fetched: row(columns) before each row, then each column read
    // as text and given to keep(column, text) (a null as an empty text). The rows read, or -1 where a
    // call failed (error says which and why).
    template <class Row, class Keep> long read(const char* select, Row&& row, Keep&& keep)
    {
        if (!connected_) {
            if (error.empty())
                error = "not connected";
            return -1;
        }
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
            error = "SQLAllocHandle(STMT): " + odbcDiagnostics(SQL_HANDLE_DBC, dbc_);
            return -1;
        }
        const long rows = fetchAll(stmt, select, row, keep);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }

    std::string error; // the first failure: the call and its diagnostics

private:
    template <class Row, class Keep> long fetchAll(SQLHSTMT stmt, const char* select, Row& row, Keep& keep)
    {
        const auto failed = [&](const char* call) {
            error = std::string(call) + ": " + odbcDiagnostics(SQL_HANDLE_STMT, stmt);
            return -1L;
        };
        if (!SQL_SUCCEEDED(
                SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(select)), SQL_NTS)))
            return failed("SQLExecDirect");
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)))
            return failed("SQLNumResultCols");
        char buffer[4096];
        long rows = 0;
        for (SQLRETURN fetched; (fetched = SQLFetch(stmt)) != SQL_NO_DATA; ++rows) {
            if (!SQL_SUCCEEDED(fetched))
                return failed("SQLFetch");
            row(int(columns));
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLLEN indicator = 0;
                if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator)))
                    return failed("SQLGetData");
                // A text longer than the buffer is kept as far as the buffer holds it, without its end.
                const auto length =
                    indicator > 0 ? std::min(std::size_t(indicator), sizeof buffer - 1) : std::size_t(0);
                keep(int(c) - 1, std::string_view(buffer, length));
            }
        }
        return rows;
    }

    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

} // namespace bench
