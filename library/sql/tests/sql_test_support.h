// What the SQL tests share: an ODBC configuration of their own (ODBCSYSINI and ODBCINI in a
// temporary folder, never the machine's), SQLite databases written by the test, and code run on a
// program thread until it ends (its server calls run on workers).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sqltest {

// The data source every test may name: "YarvenTest", the SQLite driver, its database named by the
// connection's DATABASE keyword.
constexpr const char* DataSource = "YarvenTest";

// Points the driver manager at the tests' configuration (once per process): the SQLite driver as
// "SQLite3" and, where it is installed, the PostgreSQL driver as "PostgreSQL Unicode".
void configureOdbc();
bool pgOdbcDriverInstalled();

// A SQLite database file in a fresh temporary folder, removed with the object.
class SqliteFile {
public:
    SqliteFile();
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs statements through SQLite itself (not ODBC); fails the test on an error.
    void exec(std::string_view sql) const;
    // The number of the query's first column of its first row.
    long long number(std::string_view sql) const;
    const std::string& path() const { return path_; }
    // "Driver=SQLite3;Database=<path>;"
    std::string connectionString() const;
    // "YarvenTest,<path>": the data source and the database.
    std::string description() const;

private:
    std::string folder_, path_;
};

// Runs body on a new program thread and the scheduler until it ends (at most 60 seconds).
void runOnThread(std::function<void()> body);

} // namespace sqltest
