#include "runtime/data/keyset_reader.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/data/data_session_impl.h"

namespace rt {

namespace {
// Rows read ahead after a positioning: a page of a list or more; doubled at each refill. After the
// session wrote (a scan that deletes or rewrites as it goes), reading ahead starts small again.
constexpr int FirstBatch = 64;
constexpr int BatchAfterWrite = 4;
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

std::string encodeValues(const SqlRow& values)
{
    std::string out;
    char buf[40];
    for (const auto& v : values) {
        switch (v.type) {
        case SqlValue::Null:
            out += "n;";
            break;
        case SqlValue::Integer:
            out += "i" + std::to_string(v.i) + ";";
            break;
        case SqlValue::Real:
            std::snprintf(buf, sizeof buf, "%.17g", v.r);
            out += std::string("r") + buf + ";";
            break;
        case SqlValue::Text:
            out += "t" + std::to_string(v.s.size()) + ":" + v.s + ";";
            break;
        }
    }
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
            const std::size_t n = std::strtoull(std::string(text.substr(p, colon - p)).c_str(), nullptr, 10);
            if (n > text.size() - colon - 1)
                return false;
            v.type = SqlValue::Text;
            v.s = std::string(text.substr(colon + 1, n));
            p = colon + 1 + n;
        } else {
            const auto end = text.find(';', p);
            if (end == std::string_view::npos)
                return false;
            const std::string item(text.substr(p, end - p));
            if (tag == 'i') {
                v.type = SqlValue::Integer;
                v.i = std::strtoll(item.c_str(), nullptr, 10);
            } else if (tag == 'r') {
                v.type = SqlValue::Real;
                v.r = std::strtod(item.c_str(), nullptr);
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

void readRow(const sql::Statement& st, int columns, SqlRow& row)
{
    row.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
        SqlValue& v = row[std::size_t(c)];
        switch (st.type(c)) {
        case SQLITE_INTEGER:
            v.type = SqlValue::Integer;
            v.i = st.int64(c);
            break;
        case SQLITE_FLOAT:
            v.type = SqlValue::Real;
            v.r = st.real(c);
            break;
        case SQLITE_NULL:
            v.type = SqlValue::Null;
            break;
        default:
            v.type = SqlValue::Text;
            v.s = st.text(c);
            break;
        }
    }
}

void KeysetReader::configure(sqlite3* db, std::string select, std::string where, std::vector<OrderTerm> terms,
                             int columns)
{
    finalize();
    db_ = db;
    select_ = std::move(select);
    where_ = std::move(where);
    terms_ = std::move(terms);
    columns_ = columns;
    statements_.clear();
    statements_.resize((terms_.size() + 1) * 4);
    setStart();
}

void KeysetReader::finalize()
{
    statements_.clear();
    ahead_.clear();
    db_ = nullptr;
}

void KeysetReader::setStart()
{
    mode_ = Mode::Start;
    position_.clear();
    ahead_.clear();
    repositioned_ = true;
}

void KeysetReader::setEnd()
{
    setStart();
    mode_ = Mode::End;
}

void KeysetReader::setAt(SqlRow values, bool inclusive)
{
    ahead_.clear();
    repositioned_ = true;
    mode_ = Mode::At;
    rowidOpen_ = values.size() < terms_.size();
    values.resize(terms_.size());
    position_ = std::move(values);
    inclusive_ = inclusive || rowidOpen_;
}

sql::Statement* KeysetReader::statement(bool backward, int level, bool inclusive, int& rc)
{
    sql::Statement& st = statements_[std::size_t((level * 2 + int(backward)) * 2 + int(inclusive))];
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
    text += " LIMIT ?" + std::to_string(param);
    rc = st.prepare(db_, text);
    return rc == SQLITE_OK ? &st : nullptr;
}

int KeysetReader::fill(bool backward, int busyTimeoutMs)
{
    const int want = batch_;
    batch_ = std::min(batch_ * 2, 256);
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
        for (int l = m; l >= 1; --l)
            levels.push_back(l);
    }
    for (int level : levels) {
        const bool inclusive = level == m && inclusive_;
        int rc = SQLITE_OK;
        sql::Statement* st = statement(backward, level, inclusive, rc);
        if (!st)
            return rc;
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
            st->bind(level + 1, std::int64_t(want - int(ahead_.size())));
        };
        rc = retryWhileBusy(
            [&] {
                bindAll();
                return st->step();
            },
            busyTimeoutMs);
        while (rc == SQLITE_ROW) {
            ahead_.emplace_back();
            readRow(*st, columns_, ahead_.back());
            rc = st->step();
        }
        st->reset();
        if (rc != SQLITE_DONE) {
            ahead_.clear();
            return rc;
        }
        if (int(ahead_.size()) >= want)
            break;
    }
    return ahead_.empty() ? SQLITE_DONE : SQLITE_ROW;
}

int KeysetReader::read(bool backward, std::uint64_t stamp, int busyTimeoutMs, SqlRow& row)
{
    if (repositioned_) {
        repositioned_ = false;
        ahead_.clear();
        batch_ = FirstBatch;
    } else if (aheadStamp_ != stamp) {
        ahead_.clear();
        batch_ = BatchAfterWrite;
    } else if (!ahead_.empty() && aheadBackward_ != backward) {
        ahead_.clear();
        batch_ = FirstBatch;
    }
    if (ahead_.empty()) {
        aheadStamp_ = stamp;
        aheadBackward_ = backward;
        const int rc = fill(backward, busyTimeoutMs);
        if (rc != SQLITE_ROW)
            return rc;
    }
    row = std::move(ahead_.front());
    ahead_.pop_front();
    mode_ = Mode::At;
    inclusive_ = false;
    rowidOpen_ = false;
    position_.resize(terms_.size());
    for (std::size_t j = 0; j < terms_.size(); ++j)
        position_[j] = row[std::size_t(terms_[j].column)];
    return SQLITE_ROW;
}

} // namespace rt
