/*
 * Runs one reading SQL statement against a table's data file and lets the caller step through its
 * rows in both directions. open() prepares the text under an SQLite authorizer set for that call
 * alone, matches the result columns to fields by name and reads the whole result into Impl. After
 * that next() and previous() work from memory, and each successful step overwrites the table's own
 * record buffer. impl_ is set as the last step of a successful open(), so a failed one leaves the
 * query closed.
 */
#include "runtime/data/table_query.h"

#include <cstring>
#include <vector>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/collation.h"

namespace rt {

namespace {

// Lets a statement being prepared read the tables of one attached file and nothing else.
int readsOneFile(void* schema, int action, const char*, const char*, const char* database, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    // SQLite asks this for the columns a statement refers to. schema is the name the file is
    // attached under; a table under another name, or a null name, is denied.
    case SQLITE_READ:
        return database && std::strcmp(database, static_cast<const std::string*>(schema)->c_str()) == 0
                   ? SQLITE_OK
                   : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

bool onlyBlanksAndSemicolons(const char* tail)
{
    for (; tail && *tail; ++tail)
        if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n')
            return false;
    return true;
}

} // namespace

struct TableQuery::Impl {
    std::vector<int> fieldOfColumn; // -1: a column that fills no field
    std::vector<SqlRow> rows;
    long at = -1; // the row read last; -1 before the first, rows.size() past the last

    void load(Record& record, const TableDescription& d) const
    {
        // Cleared first, so that a field without a result column does not keep the previous row's
        // value. If two columns have the same name, both load the same slot and the later one
        // wins.
        record.clear();
        const SqlRow& row = rows[std::size_t(at)];
        for (std::size_t c = 0; c < fieldOfColumn.size(); ++c)
            if (const int f = fieldOfColumn[c]; f >= 0)
                schema::loadStored(d.fields[std::size_t(f)], record.slot(f), row[c]);
    }
};

TableQuery::TableQuery(TableCopy& table) : table_(table) {}

TableQuery::~TableQuery() = default;

int TableQuery::fail(int code, const std::string& detail)
{
    error_ = {code, detail};
    return code;
}

int TableQuery::open(std::string_view statement)
{
    close();
    error_ = {};
    if (!table_.isOpen())
        return fail(DataErr::FileNotOpen, table_.description().label);
    DataSession::Impl& s = table_.session().impl();
    const auto file = s.files.find(table_.path());
    if (file == s.files.end())
        return fail(DataErr::FileNotOpen, table_.path());
    // The authorizer is given the address of this string, so it must live until the authorizer is
    // taken off again.
    std::string schema = file->second.schema;

    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    sqlite3_set_authorizer(s.db, readsOneFile, &schema);
    const int rc = sqlite3_prepare_v2(s.db, statement.data(), int(statement.size()), &raw, &tail);
    sqlite3_set_authorizer(s.db, nullptr, nullptr);
    sql::Statement st(raw);
    if (rc == SQLITE_AUTH)
        return fail(DataErr::Unsupported, sqlite3_errmsg(s.db));
    if (rc != SQLITE_OK) {
        DataError e;
        s.setError(e, rc, {});
        return fail(e.code, e.fileError);
    }
    // SQLite prepares the first statement and stops: of "SELECT 1; DELETE FROM T" it uses 9
    // characters, and the rest fails the blank check. A text with no statement in it prepares
    // without error but gives a null st, hence that test.
    const std::size_t used = tail ? std::size_t(tail - statement.data()) : statement.size();
    const std::string rest(statement.substr(std::min(used, statement.size())));
    if (!st || !sqlite3_stmt_readonly(st.get()) || !onlyBlanksAndSemicolons(rest.c_str()))
        return fail(DataErr::Unsupported, std::string(statement));

    auto impl = std::make_unique<Impl>();
    const std::vector<std::string> names = schema::columnNames(table_.description());
    const int columns = sqlite3_column_count(st.get());
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(st.get(), c);
        int field = -1;
        for (std::size_t f = 0; name && f < names.size() && field < 0; ++f)
            if (upperText(names[f]) == upperText(name))
                field = int(f);
        impl->fieldOfColumn.push_back(field);
    }
    // Every row is read now: a statement left half-read would hold the file's read lock, keeping
    // other stations' commits waiting for as long as the formula takes over its rows.
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW) {
        step = retryWhileBusy([&] { return st.step(); }, dataLockTimeout());
        if (step == SQLITE_ROW) {
            impl->rows.emplace_back();
            readRow(st, columns, impl->rows.back());
        }
    }
    if (step != SQLITE_DONE) {
        DataError e;
        s.setError(e, step, {});
        return fail(e.code, e.fileError);
    }
    impl_ = std::move(impl);
    return 0;
}

void TableQuery::close()
{
    impl_.reset();
}

bool TableQuery::isOpen() const
{
    return impl_ != nullptr;
}

int TableQuery::next()
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    // With 3 rows and at = 2 this moves at to 3, so previous() then gives the last row again. The
    // casts keep the comparison signed, as at can be -1. A failed step leaves the record buffer
    // alone.
    if (impl_->at + 1 >= long(impl_->rows.size())) {
        impl_->at = long(impl_->rows.size());
        return fail(DataErr::RecordNotAvailable);
    }
    ++impl_->at;
    impl_->load(table_.record(), table_.description());
    error_ = {};
    return 0;
}

int TableQuery::previous()
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    // Going to -1 rather than staying on 0 lets the following next() give the first row again.
    if (impl_->at <= 0) {
        impl_->at = -1;
        return fail(DataErr::RecordNotAvailable);
    }
    --impl_->at;
    impl_->load(table_.record(), table_.description());
    error_ = {};
    return 0;
}

} // namespace rt
