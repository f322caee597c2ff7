/*
 * Gives the SQL tests a private ODBC setup, throwaway SQLite databases and a way to run code on a
 * program thread. Constructing a SqliteFile sets up ODBC first, so a test that holds one can
 * connect through either of its two strings. Its statements and queries go to SQLite directly,
 * which keeps ODBC out of preparing and checking the data.
 */
#include "library/sql/tests/sql_test_support.h"

#include "runtime/threads/program_thread.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace sqltest {

void configureOdbc()
{
    // The static's initializer does the work, so later calls find it done. The directory is static
    // too, so it lasts until the process exits.
    static const std::string folder = [] {
        static QTemporaryDir dir(QDir::tempPath() + "/yarven-odbc-XXXXXX");
        const std::string path = dir.path().toStdString();
        std::ofstream drivers(path + "/odbcinst.ini");
        drivers << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << YARVEN_SQLITE_ODBC_DRIVER << "\n";
        // The PostgreSQL driver under the name its Debian package registers it by.
        if (pgOdbcDriverInstalled())
            drivers << "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver="
                    << YARVEN_PG_ODBC_DRIVER << "\n";
        drivers.close();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // ODBCINI names it.
        std::ofstream(path + "/odbc.ini") << "[" << DataSource << "]\nDriver=SQLite3\n";
        setenv("ODBCSYSINI", path.c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (path + "/odbc.ini").c_str(), 1);
        return path;
    }();
    (void)folder;
}

bool pgOdbcDriverInstalled()
{
    return std::string_view(YARVEN_PG_ODBC_DRIVER).ends_with(".so");
}

SqliteFile::SqliteFile()
{
    configureOdbc();
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/yarven-sql-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/test.db";
}

SqliteFile::~SqliteFile()
{
    QDir(QString::fromStdString(folder_)).removeRecursively();
}

void SqliteFile::exec(std::string_view sql) const
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

long long SqliteFile::number(std::string_view sql) const
{
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // Stays -1 when the statement cannot be prepared or gives no row; a NULL column reads as 0.
    long long value = -1;
    if (sqlite3_prepare_v2(db, std::string(sql).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

std::string SqliteFile::connectionString() const
{
    return "Driver=SQLite3;Database=" + path_ + ";";
}

std::string SqliteFile::description() const
{
    return std::string(DataSource) + "," + path_;
}

void runOnThread(std::function<void()> body)
{
    // Shared with the thread, so the flag stays valid if the wait times out and this function
    // returns first.
    auto done = std::make_shared<bool>(false);
    std::string failure;
    rt::setThreadErrorHandler([&](int, const std::string& text) { failure = text; });
    rt::start([body = std::move(body), done] {
        body();
        *done = true;
    });
    EXPECT_TRUE(rt::processUntil([&] { return *done; }, 60000));
    rt::processUntilIdle();
    // The handler refers to the local failure text, so it is removed before this function returns.
    rt::setThreadErrorHandler({});
    EXPECT_EQ(failure, "");
}

} // namespace sqltest
