/*
 * Opens, creates, reads and writes one table of an attached SQLite file through a typed record
 * buffer. Opening attaches the file and compares the stored layout signature before it sets impl_,
 * which reads and writes require. Sequential reads place a KeysetReader and step it; direct reads
 * run cached statements. Both fill the buffer and mark the current record through takeRow or
 * loadSome. Writes pass through runWrite, and outcomes are left in the copy's and the session's
 * last error. The stored row is kept beside the buffer for building positions.
 */
#include "runtime/data/table_copy.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy_impl.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/collation.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

// Positions: "<key>;" and the values of the key's terms, the rowid last (see position()).
bool decodePosition(std::string_view text, int& key, SqlRow& values)
{
    const auto semi = text.find(';');
    if (semi == std::string_view::npos)
        return false;
    // The number has to use up all the text before the semicolon: "2;" gives key 2, while "2x;" is
    // refused.
    if (const auto r = std::from_chars(text.data(), text.data() + semi, key);
        r.ec != std::errc() || r.ptr != text.data() + semi)
        return false;
    // An empty row is refused because getAt reads the last value without checking that there is
    // one.
    return decodeValues(text.substr(semi + 1), values) && !values.empty();
}

} // namespace

// Creates those of the given tables that the file does not list yet and leaves the listed ones
// alone, without comparing their layouts. The missing ones are gathered into one script first, so
// an error during the look-ups means that nothing is created. Answers 0 or the error code, which
// is also put into error when that is given.
int createTables(DataSession& session, std::string_view path, const std::vector<TableInFile>& tables,
                 DataError* error)
{
    auto& s = session.impl();
    std::error_code ec;
    const std::string file = fs::absolute(fs::path(std::string(path)), ec).lexically_normal().string();
    std::string schema;
    DataError err;
    // A successful attach is paired with the release near the end; after a failed one there is
    // nothing to release, so the function leaves at once.
    if (s.attach(file, true, true, schema, err) != 0) {
        if (error)
            *error = err;
        return err.code;
    }
    const int timeout = dataLockTimeout();
    sql::Statement stored;
    int rc = stored.prepare(s.db, "SELECT 1 FROM " + schema + ".yarven_tables WHERE name = ?1");
    std::string script;
    for (const TableInFile& t : tables) {
        if (rc != SQLITE_OK)
            break;
        const std::string name = t.nameInFile.empty() ? t.description->nameInFile : t.nameInFile;
        rc = retryWhileBusy(
            [&] {
                stored.reset();
                stored.bind(1, std::string_view(name));
                return stored.step();
            },
            timeout);
        // A SELECT that stopped at a row keeps its read lock until it is reset, and that lock
        // would stand in the way of the write that follows.
        stored.reset();
        // No row means that the table is not listed yet, so its SQL joins the script. Both
        // outcomes are turned into SQLITE_OK, because the loop stops at anything else.
        if (rc == SQLITE_DONE) {
            script += schema::createAndListSql(*t.description, schema, name);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_ROW) {
            rc = SQLITE_OK;
        }
    }
    stored.finalize();
    int code = 0;
    if (rc != SQLITE_OK) {
        s.setError(err, rc, file);
        code = err.code;
    }
    if (code == 0 && !script.empty()) {
        // One transaction for all of them: one journal and one set of disk syncs.
        code = s.writeCreation(script, err, s.transaction ? s.transactionTimeoutMs : timeout);
        // Raised even when the creation failed, and once for the whole script.
        ++s.epoch;
    }
    s.release(file);
    if (error)
        *error = code ? err : DataError{};
    return code;
}

TableCopy::TableCopy(const TableDescription& description, DataSession& session)
    : desc_(description), session_(session), record_(description)
{
}

// Closing takes this copy out of the session's list and releases the file, so the session must
// still exist when an open copy is destroyed.
TableCopy::~TableCopy()
{
    if (impl_)
        close();
}

bool TableCopy::isOpen() const
{
    return impl_ != nullptr;
}
bool TableCopy::readOnly() const
{
    return impl_ && impl_->readOnly;
}

// Clears the error in both places where fail() and failSqlite() leave it, so a success never shows
// the error of an earlier call.
int TableCopy::ok()
{
    error_ = {};
    session_.lastError_ = {};
    return 0;
}

// Answers the code it was given, so that callers can return it directly. Without a detail the
// file's path stands in the error.
int TableCopy::fail(int code, const std::string& detail)
{
    error_.code = code;
    error_.fileError = detail.empty() ? path_ : detail;
    error_.diskFull = false;
    session_.lastError_ = error_;
    return code;
}

// Why a write may not start: the file is not open, opened read-only, or (for a change or a delete)
// no record is current. 0 when it may.
int TableCopy::refuseWrite(bool needsRecord)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    if (impl_->readOnly)
        return fail(DataErr::AccessDenied);
    // Row number 0 stands for "no current record": erase, empty and an outer join without a match
    // all set it.
    if (needsRecord && rowid_ == 0)
        return fail(DataErr::RecordNotAvailable);
    return 0;
}

// The code returned is the one setError derived from SQLite's result, not that result itself.
int TableCopy::failSqlite(int rc)
{
    session_.impl_->setError(error_, rc, path_);
    session_.lastError_ = error_;
    return error_.code;
}

int TableCopy::open(std::string_view path, std::string_view nameInFile, int mode)
{
    return openFile(path, nameInFile, mode, Creation::AsDescribed);
}

int TableCopy::openExisting(std::string_view path, std::string_view nameInFile, int mode)
{
    return openFile(path, nameInFile, mode, Creation::Never);
}

int TableCopy::create(std::string_view path, std::string_view nameInFile)
{
    return openFile(path, nameInFile, OpenMode::Shared, Creation::Always);
}

// Shared by open, openExisting and create, which differ only in when a missing table may be made.
// The steps are: attach the file, read the table's stored signature, create the table if allowed,
// compare signatures, and only then publish impl_. A failure on the way leaves the copy closed.
int TableCopy::openFile(std::string_view path, std::string_view nameInFile, int mode, Creation creation)
{
    if (impl_)
        return fail(DataErr::AlreadyOpen);
    std::error_code ec;
    // This normalised text is the key into s.files and the name given to attach and release, so
    // two spellings such as "a/../b" and "b" lead to one entry.
    path_ = fs::absolute(fs::path(std::string(path)), ec).lexically_normal().string();
    // The caller's name comes first, then the description's name in the file, then its label.
    name_ = nameInFile.empty() ? desc_.nameInFile : std::string(nameInFile);
    if (name_.empty())
        name_ = desc_.label;
    if (desc_.driver != FileDriver::Data)
        return fail(DataErr::Unsupported);
    mode_ = mode;
    const bool create =
        creation == Creation::Always || (creation == Creation::AsDescribed && desc_.createWhenMissing);
    // Only the low four bits of the mode decide on writing: 0x42 leaves 2 and is writable, 0x40
    // leaves 0 and is read-only.
    const bool writable = (mode & 0x0F) != 0;
    auto& s = *session_.impl_;
    std::string schema;
    DataError err;
    if (s.attach(path_, create, writable, schema, err) != 0) {
        error_ = err;
        session_.lastError_ = err;
        return err.code;
    }
    auto impl = std::make_unique<Impl>(s);
    impl->schema = schema;
    impl->table = schema + "." + sql::quoted(name_);
    // A copy opened for writing still becomes read-only when the session holds the file itself as
    // read-only.
    impl->readOnly = !writable || s.files[path_].readOnly;
    // The counter belongs to the file's entry, so copies of this session on the same file see each
    // other's writes in it.
    impl->writes = s.files[path_].writes;
    // Failures after the attach leave through here. The statements go first, so that none still
    // refers to the file when it is released.
    auto release = [&](int code, const std::string& detail = {}) {
        impl->finalizeAll();
        s.release(path_);
        return fail(code, detail);
    };

    const std::string expected = schema::signature(desc_);
    // Reports through rc: SQLITE_ROW with the signature, SQLITE_DONE when the table is not listed,
    // or an error. The statement is local, so it is given up, and its read lock with it, before a
    // creation starts.
    auto storedSignature = [&](int& rc) {
        sql::Statement st;
        std::string sig;
        rc = st.prepare(s.db, "SELECT signature FROM " + schema + ".yarven_tables WHERE name = ?1");
        if (rc != SQLITE_OK)
            return sig;
        rc = retryWhileBusy(
            [&] {
                st.reset();
                st.bind(1, std::string_view(name_));
                return st.step();
            },
            impl->timeoutMs());
        if (rc == SQLITE_ROW)
            sig = std::string(st.text(0));
        return sig;
    };
    int rc = SQLITE_OK;
    std::string stored = storedSignature(rc);
    if (rc == SQLITE_DONE) {
        if (!create)
            return release(DataErr::FileNotFound, path_ + "\\!" + name_);
        if (s.files[path_].readOnly)
            return release(DataErr::AccessDenied);
        if (s.writeCreation(schema::createAndListSql(desc_, schema, name_), err, impl->timeoutMs()) != 0)
            return release(err.code, path_ + ": " + err.fileError);
        ++s.epoch;
        // Read back instead of assumed, so a table just created passes through the same checks as
        // one found in the file.
        stored = storedSignature(rc);
    }
    // A general driver error at this point is reported as a bad data file, since the list of
    // tables could not be read; more specific codes pass unchanged.
    if (rc != SQLITE_ROW) {
        session_.impl_->setError(error_, rc, path_);
        return release(error_.code == DataErr::DriverError ? DataErr::BadDataFile : error_.code,
                       error_.fileError);
    }
    // Columns are later addressed by field number, so a table stored with another layout must not
    // be opened.
    if (stored != expected)
        return release(DataErr::BadLayout, path_ + "\\!" + name_);

    // Readers, counts and kept counts have one place more than there are keys: index 0 is the row
    // order (key -1) and key k sits at k + 1. With 3 keys that makes 4 places. Direct reads need a
    // real key, so byKey and keyValues are indexed by k itself.
    impl->readers.resize(desc_.keys.size() + 1);
    impl->byKey.resize(desc_.keys.size());
    impl->keyValues.resize(desc_.keys.size());
    impl->counts.resize(desc_.keys.size() + 1);
    impl->kept.resize(desc_.keys.size() + 1);
    // From here on isOpen() is true. Nothing after this point can fail, so no half-open copy has
    // to be undone.
    impl_ = std::move(impl);
    s.openCopies.push_back(this);
    rowid_ = 0;
    partial_ = false;
    watched_ = watchNext_ = false;
    impl_->order = -1;
    return ok();
}

int TableCopy::setFileCache(int kibibytes)
{
    if (!isOpen())
        return fail(DataErr::FileNotOpen);
    if (kibibytes <= 0)
        return fail(DataErr::Unsupported);
    // SQLite reads a negative cache_size as kibibytes and a positive one as pages, hence the
    // minus: 2048 becomes "cache_size = -2048".
    const int rc =
        sqlite3_exec(session_.impl_->db,
                     ("PRAGMA " + impl_->schema + ".cache_size = -" + std::to_string(kibibytes)).c_str(),
                     nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return failSqlite(rc);
    session_.impl_->files[path_].cacheChanged = true;
    return ok();
}

int TableCopy::close()
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    // Statements and readers are given up before the file is released, and path_ is still needed
    // for that release.
    impl_->finalizeAll();
    impl_.reset();
    auto& copies = session_.impl_->openCopies;
    copies.erase(std::remove(copies.begin(), copies.end(), this), copies.end());
    session_.impl_->release(path_);
    rowid_ = 0;
    partial_ = false;
    return ok();
}

namespace {

// Answers the reader of one order, made and configured on first use and then kept, so each order
// remembers its own place. Key -1 reads in row order and uses place 0. The number of columns is
// that of the fields plus the leading ones before the first field.
KeysetReader& readerOf(TableCopy::Impl& impl, const TableDescription& d, int key)
{
    auto& slot = impl.readers[std::size_t(key + 1)];
    if (!slot)
        slot = std::make_unique<KeysetReader>();
    KeysetReader& r = *slot;
    if (!r.configured()) {
        auto terms = schema::keyTerms(d, key);
        r.configure(impl.s.db, "SELECT " + schema::selectColumns(d) + " FROM " + impl.table,
                    schema::keyCondition(d, key), std::move(terms),
                    int(d.fields.size()) + schema::FirstFieldColumn);
    }
    return r;
}

} // namespace

int TableCopy::readingOrder() const
{
    return impl_ ? impl_->order : -1;
}

std::shared_ptr<const ReaderPlace> TableCopy::readingPlace() const
{
    if (!impl_)
        return nullptr;
    // The caller gets a copy, which stays as it is when the reader moves on or the table is
    // closed. An order not read yet has its reader made here.
    return std::make_shared<ReaderPlace>(readerOf(*impl_, desc_, impl_->order).place());
}

int TableCopy::setReadingPlace(int key, const ReaderPlace& place)
{
    // setStart checks the key and makes it the current order; the saved place then replaces the
    // start.
    if (const int e = setStart(key))
        return e;
    readerOf(*impl_, desc_, key).setPlace(place);
    return 0;
}

int TableCopy::setStart(int key)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    if (key < -1 || key >= int(desc_.keys.size()))
        return fail(DataErr::Unsupported);
    // Key -1, the row order, is accepted here. Storing the order is what makes the next
    // readSequential use this reader.
    readerOf(*impl_, desc_, key).setStart();
    impl_->order = key;
    return ok();
}

int TableCopy::setEnd(int key)
{
    if (const int e = setStart(key))
        return e;
    readerOf(*impl_, desc_, key).setEnd();
    return 0;
}

int TableCopy::setAtBuffer(int key)
{
    return setRangeAtBuffer(key, 0);
}

int TableCopy::setRangeAtBuffer(int key, int prefix)
{
    if (const int e = setStart(key))
        return e;
    // The values come from the buffer, in the order of the key's components, and the closing rowid
    // term is not given. The row order has just one term, the current row number, and no prefix to
    // hold to.
    SqlRow values;
    if (key >= 0)
        for (const auto& c : desc_.keys[std::size_t(key)].components)
            values.push_back(schema::storedValue(desc_.fields[c.field], record_.slot(c.field)));
    else
        values.push_back(SqlValue{SqlValue::Integer, rowid_, 0, {}});
    readerOf(*impl_, desc_, key).setAt(std::move(values), true, key >= 0 ? prefix : 0);
    return 0;
}

// Places the reader at a position made by position(), for this order or another one. The order is
// switched before the position is decoded, so after a malformed one the reader stands at the start
// of the new order and the answer is RecordNotFound.
int TableCopy::setAtPosition(int key, std::string_view position)
{
    if (const int e = setStart(key))
        return e;
    int storedKey = 0;
    SqlRow values;
    KeysetReader& r = readerOf(*impl_, desc_, key);
    if (!decodePosition(position, storedKey, values))
        return fail(DataErr::RecordNotFound);
    // Same order: the stored values are the terms themselves, and values beyond their number are
    // cut off. A position with too few of them is treated like one of another order and looked up
    // by its row number.
    if (storedKey == key && values.size() >= r.terms().size()) {
        values.resize(r.terms().size());
        // Back at the record read last (a list refilled around the record it found): the rows read
        // ahead after it serve again, the record itself first (unless it was since read in part:
        // its stored row then lacks fields).
        if (!partial_ && r.resumeAt(values, impl_->row))
            return ok();
    } else {
        // A position in another order: its record gives the values of this one.
        if (const int e = getAt(position))
            return e;
        // getAt has just put the whole record into impl_->row, so each term's value is taken from
        // its column there. As a side effect that record is now in the buffer and current.
        values.clear();
        for (const auto& t : r.terms())
            values.push_back(impl_->row[std::size_t(t.column)]);
    }
    r.setAt(std::move(values), true);
    return ok();
}

// Takes this table's part out of a wider row, such as that of a join. base is the column of its
// row number: with base 10 the change count is at 11 and the fields follow.
void TableCopy::loadRow(const std::vector<SqlValue>& row, int base)
{
    if (row[std::size_t(base)].type == SqlValue::Null) {
        // No matching record in an outer join.
        record_.clear();
        rowid_ = 0;
        partial_ = false;
        return;
    }
    takeRow(row, std::size_t(base));
    // Only this table's slice is kept, moved to column 0, the layout that position() and
    // readFits() expect.
    if (impl_)
        impl_->row.assign(row.begin() + base,
                          row.begin() + base + schema::FirstFieldColumn + long(desc_.fields.size()));
}

// Loads only some fields from a row. taken pairs a field with its column in the whole row, not
// counted from base, and must be sorted by field without repeats, because the loop below walks it
// alongside the fields with a single iterator.
void TableCopy::loadSome(const std::vector<SqlValue>& row, int base,
                         const std::vector<std::pair<int, int>>& taken)
{
    if (row[std::size_t(base)].type == SqlValue::Null) {
        // No matching record in an outer join.
        record_.clear();
        rowid_ = 0;
        partial_ = false;
        return;
    }
    const std::size_t n = desc_.fields.size();
    SqlRow* stored = impl_ ? &impl_->row : nullptr;
    if (stored) {
        stored->resize(n + schema::FirstFieldColumn);
        copyValue((*stored)[0], row[std::size_t(base)]);
        copyValue((*stored)[1], row[std::size_t(base) + 1]);
    }
    // A record read in part is never written back: its stored row keeps only what positions in
    // its orders need, the fields of its keys; the others stay NULL.
    if (keyFields_.empty()) {
        // Built once per copy: a flag for each field, 1 when some key uses it.
        keyFields_.assign(n, 0);
        for (const auto& k : desc_.keys)
            for (const auto& c : k.components)
                keyFields_[std::size_t(c.field)] = 1;
    }
    // A read of the same fields as the last read in part finds the fields that read left blank
    // (and NULL in the stored row) as it left them, but for those written since: only those are
    // blanked again (a list reads row after row this way; a look-up writes its key between reads).
    const bool again = partial_ && partTaken_ == taken;
    // If this condition were dropped, a field set by the program between two reads would keep that
    // value although the record was never asked for it.
    if (again && partWrites_ == record_.writes()) {
        // Nothing written since: the fields read are all that changes.
        for (const auto& [f, column] : taken) {
            const SqlValue& v = row[std::size_t(column)];
            schema::loadStored(desc_.fields[std::size_t(f)], record_.slot(f), v);
            if (stored && keyFields_[std::size_t(f)])
                (*stored)[std::size_t(f) + schema::FirstFieldColumn] = v;
        }
    } else {
        // With fields 0 to 3 and taken naming 1 and 3, the iterator waits at 1 while field 0 is
        // blanked, moves to 3 after field 1, and ends after field 3.
        auto next = taken.begin();
        for (std::size_t f = 0; f < n; ++f) {
            const FieldDescription& field = desc_.fields[f];
            SqlValue* kept = stored ? &(*stored)[f + schema::FirstFieldColumn] : nullptr;
            const bool read = next != taken.end() && std::size_t(next->first) == f;
            if (read) {
                const SqlValue& v = row[std::size_t(next->second)];
                schema::loadStored(field, record_.slot(int(f)), v);
                ++next;
                if (kept && keyFields_[f]) {
                    *kept = v;
                    continue;
                }
            } else if (!again || record_.writtenAt(int(f)) > partWrites_) {
                schema::loadBlank(field, record_.slot(int(f)));
            }
            // Reached by fields that were not read or belong to no key. A repeated read skips it,
            // since they are NULL in the stored row already.
            if (kept && !again) {
                kept->type = SqlValue::Null;
                kept->i = 0;
                kept->r = 0;
                kept->s.clear();
            }
        }
    }
    madeCurrent(row[std::size_t(base)].i, row[std::size_t(base) + 1].i, true);
    if (!again)
        partTaken_ = taken;
    // Taken last: the loads above raised the record's count themselves, and an earlier number
    // would make them look like changes by the program.
    partWrites_ = record_.writes();
}

// The record whose row number and change count these are is the current one, read whole or in part.
void TableCopy::madeCurrent(std::int64_t rowid, std::int64_t rev, bool partial)
{
    rowid_ = rowid;
    partial_ = partial;
    rev_ = rev;
    // The request to watch is spent on one record: it passes to the record just read and has to be
    // made again for the next.
    watched_ = watchNext_;
    watchNext_ = false;
}

// The whole record at row[base] (its row number, change count, then every field) into the buffer.
void TableCopy::takeRow(const std::vector<SqlValue>& row, std::size_t base)
{
    for (std::size_t f = 0; f < desc_.fields.size(); ++f)
        schema::loadStored(desc_.fields[f], record_.slot(int(f)), row[base + f + schema::FirstFieldColumn]);
    madeCurrent(row[base].i, row[base + 1].i, false);
}

// One step along the current order. Both ends of the order answer RecordNotAvailable, unlike the
// direct reads, which answer RecordNotFound.
int TableCopy::readSequential(bool backward)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    KeysetReader& r = readerOf(*impl_, desc_, impl_->order);
    r.setFirstBatch(readAhead_);
    // The row lands in impl_->row, from where takeRow fills the buffer. The stamp lets the reader
    // tell whether rows it read ahead were taken before a later write.
    const int rc = r.read(backward, impl_->readStamp(), impl_->timeoutMs(), impl_->row);
    if (rc == SQLITE_DONE)
        return fail(DataErr::RecordNotAvailable);
    if (rc != SQLITE_ROW)
        return failSqlite(rc);
    takeRow(impl_->row, 0);
    return ok();
}

bool TableCopy::readFits() const
{
    // Without a complete stored row there is nothing to object to, so the answer is true.
    if (!impl_ || impl_->row.size() < desc_.fields.size() + schema::FirstFieldColumn)
        return true;
    for (std::size_t f = 0; f < desc_.fields.size(); ++f)
        if (!schema::fits(desc_.fields[f], impl_->row[f + schema::FirstFieldColumn]))
            return false;
    return true;
}

std::uint64_t TableCopy::fileWrites() const
{
    // Relaxed order is enough, as the number is only compared and guards no other data.
    return impl_ ? impl_->writes->load(std::memory_order_relaxed) : 0;
}

// Does nothing for an order that has no reader yet, since nothing can have been read ahead there.
void TableCopy::holdReadAhead()
{
    if (impl_ && impl_->order + 1 < int(impl_->readers.size()) &&
        impl_->readers[std::size_t(impl_->order + 1)])
        impl_->readers[std::size_t(impl_->order + 1)]->hold();
}

int TableCopy::next()
{
    return readSequential(false);
}
int TableCopy::previous()
{
    return readSequential(true);
}

namespace {

// Runs a one-row query: SQLITE_ROW with the row in `into`, SQLITE_DONE, or an error.
int fetchOne(TableCopy::Impl& impl, sql::Statement& st, const std::function<void()>& bind, int columns,
             SqlRow& into)
{
    int rc = retryWhileBusy(
        [&] {
            // Each try starts from a reset statement with its values bound anew, since a busy step
            // leaves nothing to continue.
            st.reset();
            bind();
            return st.step();
        },
        impl.timeoutMs());
    // The columns have to be copied out before the reset, which makes them invalid and lets go of
    // the read lock.
    if (rc == SQLITE_ROW)
        readRow(st, columns, into);
    st.reset();
    return rc;
}

} // namespace

// The condition of a direct read by the key: its fields equal to ?1.. and its own condition.
std::string TableCopy::keyWhere(int key) const
{
    // For a key of two fields with a condition this gives "a = ?1 AND b = ?2 AND (cond)". The
    // parameter numbers follow the components, the order in which fetchByKey binds them.
    const auto& k = desc_.keys[std::size_t(key)];
    std::string where;
    int n = 1;
    for (const auto& c : k.components) {
        where += where.empty() ? "" : " AND ";
        where += schema::fieldExpr(desc_, c.field, k.caseInsensitive) + " = ?" + std::to_string(n++);
    }
    if (const auto cond = schema::keyCondition(desc_, key); !cond.empty())
        where += " AND (" + cond + ")";
    return where;
}

// Runs the direct read by the key whose values stand in the buffer; the row in `into`.
int TableCopy::fetchByKey(int key, sql::Statement& st, int columns, SqlRow& into)
{
    const auto& k = desc_.keys[std::size_t(key)];
    // Declared outside the lambda so that the values live through all retries, as the binding does
    // not copy their texts.
    SqlRow values;
    for (const auto& c : k.components)
        values.push_back(schema::storedValue(desc_.fields[c.field], record_.slot(c.field)));
    return fetchOne(
        *impl_, st,
        [&] {
            for (std::size_t i = 0; i < values.size(); ++i)
                bindValue(st, int(i) + 1, values[i]);
        },
        columns, into);
}

// Reads the record whose key fields equal those in the buffer. Where several records share the
// key, the lowest row number wins. Each key's statement is prepared on its first use and kept.
int TableCopy::get(int key)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    if (key < 0 || key >= int(desc_.keys.size()))
        return fail(DataErr::Unsupported);
    sql::Statement& st = impl_->byKey[std::size_t(key)];
    if (!st)
        if (int rc = st.prepare(session_.impl_->db, "SELECT " + schema::selectColumns(desc_) + " FROM " +
                                                        impl_->table + " WHERE " + keyWhere(key) +
                                                        " ORDER BY rowid LIMIT 1"))
            return failSqlite(rc);
    return takeFetched(fetchByKey(key, st, int(desc_.fields.size()) + schema::FirstFieldColumn, impl_->row));
}

// Like get(), but loads only the fields asked for and those of the keys, and blanks the rest of
// the buffer. The record then counts as partly read, so put() refuses it.
int TableCopy::getFields(int key, const std::vector<int>& fields)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    if (key < 0 || key >= int(desc_.keys.size()))
        return fail(DataErr::Unsupported);
    // The list is compared as it was asked, order included: {1, 3} and {3, 1} get a statement
    // each.
    auto some = std::find_if(impl_->byKeySome.begin(), impl_->byKeySome.end(),
                             [&](const Impl::SomeFields& s) { return s.key == key && s.asked == fields; });
    if (some == impl_->byKeySome.end()) {
        // Every key's fields are read too: the record's position in any order stays exact.
        std::vector<int> read;
        for (const int f : fields)
            if (f >= 0 && f < int(desc_.fields.size()))
                read.push_back(f);
        for (const auto& k : desc_.keys)
            for (const auto& c : k.components)
                read.push_back(c.field);
        // loadSome needs ascending fields without repeats. Asking for {5, 2} with key fields 2 and
        // 0 gives 0, 2, 5.
        std::sort(read.begin(), read.end());
        read.erase(std::unique(read.begin(), read.end()), read.end());
        const auto& names = schema::columnNames(desc_);
        std::string columns = "rowid, __rev";
        for (const int f : read)
            columns += ", " + sql::quoted(names[std::size_t(f)]);
        sql::Statement st;
        if (int rc =
                st.prepare(session_.impl_->db, "SELECT " + columns + " FROM " + impl_->table + " WHERE " +
                                                   keyWhere(key) + " ORDER BY rowid LIMIT 1"))
            return failSqlite(rc);
        std::vector<std::pair<int, int>> taken;
        // The row number and the change count come first, so fields 0, 2, 5 stand in columns 2, 3,
        // 4.
        for (std::size_t j = 0; j < read.size(); ++j)
            taken.emplace_back(read[j], int(j) + schema::FirstFieldColumn);
        some =
            impl_->byKeySome.insert(impl_->byKeySome.end(), {key, fields, std::move(taken), std::move(st)});
    }
    sql::Statement& st = some->st;
    // Read into a row of its own, because loadSome puts impl_->row together from it in the full
    // layout.
    const int rc = fetchByKey(key, st, schema::FirstFieldColumn + int(some->taken.size()), impl_->fetched);
    if (rc != SQLITE_ROW)
        return takeFetched(rc);
    loadSome(impl_->fetched, 0, some->taken);
    return ok();
}

// Finds the first record in key order whose leading prefix fields equal the buffer's, and writes
// all fields of that key into the buffer. The record does not become current: the row number and
// the stored row stay those of the earlier read.
int TableCopy::firstKeyValues(int key, int prefix)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    if (key < 0 || key >= int(desc_.keys.size()) || prefix < 1 ||
        prefix > int(desc_.keys[std::size_t(key)].components.size()))
        return fail(DataErr::Unsupported);
    const auto& k = desc_.keys[std::size_t(key)];
    // One statement for each length of prefix, so prefix 2 uses index 1. The resize changes
    // nothing after the first call.
    auto& statements = impl_->keyValues[std::size_t(key)];
    statements.resize(k.components.size());
    sql::Statement& st = statements[std::size_t(prefix - 1)];
    if (!st) {
        const auto& names = schema::columnNames(desc_);
        std::string columns, where = schema::keyCondition(desc_, key), order;
        where = where.empty() ? where : "(" + where + ")";
        // All components are selected but only the first ones are compared: key (A, B, C) with
        // prefix 1 selects A, B, C where A = ?1.
        for (std::size_t j = 0; j < k.components.size(); ++j) {
            const int field = k.components[j].field;
            columns += (j == 0 ? "" : ", ") + sql::quoted(names[std::size_t(field)]);
            if (j < std::size_t(prefix))
                where += (where.empty() ? "" : " AND ") + schema::fieldExpr(desc_, field, k.caseInsensitive) +
                         " = ?" + std::to_string(j + 1);
        }
        // Ordering by the key's own terms, with their directions, is what makes the single row the
        // first one of the key.
        for (const auto& t : schema::keyTerms(desc_, key))
            order += (order.empty() ? "" : ", ") + t.expr + (t.descending ? " DESC" : " ASC");
        if (int rc =
                st.prepare(session_.impl_->db, "SELECT " + columns + " FROM " + impl_->table + " WHERE " +
                                                   where + " ORDER BY " + order + " LIMIT 1"))
            return failSqlite(rc);
    }
    // The values stay alive while the statement runs: it binds their texts without copying them.
    SqlRow bound, values;
    for (int j = 0; j < prefix; ++j) {
        const int field = k.components[std::size_t(j)].field;
        bound.push_back(schema::storedValue(desc_.fields[std::size_t(field)], record_.slot(field)));
    }
    const int rc = retryWhileBusy(
        [&] {
            st.reset();
            for (std::size_t j = 0; j < bound.size(); ++j)
                bindValue(st, int(j) + 1, bound[j]);
            return st.step();
        },
        impl_->timeoutMs());
    if (rc == SQLITE_ROW)
        readRow(st, int(k.components.size()), values);
    // The values were copied by readRow, so the statement can be reset before the result is
    // judged.
    st.reset();
    if (rc == SQLITE_DONE)
        return fail(DataErr::RecordNotFound);
    if (rc != SQLITE_ROW)
        return failSqlite(rc);
    for (std::size_t j = 0; j < k.components.size(); ++j) {
        const int field = k.components[j].field;
        schema::loadStored(desc_.fields[std::size_t(field)], record_.slot(field), values[j]);
    }
    return ok();
}

// The record a single-row fetch answered (rc its last step): 35 when there was none.
int TableCopy::takeFetched(int rc)
{
    if (rc == SQLITE_DONE)
        return fail(DataErr::RecordNotFound);
    if (rc != SQLITE_ROW)
        return failSqlite(rc);
    takeRow(impl_->row, 0);
    return ok();
}

// Reads the record named by a position of whatever order: only the row number at its end is used,
// and the key is decoded but not compared. A record whose key fields changed since is therefore
// still found.
int TableCopy::getAt(std::string_view position)
{
    if (!impl_)
        return fail(DataErr::FileNotOpen);
    int key = 0;
    SqlRow values;
    if (!decodePosition(position, key, values) || values.back().type != SqlValue::Integer)
        return fail(DataErr::RecordNotFound);
    const std::int64_t rowid = values.back().i;
    // The statement's text is built once: a list reads its selected record this way at every step.
    if (!impl_->byRowid)
        if (int rc = impl_->prepare(impl_->byRowid, "SELECT " + schema::selectColumns(desc_) + " FROM " +
                                                        impl_->table + " WHERE rowid = ?1"))
            return failSqlite(rc);
    const int columns = int(desc_.fields.size()) + schema::FirstFieldColumn;
    const int rc = fetchOne(
        *impl_, impl_->byRowid, [&] { impl_->byRowid.bind(1, rowid); }, columns, impl_->row);
    return takeFetched(rc);
}

std::string TableCopy::position(int key) const
{
    std::string out;
    position(key, out);
    return out;
}

void TableCopy::position(int key, std::string& out) const
{
    out.clear();
    // With no current record or an unknown key the text stays empty, which decodePosition refuses
    // for want of a semicolon.
    if (!impl_ || rowid_ == 0 || key < -1 || key >= int(desc_.keys.size()))
        return;
    // "<key>;" and the values, appended without copying them.
    char buf[16];
    // The longest int takes 11 characters with its sign, so 16 are enough and the conversion
    // cannot fail.
    out.append(buf, std::size_t(std::to_chars(buf, buf + sizeof buf, key).ptr - buf));
    out += ';';
    if (key >= 0)
        for (const auto& c : desc_.keys[std::size_t(key)].components) {
            // The stored row goes before the buffer: the program may have changed the buffer
            // since, and the position has to name the place where the record was read.
            const std::size_t column = c.field + std::size_t(schema::FirstFieldColumn);
            if (impl_->row.size() > column)
                appendValue(out, impl_->row[column]);
            else
                appendValue(out, schema::storedValue(desc_.fields[c.field], record_.slot(c.field)));
        }
    // The row number tells apart records with equal key values, and it is the part that getAt
    // reads.
    appendValue(out, SqlValue{SqlValue::Integer, rowid_, 0, {}});
}

namespace {

// Counts of records shared by the connections of the process, by file, table and key, with the
// process's count of writes to the file and the file's committed stamp they were taken at. Only the
// GUI thread uses data sessions, so the table needs no lock.
struct SharedCount {
    std::uint64_t writes = 0;
    CommittedStamp stamp;
    std::int64_t records = 0;
};
std::map<std::string, SharedCount>& sharedCounts()
{
    static std::map<std::string, SharedCount> counts;
    return counts;
}

} // namespace

// Answers from the nearest source that still holds: this copy's kept count, then the count shared
// by the process, then a count(*) over the table. A key with a condition counts only the records
// that meet it.
DataResult<std::int64_t> TableCopy::count(int key)
{
    if (!impl_) {
        fail(DataErr::FileNotOpen);
        return error_;
    }
    if (key < -1 || key >= int(desc_.keys.size())) {
        fail(DataErr::Unsupported);
        return error_;
    }
    // The file's change stamp: the count is taken again only when it moved.
    auto& kept = impl_->kept[std::size_t(key + 1)];
    const std::uint64_t writes = impl_->readStamp();
    std::int64_t version = 0;
    // SQLite's data_version changes when another connection commits but not for this connection's
    // own writes, so it is compared together with the stamp of those.
    if (impl_->prepare(impl_->dataVersion, "PRAGMA " + impl_->schema + ".data_version") == SQLITE_OK &&
        retryWhileBusy(
            [&] {
                impl_->dataVersion.reset();
                return impl_->dataVersion.step();
            },
            impl_->timeoutMs()) == SQLITE_ROW) {
        version = impl_->dataVersion.int64(0);
    } else {
        // Without a version nothing shows whether the kept count still holds, so it is dropped.
        kept.valid = false;
    }
    impl_->dataVersion.reset();
    if (kept.valid && kept.writes == writes && kept.dataVersion == version) {
        ok();
        return kept.records;
    }
    // Marked invalid before counting, so that a failure below leaves no old count behind.
    kept.valid = false;
    // Outside a transaction a count is shared by every connection of the process: a list opened
    // again in a new window (each program thread has its own connection) does not count again while
    // nothing committed a change to the file. Inside one, the transaction's own writes count.
    const bool shareable = !impl_->s.transaction;
    // The write count and the stamp are read before the records are counted. A change that lands
    // in between then makes the shared entry look outdated, never newer than it is.
    const std::uint64_t fileWrites = impl_->writes->load(std::memory_order_relaxed);
    const CommittedStamp stamp = shareable ? committedStamp(path_) : CommittedStamp{};
    const std::string sharedKey = path_ + '\n' + name_ + '\n' + std::to_string(key);
    if (stamp.valid) {
        const auto it = sharedCounts().find(sharedKey);
        if (it != sharedCounts().end() && it->second.writes == fileWrites && it->second.stamp == stamp) {
            // A version of 0 means that it could not be read, and such a count is not marked valid
            // for the next call.
            kept = {version != 0, writes, version, it->second.records};
            ok();
            return it->second.records;
        }
    }
    sql::Statement& st = impl_->counts[std::size_t(key + 1)];
    if (!st) {
        std::string text = "SELECT count(*) FROM " + impl_->table;
        if (const auto cond = schema::keyCondition(desc_, key); !cond.empty())
            text += " WHERE " + cond;
        if (int rc = st.prepare(session_.impl_->db, text)) {
            failSqlite(rc);
            return error_;
        }
    }
    std::int64_t n = 0;
    const int rc = retryWhileBusy(
        [&] {
            st.reset();
            return st.step();
        },
        impl_->timeoutMs());
    if (rc == SQLITE_ROW)
        n = st.int64(0);
    st.reset();
    if (rc != SQLITE_ROW) {
        failSqlite(rc);
        return error_;
    }
    kept = {version != 0, writes, version, n};
    if (stamp.valid)
        sharedCounts()[sharedKey] = {fileWrites, stamp, n};
    ok();
    return n;
}

namespace {

// Runs a write statement: SQLite's result, with busy files waited for.
int runWrite(TableCopy::Impl& impl, sql::Statement& st, const std::function<void()>& bind)
{
    // SQLite may roll a transaction back by itself when a statement fails for want of disk space,
    // of memory or on an I/O error. A write after that would commit on its own, outside the
    // transaction the caller still believes open: it is refused instead.
    if (impl.s.transaction && sqlite3_get_autocommit(impl.s.db))
        return SQLITE_ABORT_ROLLBACK;
    // Counted before the statement runs, so a write that fails is counted as well; that only makes
    // others read again.
    impl.s.noteWrite(*impl.writes);
    const int rc = retryWhileBusy(
        [&] {
            st.reset();
            bind();
            return st.step();
        },
        impl.timeoutMs());
    // Ends the statement whatever its result. The caller gets the code of the step, not that of
    // the reset.
    st.reset();
    return rc;
}

// Rebuilds the stored row from the buffer after a write, in the layout of a read, so that
// position() works without reading the record back.
void rememberStored(TableCopy::Impl& impl, const TableDescription& d, const Record& rec, std::int64_t rowid,
                    std::int64_t rev)
{
    impl.row.resize(d.fields.size() + schema::FirstFieldColumn);
    impl.row[0] = SqlValue{SqlValue::Integer, rowid, 0, {}};
    impl.row[1] = SqlValue{SqlValue::Integer, rev, 0, {}};
    for (std::size_t f = 0; f < d.fields.size(); ++f)
        impl.row[f + schema::FirstFieldColumn] = schema::storedValue(d.fields[f], rec.slot(int(f)));
}

} // namespace

// Inserts the buffer as a new record and makes it current. It needs no current record and also
// accepts a buffer filled by a partial read.
int TableCopy::add()
{
    if (int refused = refuseWrite(false))
        return refused;
    if (!impl_->insert) {
        if (int rc = impl_->insert.prepare(session_.impl_->db, schema::insertSql(desc_, impl_->table)))
            return failSqlite(rc);
    }
    const int rc = runWrite(*impl_, impl_->insert, [&] {
        for (std::size_t f = 0; f < desc_.fields.size(); ++f)
            schema::bindStored(impl_->insert, int(f) + 1, desc_.fields[f], record_.slot(int(f)));
    });
    if (rc != SQLITE_DONE)
        return failSqlite(rc);
    rowid_ = sqlite3_last_insert_rowid(session_.impl_->db);
    partial_ = false;
    // The new row's change count is taken as 0 without reading it back, and a later watched put
    // compares against it.
    rev_ = 0;
    watched_ = false;
    rememberStored(*impl_, desc_, record_, rowid_, rev_);
    return ok();
}

// Writes the whole buffer over the current record. For a watched record the change count is part
// of the condition, so a write by someone else in between is noticed instead of overwritten.
int TableCopy::put()
{
    if (int refused = refuseWrite(true))
        return refused;
    // The fields a partial read left blank would be written over the stored ones.
    if (partial_)
        return fail(DataErr::RecordNotAvailable, "запись прочитана не целиком: " + path_);
    const int n = int(desc_.fields.size());
    // The two forms differ in their text and are cached apart, so changing between watched and
    // unwatched records prepares nothing again.
    sql::Statement& st = watched_ ? impl_->updateWatched : impl_->update;
    if (!st) {
        const auto& names = schema::columnNames(desc_);
        std::string text = "UPDATE " + impl_->table + " SET __rev = __rev + 1";
        for (int i = 0; i < n; ++i)
            text += ", " + sql::quoted(names[std::size_t(i)]) + " = ?" + std::to_string(i + 1);
        // With 2 fields these are ?1 and ?2, the row number is ?3 and, for a watched record, the
        // change count is ?4.
        text += " WHERE rowid = ?" + std::to_string(n + 1);
        if (watched_)
            text += " AND __rev = ?" + std::to_string(n + 2);
        if (int rc = st.prepare(session_.impl_->db, text))
            return failSqlite(rc);
    }
    const int rc = runWrite(*impl_, st, [&] {
        for (int f = 0; f < n; ++f)
            schema::bindStored(st, f + 1, desc_.fields[std::size_t(f)], record_.slot(f));
        st.bind(n + 1, rowid_);
        if (watched_)
            st.bind(n + 2, rev_);
    });
    if (rc != SQLITE_DONE)
        return failSqlite(rc);
    // An UPDATE that matches no row still succeeds in SQLite, so only the number of changed rows
    // shows that the record was not written.
    if (sqlite3_changes(session_.impl_->db) == 0) {
        if (!watched_)
            return fail(DataErr::RecordNotAvailable);
        // Either the record is gone or another connection wrote it since it was read.
        if (int prc = impl_->prepare(impl_->revOf, "SELECT __rev FROM " + impl_->table + " WHERE rowid = ?1"))
            return failSqlite(prc);
        // A row here means that the record exists with another change count, hence ChangedByOther;
        // without one it was deleted.
        const int qrc = runWrite(*impl_, impl_->revOf, [&] { impl_->revOf.bind(1, rowid_); });
        return fail(qrc == SQLITE_ROW ? DataErr::ChangedByOther : DataErr::RecordNotAvailable);
    }
    // Follows the statement's "__rev + 1", so that a second put of the same watched record finds
    // its count again.
    ++rev_;
    rememberStored(*impl_, desc_, record_, rowid_, rev_);
    return ok();
}

// Deletes by row number alone; the change count is not compared, even for a watched record.
int TableCopy::erase()
{
    if (int refused = refuseWrite(true))
        return refused;
    if (int rc = impl_->prepare(impl_->remove, "DELETE FROM " + impl_->table + " WHERE rowid = ?1"))
        return failSqlite(rc);
    const int rc = runWrite(*impl_, impl_->remove, [&] { impl_->remove.bind(1, rowid_); });
    if (rc != SQLITE_DONE)
        return failSqlite(rc);
    // Zero rows means that the record had already gone. The copy has no current record in either
    // case, though the buffer keeps its values.
    const bool gone = sqlite3_changes(session_.impl_->db) > 0;
    rowid_ = 0;
    partial_ = false;
    watched_ = false;
    return gone ? ok() : fail(DataErr::RecordNotAvailable);
}

int TableCopy::empty()
{
    if (int refused = refuseWrite(false))
        return refused;
    if (int rc = impl_->prepare(impl_->emptyAll, "DELETE FROM " + impl_->table))
        return failSqlite(rc);
    const int rc = runWrite(*impl_, impl_->emptyAll, [] {});
    // Raised whether or not the delete worked, before the result is looked at.
    ++session_.impl_->epoch;
    if (rc != SQLITE_DONE)
        return failSqlite(rc);
    rowid_ = 0;
    partial_ = false;
    return ok();
}

// Runs a statement without parameters that writes the table.
int runTableWrite(TableCopy::Impl& impl, sql::Statement& st)
{
    // Callable from outside this source, unlike runWrite, and gives such statements the same check
    // for a lost transaction, the same counting and the same waiting.
    return runWrite(impl, st, [] {});
}

} // namespace rt
