// The connections of a program thread, shared by every caller of the thread that names the same
// description (the key is the description's open call). Each thread has its own pool; its
// connections close when the thread ends. Outside every program thread the OS thread's own pool
// serves.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

class OdbcConnection;

// AdoConnection(operation, argument), the operation compared in capitals:
// "OPEN" description: the handle of the thread's connection for it (opened with a login time-out of
//   10 seconds when there is none); 0 when it could not be opened, the error descriptions each with
//   CR LF appended to ERR ("Нет CONNECT String!" when no server is named);
// "ERR" handle: the number of the connection's errors, their descriptions appended to ERR;
// "CLOSE" handle, or blank for all: closes and forgets, empties ERR; 0;
// any other word: 0.
long AdoConnection(std::string_view operation, std::string_view argument);

// The open connection behind a handle of the thread's pool (nullptr when none) and its provider
// name (the server's DBMS name in capitals, 8 characters).
std::shared_ptr<OdbcConnection> pooledConnection(long handle);
std::string pooledProvider(long handle);

// A new handle number, unique in the process (the pool's and the recordsets' own connections).
long newConnectionHandle();

// Appends each of the connection's error descriptions followed by CR LF to ERR.
void appendErrors(const OdbcConnection& connection);

// The thread's pooled connections in the order they were opened, as the connection list handle of
// formulas shows them: the open call with the password written as "***".
struct PooledConnectionEntry {
    long handle = 0;
    std::string shownCall;
    std::string provider;
};
std::vector<PooledConnectionEntry> pooledConnections();
// The handle of the thread's current connection, 0 when none.
long currentPooledConnection();

constexpr const char* NoConnectString = "Нет CONNECT String!";

} // namespace lib::sql
