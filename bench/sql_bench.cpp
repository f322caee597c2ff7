// SQL access over a SQLite database of 100,000 rows through the SQLite ODBC driver: opening a
// recordset on all rows against a raw ODBC loop that reads every column as text (goal: ratio 2 or
// less), then over the opened result a page move, a find, a sort by a text column and a filter,
// each against its time goal. Prints the ratio and the times at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "library/sql/odbc_connection.h"
#include "library/sql/recordset.h"

namespace {

constexpr int Rows = 100000;
constexpr int Page = 20;

const std::string& databasePath()
{
    static const std::string path = [] {
        const std::string p = bench::runFolder("sql_bench") + "/rows.db";
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        sqlite3_exec(db,
                     "create table T(ID integer primary key, NAME varchar(40), KOD integer, DT date,"
                     " SUMMA numeric(12,2))",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into T values (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        static const char* const words[] = {"Аппарат",       "насос", "монитор",
                                            "Дефибриллятор", "шприц", "томограф"};
        for (int i = 1; i <= Rows; ++i) {
            const unsigned h = unsigned(i) * 2654435761u;
            const std::string name = std::string(words[h % 6]) + " " + std::to_string(h % 100000);
            char date[16];
            std::snprintf(date, sizeof date, "20%02u-%02u-%02u", 10 + h % 15, 1 + h % 12, 1 + h % 28);
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, int(h % 1000));
            sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 5, double(h % 1000000) / 100);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

std::string connectionString()
{
    return "Driver=SQLite3;Database=" + databasePath() + ";";
}

std::shared_ptr<lib::sql::OdbcConnection> connection()
{
    static std::shared_ptr<lib::sql::OdbcConnection> c = [] {
        auto made = std::make_shared<lib::sql::OdbcConnection>();
        if (!made->connect(connectionString(), 10))
            std::fprintf(stderr, "connect: %s\n", made->errors().front().c_str());
        return made;
    }();
    return c;
}

// The plain loop: execute, fetch, every column read as text.
void BM_OpenRaw(benchmark::State& state)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const std::string cs = connectionString();
    SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQLSMALLINT(cs.size()), nullptr, 0, nullptr,
                     SQL_DRIVER_NOPROMPT);
    char buffer[4096];
    for (auto _ : state) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLExecDirect(stmt, (SQLCHAR*)"select * from T", SQL_NTS);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        long total = 0;
        while (SQLFetch(stmt) != SQL_NO_DATA)
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLLEN indicator = 0;
                SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                total += indicator;
            }
        benchmark::DoNotOptimize(total);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}
BENCHMARK(BM_OpenRaw)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenRecordset(benchmark::State& state)
{
    lib::sql::Recordset rs;
    for (auto _ : state) {
        if (!rs.open(connection(), "select * from T") || rs.recordCount() != Rows)
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_OpenRecordset)->Unit(benchmark::kMillisecond)->Iterations(10);

lib::sql::Recordset& opened()
{
    static lib::sql::Recordset rs = [] {
        lib::sql::Recordset r;
        r.open(connection(), "select * from T");
        return r;
    }();
    return rs;
}

// A page: position at a row, read the page's rows and columns.
void BM_PageMove(benchmark::State& state)
{
    lib::sql::Recordset& rs = opened();
    long at = 1;
    for (auto _ : state) {
        at = (at * 7919 + 1) % (Rows - Page) + 1;
        rs.setAbsolutePosition(at);
        long size = 0;
        for (int i = 0; i < Page && !rs.eof(); ++i, rs.moveNext())
            for (int c = 0; c < rs.fieldCount(); ++c)
                size += long(rs.value(c).size());
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_PageMove)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& state)
{
    lib::sql::Recordset& rs = opened();
    for (auto _ : state) {
        rs.moveFirst();
        rs.find("NAME = 'нет такого'", 0, true); // not there: every row is read
        benchmark::DoNotOptimize(rs.bookmark());
    }
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

void BM_SortText(benchmark::State& state)
{
    lib::sql::Recordset& rs = opened();
    bool descending = false;
    for (auto _ : state) {
        rs.setSort(descending ? "NAME desc" : "NAME asc");
        descending = !descending;
    }
    rs.setSort("");
}
BENCHMARK(BM_SortText)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Filter(benchmark::State& state)
{
    lib::sql::Recordset& rs = opened();
    for (auto _ : state) {
        rs.setFilter("NAME like '*насос*' and KOD < 500");
        benchmark::DoNotOptimize(rs.recordCount());
    }
    rs.setFilter("");
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(10);

void printTime(const bench::RatioReporter& reporter, const char* what, const char* name, double goalMs)
{
    const double ms = reporter.seconds(name) * 1000;
    if (ms > 0)
        std::printf("%-60s %s ms (goal under %s ms) %s\n", what, bench::fixed(ms, 2).c_str(),
                    bench::fixed(goalMs, 0).c_str(), ms < goalMs ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("100,000 rows opened as a recordset against a raw ODBC loop", "BM_OpenRecordset",
                            "BM_OpenRaw", 2.0);
        printTime(reporter, "a page of 20 rows at another position", "BM_PageMove", 5);
        printTime(reporter, "a find over 100,000 rows", "BM_Find", 50);
        printTime(reporter, "a sort of 100,000 rows by a text column", "BM_SortText", 300);
        printTime(reporter, "a filter over 100,000 rows", "BM_Filter", 300);
        std::filesystem::remove_all(std::filesystem::path(databasePath()).parent_path());
    });
}
