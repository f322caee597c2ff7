#include "library/sql/connection_pool.h"

#include "library/dialogs/job_state.h"
#include "library/sql/connection_string.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/worker_call.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

#include <atomic>
#include <vector>

namespace lib::sql {
namespace {

constexpr int PoolLoginTimeout = 10;

struct PoolEntry {
    long handle = 0;
    std::string key; // the open call
    std::string connectionString, password;
    std::string shownCall; // the open call without its password
    std::shared_ptr<OdbcConnection> connection;
    std::string provider;
};

struct ConnectionPool {
    std::vector<PoolEntry> entries;
    long current = 0;
};

ConnectionPool& pool()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<ConnectionPool>();
    thread_local ConnectionPool own;
    return own;
}

PoolEntry* findEntry(long handle)
{
    for (PoolEntry& e : pool().entries)
        if (e.handle == handle)
            return &e;
    return nullptr;
}

// The text with every occurrence of the secret (as it stands and with its apostrophes doubled, as
// an open call holds it) written as "***".
std::string withoutSecret(std::string text, const std::string& secret)
{
    if (secret.empty())
        return text;
    std::string doubled;
    for (char c : secret)
        doubled += c == '\'' ? std::string("''") : std::string(1, c);
    for (const std::string& s : {doubled, secret})
        for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3))
            text.replace(at, s.size(), "***");
    return text;
}

bool operationIs(const std::string& op, std::string_view word)
{
    return op.compare(0, word.size(), word) == 0;
}

// A new connection for the string, its errors appended to ERR; nullptr when it failed.
std::shared_ptr<OdbcConnection> connectTo(const std::string& connectionString, const std::string& password)
{
    auto connection = std::make_shared<OdbcConnection>();
    connection->hideInErrors(password);
    runWaiting([connection, connectionString] { connection->connect(connectionString, PoolLoginTimeout); });
    appendErrors(*connection);
    if (!connection->errors().empty() || !connection->connected())
        return nullptr;
    return connection;
}

long openPooled(std::string_view description)
{
    const ConnectionTarget target = connectionTarget(description);
    if (target.openCall.empty()) {
        setERR(NoConnectString);
        return 0;
    }
    ConnectionPool& p = pool();
    for (const PoolEntry& e : p.entries)
        if (e.key == target.openCall) {
            p.current = e.handle;
            return e.handle;
        }
    std::shared_ptr<OdbcConnection> connection = connectTo(target.connectionString, target.password);
    if (!connection)
        return 0;
    PoolEntry entry;
    entry.handle = newConnectionHandle();
    entry.key = target.openCall;
    entry.connectionString = target.connectionString;
    entry.password = target.password;
    entry.shownCall = withoutSecret(target.openCall, target.password);
    entry.connection = std::move(connection);
    entry.provider = providerName(entry.connection->dbmsName());
    p.entries.push_back(std::move(entry));
    p.current = p.entries.back().handle;
    return p.current;
}

} // namespace

long newConnectionHandle()
{
    static std::atomic<long> last{0};
    return ++last;
}

void appendErrors(const OdbcConnection& connection)
{
    std::string text = ERR();
    for (const std::string& e : connection.errors())
        text += e + "\r\n";
    setERR(text);
}

long AdoConnection(std::string_view operation, std::string_view argument)
{
    const std::string op = upperText(trimLeft(operation));
    if (operationIs(op, "OPEN"))
        return openPooled(argument);
    if (operationIs(op, "ERR")) {
        PoolEntry* e = findEntry(textNumber(argument));
        if (!e)
            return 0;
        pool().current = e->handle;
        appendErrors(*e->connection);
        return long(e->connection->errors().size());
    }
    if (operationIs(op, "CLOSE")) {
        ConnectionPool& p = pool();
        const bool all = rt::clip(argument).empty();
        const long handle = all ? 0 : textNumber(argument);
        std::vector<std::shared_ptr<OdbcConnection>> closing;
        std::erase_if(p.entries, [&](PoolEntry& e) {
            if (!all && e.handle != handle)
                return false;
            closing.push_back(std::move(e.connection));
            return true;
        });
        if (all || p.current == handle)
            p.current = 0;
        // Disconnecting waits on the server too.
        if (!closing.empty())
            runWaiting([closing = std::move(closing)]() mutable { closing.clear(); });
    }
    setERR("");
    return 0;
}

std::shared_ptr<OdbcConnection> pooledConnection(long handle)
{
    PoolEntry* e = findEntry(handle);
    if (!e)
        return nullptr;
    // A connection whose server went away is made anew under the same handle, so that the windows
    // and formulas holding the handle work again once the server is back. While it is away the
    // failed connect's errors are in ERR and the lost connection stays, failing as it did.
    if (e->connection->lost()) {
        const long number = e->handle;
        const std::string connectionString = e->connectionString, password = e->password;
        std::shared_ptr<OdbcConnection> fresh = connectTo(connectionString, password);
        e = findEntry(number); // the pool may have changed while the connect waited
        if (!e)
            return nullptr;
        if (fresh)
            e->connection = std::move(fresh);
    }
    return e->connection;
}

std::string pooledProvider(long handle)
{
    PoolEntry* e = findEntry(handle);
    return e ? e->provider : std::string();
}

std::vector<PooledConnectionEntry> pooledConnections()
{
    std::vector<PooledConnectionEntry> entries;
    for (const PoolEntry& e : pool().entries)
        entries.push_back({e.handle, e.shownCall, e.provider});
    return entries;
}

long currentPooledConnection()
{
    return pool().current;
}

} // namespace lib::sql
