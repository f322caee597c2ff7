// A PostgreSQL server of the test program's own: a throwaway cluster in a temporary folder, reached
// only through a Unix socket in a folder of its own (no TCP), made on first use and removed when
// the program ends. Where the tests run as root the server runs as the unprivileged user "postgres"
// (the Debian package makes it), since the server refuses to run as root.
//
// The tests connect as a user writes the connection string: the PostgreSQL Unicode ODBC driver,
// the socket folder as the server, a database and a user who logs in with a password (SCRAM).
#pragma once

#include <string>
#include <string_view>

#include "library/testing/run_requirement.h"

namespace sqltest {

class PgServer {
public:
    static constexpr const char* User = "yarven";
    static constexpr const char* Password = "Jv7-paSS-w0rd";
    static constexpr const char* Database = "yarven";
    static constexpr int Port = 5432;

    // The program's server, started on first use; nullptr when it cannot run here (reason() says
    // why: no server installed, no driver, the cluster did not start).
    static PgServer* get();
    static const std::string& reason();

    // Set and not empty where this run must have the server (.ci/run sets it): there a test that
    // needs the server fails where none can run; elsewhere it skips (library/testing/run_requirement.h).
    static constexpr const char* RequiredVariable = "YARVEN_PG_SERVER_REQUIRED";

    // "Driver={PostgreSQL Unicode};Servername=<socket folder>;Port=5432;Database=yarven;UID=yarven;
    // PWD=<password>;"
    std::string connectionString(std::string_view password = Password) const;
    const std::string& socketFolder() const { return socket_; }

    // Runs statements as the server's superuser through psql in the database; its output
    // (unaligned, tuples only, fields separated by "|"), or the test fails with psql's message.
    std::string sql(std::string_view statements, std::string_view database = Database) const;

    // pg_ctl stop (fast: open sessions are ended) and start again; true when done.
    bool stop();
    bool start();

    ~PgServer();

private:
    PgServer() = default;
    bool make(std::string& why);
    // Runs a program of the server's (by its name in the server's bin folder) as the server's user;
    // its exit code, its output in output.
    int run(const std::string& program, const std::string& arguments, std::string* output = nullptr) const;

    std::string bin_, folder_, data_, socket_, log_;
    std::string asUser_; // "runuser -u postgres -- " when the tests run as root
    bool running_ = false;
};

} // namespace sqltest

// Ends the test, saying why, where `server` is none: a failure where the run must have a server
// (PgServer::RequiredVariable), else a skip.
#define YARVEN_END_WITHOUT_PG_SERVER(server)                                                                 \
    YARVEN_END_WITHOUT(server, sqltest::PgServer::RequiredVariable, "a PostgreSQL server",                   \
                       "none could start: " << sqltest::PgServer::reason())

// Ends the test where the server cannot run (YARVEN_END_WITHOUT_PG_SERVER); else server names it.
#define YARVEN_NEED_PG_SERVER(server)                                                                        \
    sqltest::PgServer* server = sqltest::PgServer::get();                                                    \
    YARVEN_END_WITHOUT_PG_SERVER(server)
