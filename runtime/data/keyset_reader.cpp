#include "runtime/data/keyset_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "runtime/data/data_session_impl.h"
#include "runtime/values/number_text.h"

namespace rt {

namespace {
// Rows read ahead after a positioning: a page of a list or more; doubled at each refill. After the
// session wrote (a scan that deletes or rewrites as it goes), reading ahead starts small again.
constexpr int FirstBatch = 64;
constexpr int BatchAfterWrite = 4;
// The most rows one refill reads: each refill runs its statement again (taking the file's lock and
// checking it anew), which a long scan would otherwise do every few hundred rows.
constexpr int LargestBatch = 1024;
} // namespace

void bindValue(sql::Statement& st, int index, const SqlValue& v)
{
    switch (v.type) {
    case SqlValue::Null:
        sqlite3_bind_null(st.get(), index);
        break;
    case SqlValue::Integer:
        st.bind(index, v.i);
        break;
    case SqlValue::Real:
        st.bind(index, v.r);
        break;
    case SqlValue::Text:
        st.bindStatic(index, v.s);
        break;
    }
}

void appendValue(std::string& out, const SqlValue& v)
{
    // Every row a list shows gets a position: integers and lengths go through to_chars, not printf.
    char buf[40];
    switch (v.type) {
    case SqlValue::Null:
        out += "n;";
        break;
    case SqlValue::Integer: {
        buf[0] = 'i';
        char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, v.i).ptr;
        *end++ = ';';
        out.append(buf, std::size_t(end - buf));
        break;
    }
    case SqlValue::Real: {
        out += 'r' + significantText(v.r, 17) + ';';
        break;
    }
    case SqlValue::Text: {
        buf[0] = 't';
        char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, v.s.size()).ptr;
        *end++ = ':';
        out.append(buf, std::size_t(end - buf));
        out += v.s;
        out += ';';
        break;
    }
    }
}

std::string encodeValues(const SqlRow& values)
{
    std::string out;
    for (const auto& v : values)
        appendValue(out, v);
    return out;
}

bool decodeValues(std::string_view text, SqlRow& values)
{
    values.clear();
    std::size_t p = 0;
    while (p < text.size()) {
        SqlValue v;
        const char tag = text[p++];
        if (tag == 't') {
            const auto colon = text.find(':', p);
            if (colon == std::string_view::npos)
                return false;
            std::size_t n = 0;
            if (const auto r = std::from_chars(text.data() + p, text.data() + colon, n);
                r.ec != std::errc() || r.ptr != text.data() + colon)
                return false;
            if (n > text.size() - colon - 1)
                return false;
            v.type = SqlValue::Text;
            v.s.assign(text.substr(colon + 1, n));
            p = colon + 1 + n;
        } else {
            const auto end = text.find(';', p);
            if (end == std::string_view::npos)
                return false;
            if (tag == 'i') {
                v.type = SqlValue::Integer;
                if (const auto r = std::from_chars(text.data() + p, text.data() + end, v.i);
                    r.ec != std::errc() || r.ptr != text.data() + end)
                    return false;
            } else if (tag == 'r') {
                v.type = SqlValue::Real;
                v.r = leadingDouble(text.substr(p, end - p));
            } else if (tag != 'n') {
                return false;
            }
            p = end;
        }
        if (p >= text.size() || text[p] != ';')
            return false;
        ++p;
        values.push_back(std::move(v));
    }
    return true;
}

namespace {

// One column's value, overwritten in place so that a value read again keeps its text's storage. The
// column is taken once as SQLite's value, whose type and content are then read without going through
// the statement again (an unprotected value, which the session's connection, used by one OS thread
// and opened without a mutex, may read so).
void readValue(const sql::Statement& st, int column, SqlValue& v)
{
    sqlite3_value* value = sqlite3_column_value(st.get(), column);
    const int type = sqlite3_value_type(value);
    v.blob = type == SQLITE_BLOB;
    switch (type) {
    case SQLITE_INTEGER:
        v.type = SqlValue::Integer;
        v.i = sqlite3_value_int64(value);
        v.r = 0;
        v.s.clear();
        break;
    case SQLITE_FLOAT:
        v.type = SqlValue::Real;
        v.i = 0;
        v.r = sqlite3_value_double(value);
        v.s.clear();
        break;
    case SQLITE_NULL:
        v.type = SqlValue::Null;
        v.i = 0;
        v.r = 0;
        v.s.clear();
        break;
    default: {
        v.type = SqlValue::Text;
        v.i = 0;
        v.r = 0;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        v.s.assign(text ? text : "", text ? std::size_t(sqlite3_value_bytes(value)) : 0);
        break;
    }
    }
}

} // namespace

void readRow(const sql::Statement& st, int columns, SqlRow& row)
{
    // The row's values are overwritten in place, so that a row read again keeps its texts' storage.
    row.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c)
        readValue(st, c, row[std::size_t(c)]);
}

void readRow(const sql::Statement& st, const std::vector<int>& at, SqlRow& row)
{
    std::size_t next = 0;
    for (std::size_t p = 0; p < row.size(); ++p) {
        if (next < at.size() && std::size_t(at[next]) == p) {
            readValue(st, int(next++), row[p]);
        } else if (SqlValue& v = row[p]; v.type != SqlValue::Null || v.i != 0 || v.blob) {
            v = SqlValue{};
        }
    }
}

void KeysetReader::configure(sqlite3* db, std::string select, std::string where, std::vector<OrderTerm> terms,
                             int columns, std::vector<int> at)
{
    finalize();
    at_ = std::move(at);
    db_ = db;
    select_ = std::move(select);
    where_ = std::move(where);
    terms_ = std::move(terms);
    columns_ = columns;
    statements_.clear();
    statements_.resize((terms_.size() + 1) * 4);
    limited_.assign(statements_.size(), true);
    setStart();
}

void KeysetReader::finalize()
{
    statements_.clear();
    ahead_.clear();
    spare_.clear();
    stashAhead_.clear();
    stashed_ = false;
    db_ = nullptr;
}

void KeysetReader::stash()
{
    // Only when asked, and only a position reached by reading has rows ahead that follow a known row.
    const bool keep = hold_ && !ahead_.empty() && !repositioned_ && mode_ == Mode::At && !aheadBackward_;
    hold_ = false;
    if (!keep)
        return dropAhead();
    stashed_ = true;
    stashPosition_ = position_;
    stashStamp_ = aheadStamp_;
    stashAhead_.clear();
    stashAhead_.swap(ahead_);
}

void KeysetReader::dropAhead()
{
    for (; !ahead_.empty() && spare_.size() < std::size_t(LargestBatch); ahead_.pop_back())
        spare_.push_back(std::move(ahead_.back()));
    ahead_.clear();
}

void KeysetReader::setStart()
{
    stash();
    mode_ = Mode::Start;
    position_.clear();
    dropAhead();
    repositioned_ = true;
    within_ = 0;
}

ReaderPlace KeysetReader::place() const
{
    return {mode_ == Mode::Start ? 0
            : mode_ == Mode::End ? 1
                                 : 2,
            position_, inclusive_, rowidOpen_, within_};
}

void KeysetReader::setPlace(const ReaderPlace& place)
{
    stash();
    dropAhead();
    repositioned_ = true;
    mode_ = place.mode == 0 ? Mode::Start : place.mode == 1 ? Mode::End : Mode::At;
    position_ = place.position;
    inclusive_ = place.inclusive;
    rowidOpen_ = place.rowidOpen;
    within_ = mode_ == Mode::At ? place.within : 0;
}

void KeysetReader::setEnd()
{
    setStart();
    mode_ = Mode::End;
}

namespace {

bool sameValue(const SqlValue& a, const SqlValue& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case SqlValue::Integer:
        return a.i == b.i;
    case SqlValue::Real:
        return a.r == b.r;
    case SqlValue::Text:
        return a.s == b.s;
    default:
        return true;
    }
}

// Whether SQLite sorts the rows of the query text on db (its plan uses a temporary b-tree for the
// order), asked once per connection and text; a plan that cannot be read counts as one that sorts.
bool sortsRows(sqlite3* db, const std::string& text)
{
    thread_local std::map<std::pair<sqlite3*, std::string>, bool> known;
    auto key = std::make_pair(db, text);
    if (const auto k = known.find(key); k != known.end())
        return k->second;
    const std::string explain = "EXPLAIN QUERY PLAN " + text;
    sqlite3_stmt* plan = nullptr;
    bool sorts = true;
    if (sqlite3_prepare_v2(db, explain.c_str(), int(explain.size()), &plan, nullptr) == SQLITE_OK && plan) {
        sorts = false;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(plan)) == SQLITE_ROW) {
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
            sorts =
                sorts || (detail && std::string_view(detail).find("TEMP B-TREE") != std::string_view::npos);
        }
        sorts = sorts || rc != SQLITE_DONE;
    }
    sqlite3_finalize(plan);
    if (known.size() >= 4096)
        known.clear();
    known.emplace(std::move(key), sorts);
    return sorts;
}

} // namespace

bool KeysetReader::resumeAt(const SqlRow& values, const SqlRow& row)
{
    if (!stashed_ || values.size() != terms_.size() || stashPosition_.size() != terms_.size())
        return false;
    for (std::size_t j = 0; j < terms_.size(); ++j) {
        const std::size_t column = std::size_t(terms_[j].column);
        if (column >= row.size() || !sameValue(values[j], stashPosition_[j]) ||
            !sameValue(values[j], row[column]))
            return false;
    }
    stashed_ = false;
    ahead_.clear();
    ahead_.swap(stashAhead_);
    ahead_.push_front(row);
    aheadStamp_ = stashStamp_;
    aheadBackward_ = false;
    repositioned_ = false;
    mode_ = Mode::At;
    position_ = values;
    inclusive_ = true;
    rowidOpen_ = false;
    within_ = 0;
    return true;
}

void KeysetReader::setAt(SqlRow values, bool inclusive, int within)
{
    stash();
    dropAhead();
    repositioned_ = true;
    within_ = std::max(0, std::min(within, int(terms_.size()) - 1));
    mode_ = Mode::At;
    rowidOpen_ = values.size() < terms_.size();
    values.resize(terms_.size());
    position_ = std::move(values);
    inclusive_ = inclusive || rowidOpen_;
}

sql::Statement* KeysetReader::statement(bool backward, int level, bool inclusive, int& rc)
{
    const std::size_t index = std::size_t((level * 2 + int(backward)) * 2 + int(inclusive));
    sql::Statement& st = statements_[index];
    rc = SQLITE_OK;
    if (st)
        return &st;
    std::string text = select_;
    std::string cond = where_.empty() ? std::string() : "(" + where_ + ")";
    auto add = [&](const std::string& c) {
        cond += cond.empty() ? "" : " AND ";
        cond += c;
    };
    int param = 1;
    for (int j = 0; j < level; ++j) {
        const OrderTerm& t = terms_[std::size_t(j)];
        std::string op = "=";
        if (j == level - 1) {
            const bool down = t.descending != backward;
            op = down ? (inclusive ? "<=" : "<") : (inclusive ? ">=" : ">");
        }
        add(t.expr + " " + op + " ?" + std::to_string(param++));
    }
    if (!cond.empty())
        text += " WHERE " + cond;
    text += " ORDER BY ";
    const int first = level == 0 ? 0 : level - 1;
    for (std::size_t j = std::size_t(first); j < terms_.size(); ++j) {
        if (j > std::size_t(first))
            text += ", ";
        text += terms_[j].expr;
        text += (terms_[j].descending != backward) ? " DESC" : " ASC";
    }
    // A statement whose order SQLite reads from a b-tree as it goes is stopped by the reader once it
    // has its rows; a LIMIT would only cost it a count at every row. One that sorts takes the LIMIT,
    // so that its sort keeps no more rows than a batch.
    const bool limited = sortsRows(db_, text);
    limited_[index] = limited;
    if (limited)
        text += " LIMIT ?" + std::to_string(param);
    rc = st.prepare(db_, text);
    return rc == SQLITE_OK ? &st : nullptr;
}

int KeysetReader::fill(bool backward, int busyTimeoutMs)
{
    const int want = batch_;
    batch_ = std::min(batch_ * 2, LargestBatch);
    std::vector<int> levels;
    const int m = int(terms_.size());
    if (mode_ == Mode::Start) {
        if (backward)
            return SQLITE_DONE;
        levels.push_back(0);
    } else if (mode_ == Mode::End) {
        if (!backward)
            return SQLITE_DONE;
        levels.push_back(0);
    } else {
        // Level l holds the rows equal to the position in its first l - 1 terms.
        for (int l = m; l >= std::max(1, within_ + 1); --l)
            levels.push_back(l);
    }
    for (int level : levels) {
        const bool inclusive = level == m && inclusive_;
        int rc = SQLITE_OK;
        sql::Statement* st = statement(backward, level, inclusive, rc);
        if (!st)
            return rc;
        const bool limited = limited_[std::size_t((level * 2 + int(backward)) * 2 + int(inclusive))];
        auto bindAll = [&] {
            st->reset();
            for (int j = 0; j < level; ++j) {
                if (j == m - 1 && rowidOpen_) {
                    st->bind(j + 1, backward ? std::numeric_limits<std::int64_t>::max()
                                             : std::numeric_limits<std::int64_t>::min());
                } else {
                    bindValue(*st, j + 1, position_[std::size_t(j)]);
                }
            }
            if (limited)
                st->bind(level + 1, std::int64_t(want - int(ahead_.size())));
        };
        rc = retryWhileBusy(
            [&] {
                bindAll();
                return st->step();
            },
            busyTimeoutMs);
        while (rc == SQLITE_ROW) {
            if (spare_.empty()) {
                ahead_.emplace_back();
            } else {
                ahead_.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
            SqlRow& read = ahead_.back();
            if (at_.empty()) {
                readRow(*st, columns_, read);
            } else {
                read.resize(std::size_t(columns_));
                readRow(*st, at_, read);
            }
            rc = int(ahead_.size()) < want ? st->step() : SQLITE_DONE;
        }
        st->reset();
        if (rc != SQLITE_DONE) {
            dropAhead();
            return rc;
        }
        if (int(ahead_.size()) >= want)
            break;
    }
    return ahead_.empty() ? SQLITE_DONE : SQLITE_ROW;
}

int KeysetReader::read(bool backward, std::uint64_t stamp, int busyTimeoutMs, SqlRow& row)
{
    hold_ = false;
    if (stashed_) {
        stashed_ = false;
        stashAhead_.clear();
    }
    const int first = firstBatch_ > 0 ? firstBatch_ : FirstBatch;
    if (repositioned_) {
        repositioned_ = false;
        dropAhead();
        batch_ = first;
    } else if (aheadStamp_ != stamp) {
        dropAhead();
        batch_ = BatchAfterWrite;
    } else if (!ahead_.empty() && aheadBackward_ != backward) {
        dropAhead();
        batch_ = first;
    }
    if (ahead_.empty()) {
        aheadStamp_ = stamp;
        aheadBackward_ = backward;
        const int rc = fill(backward, busyTimeoutMs);
        if (rc != SQLITE_ROW)
            return rc;
    }
    // The caller's previous row goes back to the spares: its storage serves the next refill.
    std::swap(row, ahead_.front());
    if (spare_.size() < std::size_t(LargestBatch))
        spare_.push_back(std::move(ahead_.front()));
    ahead_.pop_front();
    mode_ = Mode::At;
    inclusive_ = false;
    rowidOpen_ = false;
    position_.resize(terms_.size());
    for (std::size_t j = 0; j < terms_.size(); ++j)
        copyValue(position_[j], row[std::size_t(terms_[j].column)]);
    return SQLITE_ROW;
}

} // namespace rt
