// The bulk statements of exchange loads that read or compare whole tables, and the sets of texts
// they keep for a transaction in temporary tables of the session's database (on disk as SQLite
// keeps its temporary files, so that a large set takes no more memory than a small one). A set
// compares its texts with SQLite's RTRIM collation: exactly, trailing blanks aside, so that a
// field's value is looked up as stored, without a trimmed copy of it made for every row.
#include "runtime/data/table_transfer.h"

#include <sqlite3.h>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"

namespace rt {
namespace {

std::string setTable(const std::string& set)
{
    return "temp." + sql::quoted("yarven_set_" + set);
}

// A field's value as the sets compare it: a text as stored, a number as its text.
std::string valueOf(const TableDescription& d, int field, const std::string& prefix = {})
{
    const std::string column = prefix + sql::quoted(schema::columnNames(d)[std::size_t(field)]);
    if (isText(d.fields[std::size_t(field)].type))
        return column + " COLLATE RTRIM";
    return "rtrim(" + column + ", ' ') COLLATE RTRIM";
}

// Whether the field's value is in the set.
std::string inSet(const TableDescription& d, int field, const std::string& set)
{
    return valueOf(d, field) + " IN (SELECT v FROM " + setTable(set) + ")";
}

} // namespace

int TableTransfer::runRead(const std::string& text, std::int64_t* out, std::string* outText)
{
    DataSession::Impl& s = t_.session_.impl();
    sql::Statement st;
    if (int rc = st.prepare(s.db, text))
        return failSqlite(rc);
    const int rc = retryWhileBusy(
        [&] {
            st.reset();
            return st.step();
        },
        s.transaction ? s.transactionTimeoutMs : dataLockTimeout());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failSqlite(rc);
    if (out)
        *out = rc == SQLITE_ROW ? st.int64(0) : 0;
    if (outText)
        *outText = rc == SQLITE_ROW ? std::string(st.text(0)) : std::string();
    return ok();
}

int TableTransfer::holdsRowsOf(const TableCopy& source, int key, bool* holds)
{
    *holds = false;
    if (!t_.isOpen() || !source.isOpen() || &source.session_ != &t_.session_)
        return fail(DataErr::FileNotOpen);
    if (key < 0 || key >= int(t_.desc_.keys.size()))
        return fail(DataErr::Unsupported);
    if (schema::signature(source.desc_) != schema::signature(t_.desc_))
        return fail(DataErr::BadLayout, source.path_);
    const KeyDescription& k = t_.desc_.keys[std::size_t(key)];
    const auto& names = schema::columnNames(t_.desc_);
    // The key's values compared as its index holds them, so that the index finds the stored row;
    // then every field exactly.
    std::string same;
    for (const KeyComponent& c : k.components)
        same += (same.empty() ? "" : " AND ") +
                schema::fieldExpr(t_.desc_, c.field, k.caseInsensitive, "t.") + " = " +
                schema::fieldExpr(t_.desc_, c.field, k.caseInsensitive, "s.");
    std::string cols;
    for (std::size_t f = 0; f < names.size(); ++f) {
        const std::string col = sql::quoted(names[f]);
        cols += (cols.empty() ? "" : ", ") + col;
        same += (same.empty() ? "" : " AND ") + ("t." + col) + " = s." + col +
                (isText(t_.desc_.fields[f].type) ? " COLLATE BINARY" : "");
    }
    const std::string inKeyT = schema::keyCondition(t_.desc_, key, "t.");
    const std::string inKeyS = schema::keyCondition(t_.desc_, key, "s.");
    // A source loaded before stands where its rows were put: each row equal to the row of its own
    // position here is found through the rowid, and no other row of source can claim that row.
    std::string exact;
    for (std::size_t f = 0; f < names.size(); ++f) {
        const std::string col = sql::quoted(names[f]);
        exact += " AND t." + col + " = s." + col + (isText(t_.desc_.fields[f].type) ? " COLLATE BINARY" : "");
    }
    std::int64_t aligned = 0;
    if (int e = runRead("SELECT (SELECT count(*) FROM " + sqlNameOf(source) + ") = (SELECT count(*) FROM " +
                            sqlNameOf(source) + " AS s JOIN " + sqlName() + " AS t ON t.rowid = s.rowid" +
                            (inKeyS.empty() ? "" : " AND (" + inKeyS + ")") + exact + ")",
                        &aligned))
        return e;
    if (aligned) {
        *holds = true;
        return 0;
    }
    if (!inKeyT.empty())
        same += " AND (" + inKeyT + ")";
    const std::string all = "(SELECT count(*) FROM " + sqlNameOf(source) + ")";
    std::string text = "SELECT " + all + " = (SELECT count(*) FROM " + sqlNameOf(source) + " AS s WHERE " +
                       (inKeyS.empty() ? "" : "(" + inKeyS + ") AND ") + "EXISTS (SELECT 1 FROM " +
                       sqlName() + " AS t WHERE " + same + "))";
    // A unique key over every row already keeps the rows of source apart.
    if (!k.unique)
        text += " AND " + all + " = (SELECT count(*) FROM (SELECT DISTINCT " + cols + " FROM " +
                sqlNameOf(source) + "))";
    std::int64_t n = 0;
    if (int e = runRead(text, &n))
        return e;
    *holds = n != 0;
    return 0;
}

DataResult<std::int64_t> TableTransfer::unfitRows()
{
    if (!t_.isOpen()) {
        fail(DataErr::FileNotOpen);
        return lastError();
    }
    std::int64_t n = 0;
    if (runRead("SELECT count(*) FROM " + sqlName() + " WHERE " + schema::unfitCondition(t_.desc_), &n) != 0)
        return lastError();
    return n;
}

int TableTransfer::gatherValues(const std::string& set, int field, int nonBlank, int test,
                                const std::string& onlyIn, std::int64_t* added)
{
    if (added)
        *added = 0;
    if (!t_.isOpen())
        return fail(DataErr::FileNotOpen);
    std::string where = valueOf(t_.desc_, field) + " <> ''";
    if (nonBlank >= 0 && nonBlank != field)
        where += " AND " + valueOf(t_.desc_, nonBlank) + " <> ''";
    if (test >= 0)
        where += " AND " + inSet(t_.desc_, test, onlyIn);
    // In the set's order the values go in at the end of its index instead of each searched for
    // from the top.
    if (int e = runRead("INSERT OR IGNORE INTO " + setTable(set) + " SELECT " + valueOf(t_.desc_, field) +
                        " FROM " + sqlName() + " WHERE " + where + " ORDER BY 1"))
        return e;
    if (added)
        *added = sqlite3_changes64(t_.session_.impl().db);
    return 0;
}

int TableTransfer::eraseValuesIn(int field, const std::string& set, std::int64_t* removed)
{
    if (removed)
        *removed = 0;
    if (int refused = t_.refuseWrite(false))
        return refused;
    const std::string in = inSet(t_.desc_, field, set);
    // When every row goes, the statement without a condition lets SQLite drop the table's pages
    // and key entries whole instead of taking them out row by row.
    std::int64_t kept = 1;
    if (int e = runRead("SELECT EXISTS (SELECT 1 FROM " + sqlName() + " WHERE NOT (" + in + "))", &kept))
        return e;
    return writeAll("DELETE FROM " + sqlName() + (kept ? " WHERE " + in : std::string()), removed);
}

DataResult<bool> TableTransfer::holdsValuesIn(int field, const std::string& set)
{
    if (!t_.isOpen()) {
        fail(DataErr::FileNotOpen);
        return lastError();
    }
    std::int64_t held = 0;
    if (runRead("SELECT EXISTS (SELECT 1 FROM " + sqlName() + " WHERE " + inSet(t_.desc_, field, set) + ")",
                &held) != 0)
        return lastError();
    return held != 0;
}

int TableTransfer::emptyValues(const std::string& set)
{
    if (!t_.isOpen())
        return fail(DataErr::FileNotOpen);
    if (int e = runRead("CREATE TEMP TABLE IF NOT EXISTS " + sql::quoted("yarven_set_" + set) +
                        " (v TEXT PRIMARY KEY COLLATE RTRIM) WITHOUT ROWID"))
        return e;
    return runRead("DELETE FROM " + setTable(set));
}

} // namespace rt
