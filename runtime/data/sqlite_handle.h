// A thin RAII layer over SQLite's C API for the data layer's own sources (not for callers).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rt::sql {

// A connection of a data session keeps the statements it has finished with, so that preparing the
// same text again takes the kept one instead of compiling it anew (SQLite re-prepares a kept
// statement by itself when the schema changed). takeKept answers a kept statement of text on db, or
// null; keep takes st back (reset, bindings cleared) and answers false when db keeps none, or no
// more, and st must be finalized.
sqlite3_stmt* takeKept(sqlite3* db, std::string_view text);
bool keep(sqlite3_stmt* st);

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* s) : stmt_(s) {}
    Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
    Statement& operator=(Statement&& o) noexcept
    {
        if (this != &o) {
            finalize();
            stmt_ = std::exchange(o.stmt_, nullptr);
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { finalize(); }

    // Prepares text on db; returns the SQLite result code.
    int prepare(sqlite3* db, std::string_view text)
    {
        finalize();
        if ((stmt_ = takeKept(db, text)))
            return SQLITE_OK;
        return sqlite3_prepare_v3(db, text.data(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                                  nullptr);
    }
    void finalize()
    {
        if (stmt_ && !keep(stmt_))
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    void bind(int i, std::string_view v)
    {
        sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bindStatic(int i, std::string_view v)
    {
        sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_STATIC);
    }
    int step() { return sqlite3_step(stmt_); }
    std::int64_t int64(int c) const { return sqlite3_column_int64(stmt_, c); }
    double real(int c) const { return sqlite3_column_double(stmt_, c); }
    std::string_view text(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(stmt_, c))) : std::string_view();
    }
    int type(int c) const { return sqlite3_column_type(stmt_, c); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs text, one statement without rows (a transaction's BEGIN or COMMIT), on db as a kept
// statement, so that a statement run again and again is compiled once. Answers SQLITE_OK or the
// error of its step.
inline int runKept(sqlite3* db, std::string_view text)
{
    Statement st;
    if (const int rc = st.prepare(db, text); rc != SQLITE_OK)
        return rc;
    const int rc = st.step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// An SQL identifier in double quotes.
inline std::string quoted(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// An SQL text literal in apostrophes.
inline std::string literal(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

} // namespace rt::sql
