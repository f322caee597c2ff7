// The inside of a TableCopy, shared by the sources of the data layer that work on the copy's table:
// the copy itself and TableTransfer, the bulk statements over it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data_session_impl.h"
#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"

namespace rt {

struct TableCopy::Impl {
    DataSession::Impl& s;
    std::string schema;
    std::string table; // schema."name"
    bool readOnly = false;
    std::atomic<std::uint64_t>* writes = nullptr;       // the process's count of writes to the file
    std::vector<std::unique_ptr<KeysetReader>> readers; // [0] file order, [k+1] key k
    int order = -1;                                     // the order of sequential reads
    sql::Statement insert, update, updateWatched, remove, byRowid, revOf, emptyAll;
    std::vector<sql::Statement> byKey; // [k]
    // getFields: the key, the fields asked, those read (with every key's: the field and its
    // column in the row read) and the statement.
    struct SomeFields {
        int key;
        std::vector<int> asked;
        std::vector<std::pair<int, int>> taken;
        sql::Statement st;
    };
    std::vector<SomeFields> byKeySome;
    SqlRow fetched;                                     // the row getFields read
    std::vector<std::vector<sql::Statement>> keyValues; // [k][prefix - 1]
    std::vector<sql::Statement> counts;                 // [k+1]
    // A count is kept with the file's change stamp it was taken at: our own writes and the commits
    // of other connections (SQLite's data version) both move it.
    struct KeptCount {
        bool valid = false;
        std::uint64_t writes = 0;
        std::int64_t dataVersion = 0;
        std::int64_t records = 0;
    };
    std::vector<KeptCount> kept; // [k+1]
    sql::Statement dataVersion;
    SqlRow row; // the current record as stored

    explicit Impl(DataSession::Impl& session) : s(session) {}

    int timeoutMs() const { return s.transaction ? s.transactionTimeoutMs : dataLockTimeout(); }
    std::uint64_t readStamp() const { return s.readStamp(writes->load(std::memory_order_relaxed)); }

    void finalizeAll()
    {
        for (auto& r : readers)
            if (r)
                r->finalize();
        readers.clear();
        for (auto* st :
             {&insert, &update, &updateWatched, &remove, &byRowid, &revOf, &emptyAll, &dataVersion})
            st->finalize();
        byKey.clear();
        byKeySome.clear();
        keyValues.clear();
        counts.clear();
        kept.clear();
    }

    int prepare(sql::Statement& st, const std::string& text)
    {
        return st ? SQLITE_OK : st.prepare(s.db, text);
    }
};

// Runs a statement without parameters that writes the copy's table: SQLite's result, with busy
// files waited for and the write counted against the file.
int runTableWrite(TableCopy::Impl& impl, sql::Statement& st);

} // namespace rt
