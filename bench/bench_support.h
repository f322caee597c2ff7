// What the benchmark programs over data files share: a folder of the run's own, and our collations
// on a plain SQLite connection so that the baseline reads through the same indexes.
#pragma once

#include <chrono>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/cpu_clock.h"
#include "runtime/data/table_description.h"
#include "runtime/values/collation.h"

namespace bench {

// The seconds since t0.
inline double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// "<temp>/<name>-<pid>", created; the program removes it at its end.
inline std::string runFolder(const std::string& name)
{
    const auto p = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string();
}

// The run's folder of the whole program: runFolder(name) at the first call, the same one after.
inline const std::string& programFolder(const std::string& name)
{
    static const std::string f = runFolder(name);
    return f;
}

// A table of the benchmark's own: its label is also its prefix and its name in the file; one unique
// primary key, labelled `key`, on the fields `on` ascending, through the Russian case-folding
// collation where caseInsensitive is set.
inline rt::TableDescription ownTable(const std::string& label, std::vector<rt::FieldDescription> fields,
                                     const std::string& key, const std::vector<std::uint16_t>& on,
                                     bool caseInsensitive = false)
{
    rt::TableDescription d;
    d.label = d.prefix = d.nameInFile = label;
    d.fields = std::move(fields);
    rt::KeyDescription k{key, true, true, caseInsensitive, false, {}};
    for (const std::uint16_t f : on)
        k.components.push_back({f, false});
    d.keys = {std::move(k)};
    return d;
}

inline int collate(void* mode, int na, const void* a, int nb, const void* b)
{
    return rt::compareText(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                           std::string_view(static_cast<const char*>(b), std::size_t(nb)),
                           mode ? rt::Case::Insensitive : rt::Case::Sensitive);
}

// The collations RU and RU_NOCASE that our tables' columns and indexes name.
inline void addCollations(sqlite3* db)
{
    sqlite3_create_collation(db, "RU", SQLITE_UTF8, nullptr, collate);
    sqlite3_create_collation(db, "RU_NOCASE", SQLITE_UTF8, reinterpret_cast<void*>(1), collate);
}

// A plain connection with the advantages the data layer's own has: no mutex of its own (one owner,
// one OS thread) and our collations.
inline sqlite3* openPlain(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    addCollations(db);
    return db;
}

// A prepared statement of the plain side; a statement that does not compile is said on stderr.
inline sqlite3_stmt* preparePlain(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    return st;
}

// A text column of the current row without its trailing blanks, as the lists show it.
inline std::string columnText(sqlite3_stmt* st, int column)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    std::string s = t ? t : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A row's columns from `from` on, each read as its stored type (integers and reals as numbers,
// texts as texts), as the data layer reads a row into its record; the storage is kept from row to
// row.
struct TypedRow {
    std::vector<sqlite3_int64> integers;
    std::vector<double> reals;
    std::vector<std::string> texts;

    void read(sqlite3_stmt* st, int from = 0)
    {
        const auto columns = std::size_t(sqlite3_column_count(st));
        integers.resize(columns);
        reals.resize(columns);
        texts.resize(columns);
        for (auto c = std::size_t(from); c < columns; ++c) {
            switch (sqlite3_column_type(st, int(c))) {
            case SQLITE_INTEGER:
                integers[c] = sqlite3_column_int64(st, int(c));
                break;
            case SQLITE_FLOAT:
                reals[c] = sqlite3_column_double(st, int(c));
                break;
            case SQLITE_NULL:
                break;
            default:
                texts[c].assign(reinterpret_cast<const char*>(sqlite3_column_text(st, int(c))),
                                std::size_t(sqlite3_column_bytes(st, int(c))));
            }
        }
    }
};

// The plain side's own connection to a table's file, other files attached by name. A side finalizes
// the statements it prepared in its own destructor, before the connection closes; the kept ones are
// finalized here.
struct PlainConnection {
    sqlite3* db = nullptr;

    explicit PlainConnection(const std::string& path) : db(openPlain(path)) {}
    ~PlainConnection()
    {
        for (auto& [sql, st] : keptStatements)
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    void attach(const std::string& path, const std::string& alias)
    {
        sqlite3_exec(db, ("ATTACH '" + path + "' AS " + alias).c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* prepare(const std::string& sql) { return preparePlain(db, sql); }
    // A statement prepared at the first use of its text and kept for the next, reset, as the data
    // layer keeps the window's statements; its user resets it when done.
    sqlite3_stmt* kept(const std::string& sql)
    {
        sqlite3_stmt*& st = keptStatements[sql];
        if (!st)
            st = prepare(sql);
        sqlite3_clear_bindings(st);
        return st;
    }
    std::map<std::string, sqlite3_stmt*> keptStatements;
    // The kept statement of a page of `sql` (a query ending in its WHERE's conditions) in the order of
    // `field` without case and then the row number, forwards or backwards, from `from` on where one is
    // given (bound), `page` rows at the most.
    sqlite3_stmt* orderedPage(std::string sql, const std::string& field, bool descending,
                              const std::string& from, int page)
    {
        const std::string nc = " COLLATE RU_NOCASE";
        const std::string dir = descending ? " DESC" : "";
        if (!from.empty())
            sql += " AND " + field + nc + (descending ? " < ?1" : " >= ?1");
        sql += " ORDER BY " + field + nc + dir + ", rowid" + dir + " LIMIT " + std::to_string(page);
        sqlite3_stmt* st = kept(sql);
        if (!from.empty())
            sqlite3_bind_text(st, 1, from.c_str(), int(from.size()), SQLITE_TRANSIENT);
        return st;
    }
    // The first column of the row that `by` (a statement of one key, ?1) finds for the key; empty where
    // none.
    static std::string lookedUp(sqlite3_stmt* by, sqlite3_int64 key)
    {
        sqlite3_bind_int64(by, 1, key);
        std::string s = sqlite3_step(by) == SQLITE_ROW ? columnText(by, 0) : std::string();
        sqlite3_reset(by);
        return s;
    }
    static std::string text(sqlite3_stmt* st, int column) { return columnText(st, column); }
    // A row's texts by column for a list of `count` columns: the looked-up text `first`, then the
    // statement's columns from `from` on.
    static std::vector<std::string> rowTexts(sqlite3_stmt* st, std::string first, int from, int count)
    {
        std::vector<std::string> texts{std::move(first)};
        for (int c = from; c < sqlite3_column_count(st) && int(texts.size()) < count; ++c)
            texts.push_back(columnText(st, c));
        return texts;
    }
};

} // namespace bench
