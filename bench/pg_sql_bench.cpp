// The SQL list's work over 100,000 rows from a PostgreSQL server of the benchmark's own (the tests'
// throwaway cluster, through the PostgreSQL Unicode ODBC driver): the recordset opened on every row
// and paged down to the end and up again a page of 20 rows at a time, reading each page's values as
// the list shows them, against a plain ODBC loop that runs the same select and reads every column
// of every row as text. The two sides run by turns in one loop, each timed by the CPU time of the
// thread (the server's own work is in another process and counts for neither). Goal: ratio 3 or
// less.
#include <benchmark/benchmark.h>

#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <memory>
#include <string>

#include "library/sql/odbc_connection.h"
#include "library/sql/recordset.h"
#include "library/sql/tests/pg_server.h"
#include "library/sql/tests/sql_test_support.h"

namespace {

constexpr long Rows = 100000;
constexpr int Page = 20;
const char* const Select = "select ID, NAME, KOD, DT, SUMMA from T order by ID";

sqltest::PgServer* server()
{
    static sqltest::PgServer* s = [] {
        sqltest::configureOdbc();
        sqltest::PgServer* made = sqltest::PgServer::get();
        if (made)
            made->sql("create table T(ID integer primary key, NAME varchar(40), KOD integer, DT date,"
                      " SUMMA numeric(12,2));"
                      "insert into T select i, (array['Аппарат','насос','монитор','Дефибриллятор','шприц',"
                      "'томограф'])[1 + i % 6] || ' ' || (i * 7919 % 100000), i % 1000,"
                      " date '2010-01-01' + i % 5000, (i * 7919 % 1000000) / 100.0"
                      " from generate_series(1, 100000) i;");
        return made;
    }();
    return s;
}

std::shared_ptr<lib::sql::OdbcConnection> connection()
{
    static std::shared_ptr<lib::sql::OdbcConnection> c = [] {
        auto made = std::make_shared<lib::sql::OdbcConnection>();
        if (!made->connect(server()->connectionString(), 10))
            std::fprintf(stderr, "connect: %s\n", made->errors().front().c_str());
        return made;
    }();
    return c;
}

// The list's side: open, then every page down to the end and back up, its cells read.
long listSide()
{
    lib::sql::Recordset rs;
    if (!rs.open(connection(), Select) || rs.recordCount() != Rows)
        return -1;
    long size = 0;
    auto page = [&](long first) {
        rs.setAbsolutePosition(first);
        for (int i = 0; i < Page && !rs.eof(); ++i, rs.moveNext())
            for (int c = 0; c < rs.fieldCount(); ++c)
                size += long(rs.value(c).size());
    };
    for (long first = 1; first <= Rows; first += Page)
        page(first);
    for (long first = Rows - Page + 1; first >= 1; first -= Page)
        page(first);
    return size;
}

// The plain side: execute, fetch, every column read as text.
struct Raw {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    Raw()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const std::string cs = server()->connectionString();
        SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQLSMALLINT(cs.size()), nullptr, 0, nullptr,
                         SQL_DRIVER_NOPROMPT);
    }
    ~Raw()
    {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    long read()
    {
        char buffer[4096];
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLExecDirect(stmt, (SQLCHAR*)Select, SQL_NTS);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        long total = 0, rows = 0;
        while (SQLFetch(stmt) != SQL_NO_DATA) {
            ++rows;
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLLEN indicator = 0;
                SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                total += indicator;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows == Rows ? total : -1;
    }
};

bench::SideBySide& sides()
{
    static bench::SideBySide s;
    return s;
}

void BM_PgListOpenAndPageBesidePlainOdbc(benchmark::State& state)
{
    if (!server()) {
        state.SkipWithError(("no server: " + sqltest::PgServer::reason()).c_str());
        return;
    }
    Raw raw;
    for (auto _ : state) {
        double start = bench::threadCpuSeconds();
        const long listed = listSide();
        sides().list.push_back(bench::cpuSince(start));
        start = bench::threadCpuSeconds();
        const long read = raw.read();
        sides().baseline.push_back(bench::cpuSince(start));
        if (listed < 0 || read < 0) {
            state.SkipWithError("the rows were not all read");
            break;
        }
    }
}
BENCHMARK(BM_PgListOpenAndPageBesidePlainOdbc)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::printMedianRatio("100,000 server rows opened and paged down and up in the SQL list", sides(), 3.0);
    if (sides().list.empty())
        std::printf("no figure: %s\n", sqltest::PgServer::reason().c_str());
    connection().reset();
    return 0;
}
