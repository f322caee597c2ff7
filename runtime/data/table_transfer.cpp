#include "runtime/data/table_transfer.h"

#include <sqlite3.h>

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_copy_impl.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/collation.h"

namespace rt {

const DataError& TableTransfer::lastError() const
{
    return t_.lastError();
}

int TableTransfer::fail(int code, const std::string& detail)
{
    return t_.fail(code, detail);
}

int TableTransfer::failSqlite(int rc)
{
    return t_.failSqlite(rc);
}

int TableTransfer::ok()
{
    return t_.ok();
}

const std::string& TableTransfer::sqlName() const
{
    return t_.impl_->table;
}

const std::string& TableTransfer::sqlNameOf(const TableCopy& table)
{
    return table.impl_->table;
}

namespace {

// The condition of a selection's ranges on the fields of the table aliased as alias.
std::string rangeCondition(const TableDescription& d, const std::vector<FieldRange>& ranges,
                           const std::string& alias)
{
    const auto& names = schema::columnNames(d);
    std::string where;
    for (const FieldRange& r : ranges) {
        const std::string column = "IFNULL(" + alias + sql::quoted(names[std::size_t(r.field)]) + ", 0)";
        std::string in = column + " BETWEEN " + std::to_string(r.low) + " AND " + std::to_string(r.high);
        if (r.orZero)
            in = "(" + column + " = 0 OR " + in + ")";
        where += (where.empty() ? "" : " AND ") + in;
    }
    return where;
}

} // namespace

int TableTransfer::writeAll(const std::string& text, std::int64_t* count)
{
    if (count)
        *count = 0;
    sql::Statement st;
    if (int rc = st.prepare(t_.session_.impl().db, text))
        return failSqlite(rc);
    const int rc = runTableWrite(*t_.impl_, st);
    if (rc != SQLITE_DONE)
        return failSqlite(rc);
    if (count)
        *count = sqlite3_changes64(t_.session_.impl().db);
    t_.rowid_ = 0;
    t_.partial_ = false;
    return ok();
}

// The checks before rows of source are written here: 0, or why they cannot be.
int TableTransfer::refuseRowsOf(const TableCopy& source, std::int64_t* added)
{
    if (added)
        *added = 0;
    if (int refused = t_.refuseWrite(false))
        return refused;
    if (!source.impl_ || &source.session_ != &t_.session_)
        return fail(DataErr::FileNotOpen);
    if (schema::signature(source.desc_) != schema::signature(t_.desc_))
        return fail(DataErr::BadLayout, source.path_);
    return 0;
}

int TableTransfer::addRowsOf(const TableCopy& source, std::int64_t* added)
{
    if (int refused = refuseRowsOf(source, added))
        return refused;
    // The plain form lets SQLite move the stored records and key entries across as they are.
    return writeAll("INSERT INTO " + sqlName() + " SELECT * FROM " + sqlNameOf(source), added);
}

// The condition on the rows of a table aliased as s that the selection keeps; empty when it keeps
// every row.
std::string TableTransfer::keptCondition(const RowSelection& selection) const
{
    const TableCopy* parent = selection.parent;
    if (!parent)
        return rangeCondition(t_.desc_, selection.ranges, "s.");
    const std::string parentLink = schema::fieldExpr(parent->desc_, selection.parentLink, true, "p.");
    const std::string ranges = rangeCondition(parent->desc_, selection.ranges, "p.");
    const std::string linked =
        "IFNULL(" + parentLink + ", '') <> ''" + (ranges.empty() ? "" : " AND " + ranges);
    // A case-insensitive key of the parent that starts with the link finds each child's parent
    // through its index; without one, the parents' links are gathered once.
    int key = -1;
    for (std::size_t k = 0; k < parent->desc_.keys.size() && key < 0; ++k) {
        const KeyDescription& kd = parent->desc_.keys[k];
        if (kd.caseInsensitive && !kd.components.empty() && kd.components[0].field == selection.parentLink)
            key = int(k);
    }
    if (key < 0)
        return schema::fieldExpr(t_.desc_, selection.link, true, "s.") + " IN (SELECT " + parentLink +
               " FROM " + sqlNameOf(*parent) + " AS p WHERE " + linked + ")";
    const std::string skip = schema::keyCondition(parent->desc_, key, "p.");
    return "EXISTS (SELECT 1 FROM " + sqlNameOf(*parent) + " AS p WHERE " + parentLink + " = s." +
           sql::quoted(schema::columnNames(t_.desc_)[std::size_t(selection.link)]) + " AND " + linked +
           (skip.empty() ? "" : " AND (" + skip + ")") + ")";
}

int TableTransfer::addRowsOf(const TableCopy& source, const RowSelection& selection, std::int64_t* added)
{
    if (int refused = refuseRowsOf(source, added))
        return refused;
    const TableCopy* parent = selection.parent;
    if (parent && (!parent->impl_ || &parent->session_ != &t_.session_))
        return fail(DataErr::FileNotOpen);
    const std::string kept = keptCondition(selection);
    // Where the selection keeps every row, the plain copy moves them across as they are stored,
    // which costs far less than adding them one by one; the look for a row it leaves out mostly
    // stops at one of the first.
    std::int64_t leftOut = 1;
    if (!kept.empty()) {
        if (int e = runRead("SELECT EXISTS (SELECT 1 FROM " + sqlNameOf(source) + " AS s WHERE NOT (" + kept +
                                "))",
                            &leftOut))
            return e;
    }
    if (kept.empty() || !leftOut)
        return addRowsOf(source, added);
    // Only the kept rows are read and added, each under its rowid: in the file order, so that each
    // goes in at the table's end, and at its position in source.
    const std::string columns = schema::selectColumns(t_.desc_);
    return writeAll("INSERT INTO " + sqlName() + " (" + columns + ") SELECT " +
                        schema::selectColumns(t_.desc_, "s.") + " FROM " + sqlNameOf(source) +
                        " AS s WHERE " + kept + " ORDER BY s.rowid",
                    added);
}

int TableTransfer::appendRowsOf(const TableCopy& source, std::int64_t* added, bool textsFit)
{
    if (int refused = refuseRowsOf(source, added))
        return refused;
    // The columns named and the rows ordered: SQLite then adds each row as a new record and builds
    // this table's key entries itself. The plain form would move the source's stored records and
    // key entries across as they are, and a file damaged there would leave this one damaged.
    // Each value as add() would store it once read into the record buffer: a text too long for
    // its field arrives cut, as it would record by record.
    std::string cols, values;
    const auto& names = schema::columnNames(t_.desc_);
    for (std::size_t f = 0; f < names.size(); ++f) {
        cols += (cols.empty() ? "" : ", ") + sql::quoted(names[f]);
        values += (values.empty() ? "" : ", ") +
                  (textsFit ? sql::quoted(names[f])
                            : schema::fittedValue(t_.desc_.fields[f], sql::quoted(names[f])));
    }
    return writeAll("INSERT INTO " + sqlName() + " (" + cols + ") SELECT " + values + " FROM " +
                        sqlNameOf(source) + " ORDER BY rowid",
                    added);
}

int TableTransfer::checkColumns()
{
    if (!t_.impl_)
        return fail(DataErr::FileNotOpen);
    std::vector<std::pair<std::string, std::string>> wanted = {{"__REV", "INTEGER"}};
    const auto& names = schema::columnNames(t_.desc_);
    for (std::size_t f = 0; f < t_.desc_.fields.size(); ++f)
        wanted.emplace_back(upperText(names[f]), schema::columnType(t_.desc_.fields[f]));
    sql::Statement st;
    if (int rc = st.prepare(t_.session_.impl().db,
                            "SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid"))
        return failSqlite(rc);
    std::size_t n = 0;
    bool same = true;
    int rc = retryWhileBusy(
        [&] {
            st.reset();
            st.bind(1, std::string_view(t_.name_));
            st.bind(2, std::string_view(t_.impl_->schema));
            n = 0;
            same = true;
            return st.step();
        },
        t_.impl_->timeoutMs());
    for (; rc == SQLITE_ROW; rc = st.step(), ++n)
        same = same && n < wanted.size() && upperText(st.text(0)) == wanted[n].first &&
               upperText(st.text(1)) == wanted[n].second;
    if (rc != SQLITE_DONE)
        return failSqlite(rc);
    if (!same || n != wanted.size())
        return fail(DataErr::BadLayout, t_.path_ + "\\!" + t_.name_);
    return ok();
}

int TableTransfer::checkStored()
{
    if (!t_.isOpen())
        return fail(DataErr::FileNotOpen);
    // One row "ok" when sound; otherwise a row for each finding.
    std::string first;
    if (int e = runRead("PRAGMA " + t_.impl_->schema + ".integrity_check(" + sql::literal(t_.name_) + ")",
                        nullptr, &first))
        return e;
    if (first != "ok")
        return fail(DataErr::BadDataFile, t_.path_ + "\\!" + t_.name_ + ": " + first);
    return ok();
}

} // namespace rt
