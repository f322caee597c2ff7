// The connection layer: one DataSession per owner of table copies (a program thread; the
// process-wide tables have one of their own). A session is one SQLite connection to which every
// data file its table copies use is attached, so that one transaction can span tables of several
// data files and commit atomically. Data files are kept in rollback-journal mode (DELETE): only
// that mode lets SQLite commit attached databases together through a super-journal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/data_errors.h"

struct sqlite3;

namespace rt {

class TableCopy;

// Open modes: access in the low half-byte, sharing in the high half-byte.
namespace OpenMode {
constexpr int ReadOnly = 0x00;
constexpr int ReadWrite = 0x02;
constexpr int DenyAll = 0x10;
constexpr int DenyWrite = 0x20;
constexpr int DenyNone = 0x40;
constexpr int Shared = ReadWrite | DenyNone;     // 0x42, the table directory's mode
constexpr int Exclusive = ReadWrite | DenyWrite; // 0x22
} // namespace OpenMode

// What the transactions of a session span. Several files commit together through the session's
// own anchor file (its main database, beside which SQLite writes the super-journal); a session
// whose transactions each write one file needs no anchor file.
enum class SessionScope { SeveralFiles, OneFile };

// Whether a session over several files opens a connection of its own, or takes the one that an
// ended session of the same kind left (with its files still attached and its statements kept) and
// leaves its own for the next one at its end. A program thread's tables reuse connections: a window
// opened after another was closed then neither attaches its files nor compiles its statements again.
enum class SessionConnection { Own, Reused };

class DataSession {
public:
    explicit DataSession(SessionScope scope = SessionScope::SeveralFiles,
                         SessionConnection connection = SessionConnection::Own);
    ~DataSession();
    DataSession(const DataSession&) = delete;
    DataSession& operator=(const DataSession&) = delete;

    // A transaction over the listed tables (all open, all of this session), started within
    // timeoutSeconds: 0 or an error (56 when one is already open, 32 when the files stay locked).
    // Waiting for a lock goes through the data wait function.
    int begin(const std::vector<TableCopy*>& tables, int timeoutSeconds);
    int commit();
    int rollback();
    bool inTransaction() const;

    // The error of the last operation of this session or of any of its table copies.
    const DataError& lastError() const { return lastError_; }
    void clearError() { lastError_ = {}; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class TableCopy;
    friend class DataView;
    std::unique_ptr<Impl> impl_;
    DataError lastError_;
};

// How many table copies of the whole process, in every session, have the file at path open: the
// same file, by whatever path it is named (a link to its folder, a hard link); 0 when nothing is at
// path.
int openTableCopies(const std::string& path);

// Closes the connections that ended sessions left for the next ones (and removes their anchor files).
void closeIdleConnections();

// A working data file: a file that the program's start finds or makes whole, holding a whole kind
// of data, and that nothing else makes. One that is missing later was taken away (moved away by a
// restore by hand, a share that dropped for a moment): a table opened or created in it fails with 2,
// the file named, instead of making the file anew with that one table in it; a table missing inside
// one that is there is still made. A file made when first needed (the acts' file, made by the first
// window that needs it; the users' file of a new folder, made by the start's users step) may be made
// by an open only while it has never been there since the list was set: once found or made it is a
// working file like the others.
struct WorkingDataFile {
    std::string path;
    bool madeWhenFirstNeeded = false;
};
// Replaces the list; empty (the default): every file is made where the description or the caller
// says so.
void setWorkingDataFiles(const std::vector<WorkingDataFile>& files);
// Whether path names a working data file: the same file (by identity: a link to its folder, a hard
// link), or, while it is missing, its name in its folder however that folder is reached. Whether it
// is there or not, no word moves, removes or writes over it (data_file_moves.h).
bool isWorkingDataFile(const std::string& path);
// Whether an open may make the file at path, missing now, as its description or caller says: not a
// working data file, or one made when first needed that has not been there since the list was set.
bool mayBeMadeByAnOpen(const std::string& path);

// The folder where sessions keep their small anchor databases (the main database of each
// connection, next to which SQLite writes the super-journal of a transaction over several data
// files). Defaults to the system's temporary folder.
void setDataWorkFolder(std::string folder);

// RAII guard of every write that spans a transaction: begins it, and rolls it back on every way out
// that did not commit it. The answer of commit() is the answer of the write: a commit that fails
// has rolled everything back. A step that ends the transaction itself (a checked step that
// commits, or rolls back on a failure) leaves the guard nothing to do.
class DataTransaction {
public:
    DataTransaction(DataSession& session, const std::vector<TableCopy*>& tables, int timeoutSeconds)
        : session_(session), error_(session.begin(tables, timeoutSeconds))
    {
    }
    ~DataTransaction()
    {
        if (error_ == 0 && !done_ && session_.inTransaction())
            session_.rollback();
    }
    DataTransaction(const DataTransaction&) = delete;
    DataTransaction& operator=(const DataTransaction&) = delete;

    int error() const { return error_; } // of the start: 0, or the session's error (56, 32, ...)
    int commit()
    {
        done_ = true;
        return error_ ? error_ : session_.commit();
    }
    int rollback()
    {
        done_ = true;
        return error_ ? error_ : session_.rollback();
    }

private:
    DataSession& session_;
    int error_;
    bool done_ = false;
};

// --- The seam for tests ---------------------------------------------------------------------------

// What an attach meets; by default nothing.
struct AttachSeam {
    // Called when the first look of an attach finds no file at path, before the attach goes on by
    // the name: tests let another station make the file there.
    std::function<void(const std::string& path)> nothingThere;
};
void setAttachSeam(AttachSeam seam);

} // namespace rt
