// The tidying of periods: the table read once in a key's order backwards, every row judged by the next
// one of its group as a walk record by record judges it, and the verdicts applied in statements.
#include <sqlite3.h>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

const char* const Verdicts = "temp.yarven_period_verdicts";

// How many characters a text field holds.
int heldChars(const FieldDescription& f)
{
    return f.type == FieldType::CString ? (f.size > 0 ? f.size - 1 : 0) : f.size;
}

// A field's value as a record buffer holds it once read: a text cut to its field and without
// trailing blanks, a number as stored.
std::string heldValue(const TableDescription& d, int field, const std::string& prefix = {})
{
    const FieldDescription& f = d.fields[std::size_t(field)];
    const std::string column = prefix + sql::quoted(schema::columnNames(d)[std::size_t(field)]);
    if (!isText(f.type))
        return column;
    return "rtrim(substr(" + column + ", 1, " + std::to_string(heldChars(f)) + "), ' ')";
}

// The same for a text read as stored, cut and clipped here: cheaper than two functions of the
// statement for every row read.
void assignHeld(std::string& out, std::string_view stored, const FieldDescription& f)
{
    if (!isText(f.type)) {
        out.assign(stored);
        return;
    }
    const std::size_t chars = std::size_t(heldChars(f));
    if (stored.size() > chars) // more bytes than characters held: perhaps more characters too
        stored = stored.substr(0, firstCharsLength(stored, chars));
    out.assign(clip(stored));
}

} // namespace

int TableCopy::tidyPeriods(const PeriodFields& p, PeriodChanges* changes)
{
    *changes = {};
    if (int refused = refuseWrite(false))
        return refused;
    if (p.key < 0 || p.key >= int(desc_.keys.size()))
        return fail(DataErr::Unsupported);
    // A record written back rewrites every field as its buffer holds it: the statements can do the
    // same for texts and whole numbers only.
    for (const FieldDescription& f : desc_.fields)
        if (f.type == FieldType::Decimal)
            return fail(DataErr::Unsupported);
    for (int f : {p.start, p.end, p.days})
        if (!isInteger(desc_.fields[std::size_t(f)].type))
            return fail(DataErr::Unsupported);
    const KeyDescription& key = desc_.keys[std::size_t(p.key)];
    std::string order;
    for (const KeyComponent& c : key.components)
        order += (order.empty() ? "" : ", ") + schema::fieldExpr(desc_, c.field, key.caseInsensitive) +
                 (c.descending ? " ASC" : " DESC");
    if (!key.unique || key.components.empty())
        order += std::string(order.empty() ? "" : ", ") + "rowid DESC";
    const std::string inKey = schema::keyCondition(desc_, p.key);
    const auto& names = schema::columnNames(desc_);
    auto column = [&](int field, const std::string& prefix = {}) {
        return prefix + sql::quoted(names[std::size_t(field)]);
    };

    // The periods in the reading order, each judged by the next one of its group as it comes: the
    // verdicts (1 the period goes, 2 it is closed with the end and days given) wait in a temporary
    // table of the session, so that none is written while the table is read. The order's index
    // holds what the judging of a period with an end needs; only an open period's mark and reason
    // are looked up in its row.
    sql::Statement read, marks, verdict;
    sqlite3* db = session_.impl_->db;
    if (int e = runRead("CREATE TEMP TABLE IF NOT EXISTS yarven_period_verdicts (id INTEGER PRIMARY KEY, "
                        "v INTEGER, e INTEGER, d INTEGER)"))
        return e;
    if (int e = runRead(std::string("DELETE FROM ") + Verdicts))
        return e;
    int rc = read.prepare(db, "SELECT rowid, " + column(p.group) + ", " + column(p.start) + ", " +
                                  column(p.end) + " FROM " + sqlName() +
                                  (inKey.empty() ? "" : " WHERE " + inKey) + " ORDER BY " + order);
    if (rc == SQLITE_OK)
        rc = marks.prepare(db, "SELECT " + heldValue(desc_, p.mark) + " <> '', " +
                                   heldValue(desc_, p.reason) + " FROM " + sqlName() + " WHERE rowid = ?1");
    if (rc == SQLITE_OK)
        rc = verdict.prepare(db, std::string("INSERT INTO ") + Verdicts + " VALUES (?1, ?2, ?3, ?4)");
    if (rc != SQLITE_OK)
        return failSqlite(rc);
    struct Period {
        std::int64_t id = 0, start = 0, end = 0;
        std::string group, reason;
        bool looked = false, marked = false;
    } current, later;
    auto lookUp = [&](Period& period) {
        if (period.looked)
            return SQLITE_ROW;
        marks.reset();
        marks.bind(1, period.id);
        const int found = marks.step();
        if (found == SQLITE_ROW) {
            period.looked = true;
            period.marked = marks.int64(0) != 0;
            period.reason.assign(marks.text(1));
        }
        return found;
    };
    bool haveCurrent = false;
    Record scratch(desc_); // sets the new end and days as a record does, cut to their fields
    auto judge = [&]() -> int {
        int v = 0;
        int found = current.end == 0 ? lookUp(current) : SQLITE_ROW;
        if (found != SQLITE_ROW)
            return found;
        if (current.marked && current.end == 0) {
            if ((found = lookUp(later)) != SQLITE_ROW)
                return found;
            if (!later.marked) {
                v = 2;
                const std::int64_t end = later.start - 1;
                scratch.setInteger(p.end, end < current.start ? current.start : end);
                scratch.setInteger(p.days, end - current.start + 1);
            } else if (current.reason == later.reason) {
                v = 1;
            }
        } else if (later.start < current.end || (later.start == current.start && later.end != current.end)) {
            v = 1;
        }
        if (v == 0)
            return SQLITE_DONE;
        verdict.reset();
        verdict.bind(1, current.id);
        verdict.bind(2, std::int64_t(v));
        verdict.bind(3, v == 2 ? scratch.integer(p.end) : std::int64_t(0));
        verdict.bind(4, v == 2 ? scratch.integer(p.days) : std::int64_t(0));
        return verdict.step();
    };
    while ((rc = read.step()) == SQLITE_ROW) {
        later.id = read.int64(0);
        assignHeld(later.group, read.text(1), desc_.fields[std::size_t(p.group)]);
        later.start = read.int64(2);
        later.end = read.int64(3);
        later.looked = later.marked = false;
        if (haveCurrent && current.group == later.group && (rc = judge()) != SQLITE_DONE)
            break;
        std::swap(current, later);
        haveCurrent = true;
    }
    read.finalize();
    marks.finalize();
    verdict.finalize();
    if (rc != SQLITE_DONE)
        return failSqlite(rc);

    // A closed period's new key values may meet another row's in a unique key: then the order of the
    // writes decides which is refused, and only the walk record by record gives that answer.
    std::string meets;
    for (std::size_t k = 0; k < desc_.keys.size(); ++k) {
        const KeyDescription& u = desc_.keys[k];
        bool moves = false;
        for (const KeyComponent& c : u.components)
            moves = moves || c.field == p.end || c.field == p.days;
        if (!u.unique || !moves)
            continue;
        // A row's key value: a closed one's from its verdict, any other as stored.
        auto value = [&](int field, const std::string& row, const std::string& verdict) {
            if (!verdict.empty() && (field == p.end || field == p.days))
                return verdict + (field == p.end ? ".e" : ".d");
            return column(field, row);
        };
        std::string withRow, withOther;
        for (const KeyComponent& c : u.components) {
            const bool text = isText(desc_.fields[c.field].type);
            const std::string coll = text ? (u.caseInsensitive ? " COLLATE RU_NOCASE" : " COLLATE RU") : "";
            const std::string closed = value(c.field, "a.", "x") + coll;
            withRow += (withRow.empty() ? "" : " AND ") + value(c.field, "q.", {}) + coll + " = " + closed;
            withOther +=
                (withOther.empty() ? "" : " AND ") + value(c.field, "b.", "y") + coll + " = " + closed;
        }
        meets += std::string(meets.empty() ? "" : " OR ") + "EXISTS (SELECT 1 FROM " + Verdicts +
                 " AS x JOIN " + sqlName() + " AS a ON a.rowid = x.id JOIN " + sqlName() +
                 " AS q ON q.rowid <> x.id AND " + withRow + " WHERE x.v = 2) OR EXISTS (SELECT 1 FROM " +
                 Verdicts + " AS x JOIN " + sqlName() + " AS a ON a.rowid = x.id JOIN " + Verdicts +
                 " AS y ON y.v = 2 AND y.id <> x.id JOIN " + sqlName() + " AS b ON b.rowid = y.id AND " +
                 withOther + " WHERE x.v = 2)";
    }
    if (!meets.empty()) {
        std::int64_t met = 0;
        if (int e1 = runRead("SELECT " + meets, &met))
            return e1;
        if (met)
            return fail(DataErr::Unsupported);
    }

    // Written back as the record would be: every text as its buffer holds it, the revision moved.
    std::string set = "__rev = __rev + 1, " + column(p.end) + " = x.e, " + column(p.days) + " = x.d";
    for (std::size_t f = 0; f < desc_.fields.size(); ++f)
        if (isText(desc_.fields[f].type))
            set += ", " + column(int(f)) + " = " + heldValue(desc_, int(f));
    if (int rc = sqlite3_exec(db, "SAVEPOINT yarven_periods", nullptr, nullptr, nullptr))
        return failSqlite(rc);
    int err = writeAll("UPDATE " + sqlName() + " AS t SET " + set + " FROM " + Verdicts +
                           " AS x WHERE x.id = t.rowid AND x.v = 2",
                       &changes->closed);
    if (err == 0)
        err = writeAll("DELETE FROM " + sqlName() + " WHERE rowid IN (SELECT id FROM " + Verdicts +
                           " WHERE v = 1)",
                       &changes->deleted);
    if (err != 0) {
        sqlite3_exec(db, "ROLLBACK TO yarven_periods", nullptr, nullptr, nullptr);
        *changes = {};
    }
    sqlite3_exec(db, "RELEASE yarven_periods", nullptr, nullptr, nullptr);
    return err;
}

} // namespace rt
