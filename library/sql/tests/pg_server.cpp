/*
 * Builds a throwaway PostgreSQL cluster and drives it with the server's own command line programs.
 * The first call of get() runs make(), which finds the programs, prepares the folders, runs
 * initdb, writes the configuration, starts the server and creates the tests' user and database.
 * The outcome, a server or a reason, stays in one static holder for the rest of the program. The
 * commands go through run(), which relies on the folder, program path and user prefix that make()
 * sets first.
 */
#include "library/sql/tests/pg_server.h"

#include "library/sql/tests/sql_test_support.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace sqltest {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bin folder of the newest PostgreSQL installed the Debian way, else '' .
std::string serverBinFolder()
{
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code given, a missing folder yields an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "pg_ctl"))
            found.push_back(entry.path() / "bin");
    if (found.empty())
        return {};
    // Compares version folders as numbers: as text "16" would sort before "9". For .../16/bin the
    // parent's name gives 16.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
    });
    return found.back().string();
}

struct Holder {
    std::unique_ptr<PgServer> server;
    std::string reason;
    bool tried = false;
};

// A function's static is destroyed at normal program exit, which runs the server's destructor.
Holder& holder()
{
    static Holder h;
    return h;
}

} // namespace

PgServer* PgServer::get()
{
    Holder& h = holder();
    if (!h.tried) {
        // Set before the attempt, so a failure is not retried and later calls return nullptr at
        // once with the same reason.
        h.tried = true;
        // The constructor is private, so make_unique could not call it. If make() fails, this
        // pointer destroys the half-made server and its folder.
        std::unique_ptr<PgServer> server(new PgServer);
        if (server->make(h.reason))
            h.server = std::move(server);
    }
    return h.server.get();
}

const std::string& PgServer::reason()
{
    return holder().reason;
}

// The output goes through one file that each call overwrites, so calls must not overlap. The
// result is -1 when the command did not exit normally.
int PgServer::run(const std::string& program, const std::string& arguments, std::string* output) const
{
    const std::string out = folder_ + "/out.txt";
    const std::string command =
        "cd /tmp && " + asUser_ + bin_ + "/" + program + " " + arguments + " >" + out + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    if (output)
        *output = readFile(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PgServer::make(std::string& why)
{
    bin_ = serverBinFolder();
    if (bin_.empty()) {
        why = "PostgreSQL is not installed (Debian's package postgresql; scripts/setup.sh packages)";
        return false;
    }
    if (!pgOdbcDriverInstalled()) {
        why = "the PostgreSQL ODBC driver is not installed (Debian's package odbc-postgresql)";
        return false;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/yarven-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    data_ = folder_ + "/data";
    socket_ = folder_ + "/socket";
    log_ = folder_ + "/server.log";
    fs::create_directory(socket_);
    if (geteuid() == 0) {
        // The server refuses to run as root: the folder is handed to the package's own user.
        const passwd* user = getpwnam("postgres");
        if (!user) {
            why = "the tests run as root and there is no user \"postgres\" to run the server as";
            return false;
        }
        // The data folder is not in the list because initdb, running as that user, creates it
        // inside the folder handed over.
        for (const std::string& path : {folder_, socket_})
            if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
                why = "cannot hand " + path + " to the user postgres";
                return false;
            }
        asUser_ = "runuser -u postgres -- ";
    }
    // Should this process die without its destructors, the server and its folder go with it.
    const std::string watchdog =
        "(while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done; " + asUser_ + bin_ +
        "/pg_ctl stop -D " + data_ + " -m immediate; rm -rf " + folder_ + ") </dev/null >/dev/null 2>&1 &";
    // The trailing & and the redirections let this return at once. kill -0 only asks whether the
    // process exists, and the folder is removed even if the stop fails.
    std::system(watchdog.c_str());

    std::string output;
    // A Russian server, as the users' servers are; C.UTF-8 where the Russian locale is missing.
    bool made = false;
    for (const char* locale : {"ru_RU.UTF-8", "C.UTF-8"}) {
        made = run("initdb",
                   "-D " + data_ + " -N -U postgres -E UTF8 --locale=" + locale + " --auth-local=trust",
                   &output) == 0;
        if (made)
            break;
        // initdb refuses a folder that is not empty, so the remains of a failed try go before the
        // next locale.
        fs::remove_all(data_);
    }
    if (!made) {
        why = "initdb failed: " + output;
        return false;
    }
    {
        // Appended, since the last setting of a name wins in this file. The block's end closes
        // both files before the server reads them.
        std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
        conf << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << socket_ << "'\n"
             << "port = " << Port << "\n"
             << "max_connections = 30\nshared_buffers = 32MB\n"
             << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        // The superuser comes in on the socket without a password; the tests' user only with theirs.
        std::ofstream hba(data_ + "/pg_hba.conf", std::ios::trunc);
        // The first matching line decides, so the superuser's line must stand before the one for
        // all.
        hba << "local all postgres trust\nlocal all all scram-sha-256\n";
    }
    if (!start()) {
        why = "the server did not start: " + readFile(log_);
        return false;
    }
    // Run in the database postgres, because the tests' database does not exist yet.
    sql(std::string("create role ") + User + " login password '" + Password + "';" + "create database " +
            Database + " owner " + User + ";",
        "postgres");
    return true;
}

bool PgServer::start()
{
    running_ = run("pg_ctl", "start -w -t 30 -D " + data_ + " -l " + log_) == 0;
    return running_;
}

bool PgServer::stop()
{
    // After a failed stop running_ stays true, so the destructor tries again.
    const bool stopped = run("pg_ctl", "stop -w -t 30 -m fast -D " + data_) == 0;
    if (stopped)
        running_ = false;
    return stopped;
}

PgServer::~PgServer()
{
    // An immediate stop skips the orderly shutdown, which is no loss as the data is deleted next.
    if (running_)
        run("pg_ctl", "stop -w -t 30 -m immediate -D " + data_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string PgServer::sql(std::string_view statements, std::string_view database) const
{
    // Passing the statements in a file keeps them out of the shell's quoting.
    const std::string script = folder_ + "/script.sql";
    // In the tests' database the tables are made as the tests' user, who owns them then.
    std::ofstream(script, std::ios::trunc)
        << (database == Database ? std::string("set role ") + User + ";\n" : "") << statements << "\n";
    std::string output;
    // -X ignores a user's psqlrc. Without ON_ERROR_STOP psql would carry on after an error and
    // still exit with 0.
    const int code = run("psql",
                         "-X -q -At -v ON_ERROR_STOP=1 -h " + socket_ + " -p " + std::to_string(Port) +
                             " -U postgres -d " + std::string(database) + " -f " + script,
                         &output);
    EXPECT_EQ(code, 0) << output;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::string PgServer::connectionString(std::string_view password) const
{
    // A server name that starts with a slash is taken as the socket's folder, and the port is part
    // of the socket file's name.
    return "Driver={PostgreSQL Unicode};Servername=" + socket_ + ";Port=" + std::to_string(Port) +
           ";Database=" + Database + ";UID=" + User + ";PWD=" + std::string(password) + ";";
}

} // namespace sqltest
