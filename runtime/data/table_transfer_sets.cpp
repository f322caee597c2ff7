// The bulk statements of exchange loads that read or compare whole tables, and the sets of texts
// they keep for a transaction in temporary tables of the session's database (on disk as SQLite
// keeps its temporary files, so that a large set takes no more memory than a small one). A set
// compares its texts with SQLite's RTRIM collation: exactly, trailing blanks aside, so that a
// field's value is looked up as stored, without a trimmed copy of it made for every row.
#include "runtime/data/table_transfer.h"

#include <sqlite3.h>

#include <cstdlib>
#include <vector>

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

// The same of a value as the record buffer reads it (schema::fittedValue).
std::string fittedValueOf(const TableDescription& d, int field)
{
    const FieldDescription& f = d.fields[std::size_t(field)];
    if (!isText(f.type))
        return valueOf(d, field);
    return schema::fittedValue(f, sql::quoted(schema::columnNames(d)[std::size_t(field)])) + " COLLATE RTRIM";
}

// Whether the field's value is in the set.
std::string inSet(const TableDescription& d, int field, const std::string& set)
{
    return valueOf(d, field) + " IN (SELECT v FROM " + setTable(set) + ")";
}

// A row's worth in the sum of yarven_fit: an unfit row counts above this bit, a fitting row with
// a text that add() would store otherwise (cut, or without trailing blanks) below it.
constexpr int FitUnfitShift = 32;

struct FitWord {
    char kind = 'T';
    std::int64_t low = 0, high = 0; // a text's characters in low (-1: never cut)
};

std::vector<FitWord> parseFitRules(const char* rules)
{
    std::vector<FitWord> words;
    for (const char* p = rules; p && *p;) {
        FitWord w;
        w.kind = *p++;
        char* end = nullptr;
        if (w.kind == 'T') {
            w.low = std::strtoll(p, &end, 10);
            p = end;
        } else if (w.kind == 'I') {
            w.low = std::strtoll(p, &end, 10);
            w.high = std::strtoll(end + 1, &end, 10);
            p = end;
        }
        while (*p == ' ')
            ++p;
        words.push_back(w);
    }
    return words;
}

// Whether a text holds a NUL or more than width characters or ends with a blank: rtrim(substr())
// of fittedValue would change it.
bool needsCut(const unsigned char* z, int bytes, std::int64_t width)
{
    if (bytes == 0 || width < 0)
        return false;
    if (z[bytes - 1] == ' ')
        return true;
    std::int64_t chars = 0;
    for (int i = 0; i < bytes; ++i) {
        if (z[i] == 0)
            return true;
        if ((z[i] & 0xC0) != 0x80)
            ++chars;
    }
    return chars > width;
}

// yarven_fit(rules, value, ...): 1 << FitUnfitShift when a value does not fit its field as fits()
// says (a NULL stands for the empty value), 1 when all fit and a text needs cutting, 0 otherwise.
// Each text is read whole, pages of overflow included: a damaged page fails the statement.
void fitFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* words = static_cast<std::vector<FitWord>*>(sqlite3_get_auxdata(context, 0));
    if (!words) {
        words = new std::vector<FitWord>(
            parseFitRules(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))));
        sqlite3_set_auxdata(context, 0, words, [](void* p) { delete static_cast<std::vector<FitWord>*>(p); });
        words = static_cast<std::vector<FitWord>*>(sqlite3_get_auxdata(context, 0));
        if (!words) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    if (std::size_t(argc - 1) != words->size()) {
        sqlite3_result_error(context, "yarven_fit: one value a field", -1);
        return;
    }
    std::int64_t result = 0;
    for (int i = 1; i < argc; ++i) {
        const FitWord& w = (*words)[std::size_t(i - 1)];
        sqlite3_value* v = argv[i];
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            continue;
        bool fit = true;
        if (w.kind == 'T') {
            fit = type == SQLITE_TEXT;
            if (fit) {
                const unsigned char* z = sqlite3_value_text(v);
                if (!z) {
                    sqlite3_result_error_nomem(context);
                    return;
                }
                if (needsCut(z, sqlite3_value_bytes(v), w.low))
                    result = 1;
            }
        } else if (w.kind == 'R') {
            fit = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        } else {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            fit = type == SQLITE_INTEGER && n >= w.low && n <= w.high;
        }
        if (!fit) {
            sqlite3_result_int64(context, std::int64_t(1) << FitUnfitShift);
            return;
        }
    }
    sqlite3_result_int64(context, result);
}

} // namespace

void registerFitFunction(sqlite3* db)
{
    sqlite3_create_function_v2(db, "yarven_fit", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                               nullptr, fitFunction, nullptr, nullptr, nullptr);
}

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

DataResult<std::int64_t> TableTransfer::unfitRows(std::int64_t* uncut)
{
    if (uncut)
        *uncut = 0;
    if (!t_.isOpen()) {
        fail(DataErr::FileNotOpen);
        return lastError();
    }
    // One call a row over all its values: far cheaper than an SQL condition on each value. The
    // sum keeps the unfit rows above FitUnfitShift and the rows to cut below.
    std::string args = sql::literal(schema::fitRules(t_.desc_));
    for (const std::string& n : schema::columnNames(t_.desc_))
        args += ", " + sql::quoted(n);
    std::int64_t sum = 0;
    if (runRead("SELECT IFNULL(sum(yarven_fit(" + args + ")), 0) FROM " + sqlName(), &sum) != 0)
        return lastError();
    if (uncut)
        *uncut = sum & ((std::int64_t(1) << FitUnfitShift) - 1);
    return sum >> FitUnfitShift;
}

int TableTransfer::gatherValues(const std::string& set, int field, int nonBlank, int test,
                                const std::string& onlyIn, std::int64_t* added)
{
    if (added)
        *added = 0;
    if (!t_.isOpen())
        return fail(DataErr::FileNotOpen);
    // A value as the record buffer reads it (a text up to its first NUL, no longer than its
    // field): the value it is stored with once a load has added its record. (The program's own
    // files hold nothing else.)
    std::string where = fittedValueOf(t_.desc_, field) + " <> ''";
    if (nonBlank >= 0 && nonBlank != field)
        where += " AND " + fittedValueOf(t_.desc_, nonBlank) + " <> ''";
    if (test >= 0)
        where += " AND " + inSet(t_.desc_, test, onlyIn);
    // In the set's order the values go in at the end of its index instead of each searched for
    // from the top.
    if (int e =
            runRead("INSERT OR IGNORE INTO " + setTable(set) + " SELECT " + fittedValueOf(t_.desc_, field) +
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
