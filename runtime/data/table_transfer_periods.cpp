// The tidying of periods: the table read once in a key's order backwards, every row judged by the next
// one of its group by the rule the walk record by record follows (period_rule.h), and the verdicts
// applied in statements.
#include "runtime/data/table_transfer.h"

#include <sqlite3.h>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/period_rule.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

const std::string Verdicts = "temp.yarven_period_verdicts";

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

// A column of the table, quoted, its name prefixed.
std::string columnOf(const TableDescription& d, int field, const std::string& prefix = {})
{
    return prefix + sql::quoted(schema::columnNames(d)[std::size_t(field)]);
}

// The key's order read backwards; rows alike in a key that is not unique in their file order
// backwards.
std::string backwardOrder(const TableDescription& d, int keyIndex)
{
    const KeyDescription& key = d.keys[std::size_t(keyIndex)];
    std::string order;
    for (const KeyComponent& c : key.components)
        order += (order.empty() ? "" : ", ") + schema::fieldExpr(d, c.field, key.caseInsensitive) +
                 (c.descending ? " ASC" : " DESC");
    if (!key.unique || key.components.empty())
        order += std::string(order.empty() ? "" : ", ") + "rowid DESC";
    return order;
}

} // namespace

int TableTransfer::tidyPeriods(const PeriodFields& p, PeriodChanges* changes)
{
    *changes = {};
    if (int refused = refuseTidy(p))
        return refused;
    if (int e = judgeStoredPeriods(p))
        return e;
    // A closed period's new key values may meet another row's in a unique key: then the order of the
    // writes decides which is refused, and only the walk record by record gives that answer.
    bool meet = false;
    if (int e = closedMeetOthers(p, &meet))
        return e;
    if (meet)
        return fail(DataErr::Unsupported);
    return applyVerdicts(p, changes);
}

int TableTransfer::refuseTidy(const PeriodFields& p)
{
    if (int refused = t_.refuseWrite(false))
        return refused;
    const TableDescription& d = t_.desc_;
    if (p.key < 0 || p.key >= int(d.keys.size()))
        return fail(DataErr::Unsupported);
    // A record written back rewrites every field as its buffer holds it: the statements can do the
    // same for texts and whole numbers only.
    for (const FieldDescription& f : d.fields)
        if (f.type == FieldType::Decimal)
            return fail(DataErr::Unsupported);
    for (int f : {p.start, p.end, p.days})
        if (!isInteger(d.fields[std::size_t(f)].type))
            return fail(DataErr::Unsupported);
    return 0;
}

// The periods in the reading order, each judged by the next one of its group as it comes: the
// verdicts (1 the period goes, 2 it is closed with the end and days given) wait in a temporary table
// of the session, so that none is written while the table is read. The order's index holds what the
// judging of a period with an end needs; only the marks the rule reads are looked up in their rows.
int TableTransfer::judgeStoredPeriods(const PeriodFields& p)
{
    const TableDescription& d = t_.desc_;
    const std::string inKey = schema::keyCondition(d, p.key);
    sql::Statement read, marks, verdict;
    sqlite3* db = t_.session_.impl().db;
    if (int e = runRead("CREATE TEMP TABLE IF NOT EXISTS yarven_period_verdicts (id INTEGER PRIMARY KEY, "
                        "v INTEGER, e INTEGER, d INTEGER)"))
        return e;
    if (int e = runRead("DELETE FROM " + Verdicts))
        return e;
    int rc = read.prepare(db, "SELECT rowid, " + columnOf(d, p.group) + ", " + columnOf(d, p.start) + ", " +
                                  columnOf(d, p.end) + " FROM " + sqlName() +
                                  (inKey.empty() ? "" : " WHERE " + inKey) + " ORDER BY " +
                                  backwardOrder(d, p.key));
    if (rc == SQLITE_OK)
        rc = marks.prepare(db, "SELECT " + heldValue(d, p.mark) + " <> '', " + heldValue(d, p.reason) +
                                   " FROM " + sqlName() + " WHERE rowid = ?1");
    if (rc == SQLITE_OK)
        rc = verdict.prepare(db, "INSERT INTO " + Verdicts + " VALUES (?1, ?2, ?3, ?4)");
    if (rc != SQLITE_OK)
        return failSqlite(rc);
    struct Row {
        std::int64_t id = 0;
        std::string group;
        Period period;
        bool looked = false;
    } current, later;
    auto lookUp = [&](Row& row) {
        if (row.looked)
            return SQLITE_ROW;
        marks.reset();
        marks.bind(1, row.id);
        const int found = marks.step();
        if (found == SQLITE_ROW) {
            row.looked = true;
            row.period.marked = marks.int64(0) != 0;
            row.period.reason.assign(marks.text(1));
        }
        return found;
    };
    Record scratch(d); // sets the new end and days as a record does, cut to their fields
    auto judge = [&]() -> int {
        int found = SQLITE_ROW;
        if (currentMarksCount(current.period) && (found = lookUp(current)) != SQLITE_ROW)
            return found;
        if (laterMarksCount(current.period) && (found = lookUp(later)) != SQLITE_ROW)
            return found;
        const PeriodVerdict v = judgePeriod(current.period, later.period);
        if (v.fate == PeriodVerdict::Stays)
            return SQLITE_DONE;
        const bool closes = v.fate == PeriodVerdict::Closes;
        if (closes) {
            scratch.setInteger(p.end, v.end);
            scratch.setInteger(p.days, v.days);
        }
        verdict.reset();
        verdict.bind(1, current.id);
        verdict.bind(2, std::int64_t(closes ? 2 : 1));
        verdict.bind(3, closes ? scratch.integer(p.end) : std::int64_t(0));
        verdict.bind(4, closes ? scratch.integer(p.days) : std::int64_t(0));
        return verdict.step();
    };
    bool haveCurrent = false;
    while ((rc = read.step()) == SQLITE_ROW) {
        later.id = read.int64(0);
        assignHeld(later.group, read.text(1), d.fields[std::size_t(p.group)]);
        later.period.start = read.int64(2);
        later.period.end = read.int64(3);
        later.looked = later.period.marked = false;
        if (haveCurrent && current.group == later.group && (rc = judge()) != SQLITE_DONE)
            break;
        std::swap(current, later);
        haveCurrent = true;
    }
    return rc == SQLITE_DONE ? 0 : failSqlite(rc);
}

// Whether a closed period's new values of a unique key meet those of another row, stored or closed.
int TableTransfer::closedMeetOthers(const PeriodFields& p, bool* meet)
{
    *meet = false;
    const TableDescription& d = t_.desc_;
    std::string meets;
    for (const KeyDescription& u : d.keys) {
        bool moves = false;
        for (const KeyComponent& c : u.components)
            moves = moves || c.field == p.end || c.field == p.days;
        if (!u.unique || !moves)
            continue;
        // A row's key value: a closed one's from its verdict, any other as stored.
        auto value = [&](int field, const std::string& row, const std::string& verdict) {
            if (!verdict.empty() && (field == p.end || field == p.days))
                return verdict + (field == p.end ? ".e" : ".d");
            return columnOf(d, field, row);
        };
        std::string withRow, withOther;
        for (const KeyComponent& c : u.components) {
            const bool text = isText(d.fields[c.field].type);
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
    if (meets.empty())
        return 0;
    std::int64_t met = 0;
    if (int e = runRead("SELECT " + meets, &met))
        return e;
    *meet = met != 0;
    return 0;
}

// The verdicts written, all or none: written back as the record would be, every text as its buffer
// holds it, the revision moved.
int TableTransfer::applyVerdicts(const PeriodFields& p, PeriodChanges* changes)
{
    const TableDescription& d = t_.desc_;
    sqlite3* db = t_.session_.impl().db;
    std::string set =
        "__rev = __rev + 1, " + columnOf(d, p.end) + " = x.e, " + columnOf(d, p.days) + " = x.d";
    for (std::size_t f = 0; f < d.fields.size(); ++f)
        if (isText(d.fields[f].type))
            set += ", " + columnOf(d, int(f)) + " = " + heldValue(d, int(f));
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
