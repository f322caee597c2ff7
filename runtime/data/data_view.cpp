#include "runtime/data/data_view.h"

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"

#include <algorithm>

namespace rt {

namespace {

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace

bool parseViewOrder(const TableDescription& table, const std::string& expression,
                    std::vector<ViewOrder>& terms)
{
    terms.clear();
    const std::string_view all(expression);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t comma = all.find(',', start);
        if (comma == std::string_view::npos)
            comma = all.size();
        std::string term = trimmed(all.substr(start, comma - start));
        start = comma + 1;
        ViewOrder o;
        if (!term.empty() && (term[0] == '+' || term[0] == '-')) {
            o.descending = term[0] == '-';
            term = trimmed(std::string_view(term).substr(1));
        }
        if (term.size() > 7 && upperText(term.substr(0, 6)) == "UPPER(" && term.back() == ')') {
            o.caseInsensitive = true;
            term = trimmed(std::string_view(term).substr(6, term.size() - 7));
        }
        o.field = term.empty() ? -1 : table.fieldIndex(term);
        if (o.field < 0)
            return false;
        terms.push_back(o);
    }
    return !terms.empty();
}

struct DataView::Impl {
    struct Joined {
        TableCopy* table = nullptr;
        int parent = 0;
        std::vector<std::pair<int, int>> on;
        bool inner = false;
        bool someFields = false; // only fields are read (setFields)
        std::vector<int> fields;
    };
    std::vector<Joined> tables;
    std::function<bool()> filter;
    std::vector<ViewOrder> order;
    std::vector<std::pair<int, bool>> match;
    std::vector<ViewCondition> conditions;
    int key = -1;
    KeysetReader reader;
    std::vector<int> base; // first column of each table in a row
    // For a table that reads some of its fields: the fields with their columns in a row.
    std::vector<std::vector<std::pair<int, int>>> taken;
    int columns = 0;
    bool open = false;
    // Whether each table's row number is a term of the order (a table joined on a unique key is
    // not: it adds at most one row to each row of its parent).
    std::vector<bool> rowidTerm;
    SqlRow row;
};

DataView::DataView(TableCopy& table) : impl_(std::make_unique<Impl>())
{
    impl_->tables.push_back({&table, 0, {}, true, false, {}});
}

DataView::~DataView() = default;

void DataView::join(TableCopy& table, int parent, std::vector<std::pair<int, int>> on, bool inner)
{
    impl_->tables.push_back({&table, parent, std::move(on), inner, false, {}});
}

void DataView::setFilter(std::function<bool()> filter)
{
    impl_->filter = std::move(filter);
}
const std::vector<ViewOrder>& DataView::order() const
{
    return impl_->order;
}

void DataView::setOrder(std::vector<ViewOrder> order)
{
    impl_->order = std::move(order);
}
void DataView::setMatch(std::vector<std::pair<int, bool>> fields)
{
    impl_->match = std::move(fields);
}
void DataView::setConditions(std::vector<ViewCondition> conditions)
{
    impl_->conditions = std::move(conditions);
}
void DataView::setKey(int key)
{
    impl_->key = key;
}
void DataView::setFields(int table, std::vector<int> fields)
{
    if (table < 0 || std::size_t(table) >= impl_->tables.size())
        return;
    auto& t = impl_->tables[std::size_t(table)];
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    t.someFields = true;
    t.fields = std::move(fields);
}
std::optional<std::vector<int>> DataView::fields(int table) const
{
    if (table < 0 || std::size_t(table) >= impl_->tables.size() ||
        !impl_->tables[std::size_t(table)].someFields)
        return std::nullopt;
    return impl_->tables[std::size_t(table)].fields;
}
void DataView::setAllFields(int table)
{
    if (table < 0 || std::size_t(table) >= impl_->tables.size())
        return;
    auto& t = impl_->tables[std::size_t(table)];
    t.someFields = false;
    t.fields.clear();
}
bool DataView::isOpen() const
{
    return impl_->open;
}

int DataView::fail(int code, const std::string& detail)
{
    error_.code = code;
    error_.fileError = detail;
    error_.diskFull = false;
    impl_->tables[0].table->session().lastError_ = error_;
    return code;
}

namespace {

// A stored value as an SQL literal: numbers as they are, texts quoted with their quotes doubled.
std::string literal(const SqlValue& v)
{
    switch (v.type) {
    case SqlValue::Integer:
        return std::to_string(v.i);
    case SqlValue::Real:
        return significantText(v.r, 17);
    case SqlValue::Text: {
        std::string out = "'";
        for (char c : v.s) {
            out += c;
            if (c == '\'')
                out += c;
        }
        return out + "'";
    }
    case SqlValue::Null:
        break;
    }
    return "NULL";
}

std::string tableSql(TableCopy& t)
{
    // The schema a copy lives in is the attached name of its file.
    auto& s = t.session().impl();
    return s.files[t.path()].schema + "." + sql::quoted(t.nameInFile());
}

// The key of a joined table whose fields are exactly the fields the join matches on (-1 none).
int joinKey(const TableDescription& d, const std::vector<std::pair<int, int>>& on)
{
    if (on.empty())
        return -1;
    for (std::size_t k = 0; k < d.keys.size(); ++k) {
        const auto& components = d.keys[k].components;
        if (components.size() != on.size())
            continue;
        const bool same = std::all_of(on.begin(), on.end(), [&components](const auto& pair) {
            return std::any_of(components.begin(), components.end(),
                               [&pair](const KeyComponent& c) { return c.field == pair.first; });
        });
        if (same)
            return int(k);
    }
    return -1;
}

} // namespace

int DataView::open()
{
    auto& tables = impl_->tables;
    DataSession& session = tables[0].table->session();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i].table->isOpen())
            return fail(DataErr::FileNotOpen, tables[i].table->description().label);
        if (&tables[i].table->session() != &session)
            return fail(DataErr::Unsupported, tables[i].table->description().label);
        if (i > 0 && (tables[i].parent < 0 || std::size_t(tables[i].parent) >= i))
            return fail(DataErr::Unsupported, tables[i].table->description().label);
    }
    auto prefix = [](std::size_t table) { return "t" + std::to_string(table) + "."; };
    // A field's value in the query: as it is in a table every row has (so that an index on it
    // serves), with the cleared buffer's value where an outer join has no row.
    auto value = [&](std::size_t table, int field, bool caseInsensitive) {
        const auto& d = tables[table].table->description();
        if (tables[table].inner)
            return schema::fieldExpr(d, field, caseInsensitive, prefix(table));
        const bool text = isText(d.fields[std::size_t(field)].type);
        std::string expr = "coalesce(" + prefix(table) +
                           sql::quoted(schema::columnNames(d)[std::size_t(field)]) +
                           (text ? ", '')" : ", 0)");
        if (text)
            expr += caseInsensitive ? " COLLATE RU_NOCASE" : " COLLATE RU";
        return expr;
    };
    auto validField = [&](int table, int field) {
        return table >= 0 && std::size_t(table) < tables.size() && field >= 0 &&
               std::size_t(field) < tables[std::size_t(table)].table->description().fields.size();
    };
    std::string where;
    auto addCondition = [&](const std::string& c) { where += (where.empty() ? "(" : " AND (") + c + ")"; };
    {
        const TableCopy& first = *tables[0].table;
        const auto& d = first.description();
        for (const auto& [field, caseInsensitive] : impl_->match) {
            if (!validField(0, field))
                return fail(DataErr::Unsupported, "match");
            addCondition(
                value(0, field, caseInsensitive) + " = " +
                literal(schema::storedValue(d.fields[std::size_t(field)], first.record().slot(field))));
        }
        if (impl_->key >= 0 && std::size_t(impl_->key) < d.keys.size())
            if (const std::string c = schema::keyCondition(d, impl_->key, "t0."); !c.empty())
                addCondition(c);
    }
    for (const ViewCondition& c : impl_->conditions) {
        if (!validField(c.table, c.field) || c.values.empty())
            return fail(DataErr::Unsupported, "condition");
        TableCopy& t = *tables[std::size_t(c.table)].table;
        const auto& f = t.description().fields[std::size_t(c.field)];
        // Each value as the field stores it, through a scratch record of the table's layout.
        Record scratch = t.record();
        std::string list;
        for (const std::string& v : c.values) {
            scratch.setText(c.field, v);
            list += (list.empty() ? "" : ", ") + literal(schema::storedValue(f, scratch.slot(c.field)));
        }
        addCondition(value(std::size_t(c.table), c.field, false) +
                     (c.test == ViewCondition::Equal ? " IN (" : " NOT IN (") + list + ")");
    }
    for (const auto& o : impl_->order)
        if (!validField(o.table, o.field))
            return fail(DataErr::Unsupported, "order");

    std::string select = "SELECT ";
    std::string from;
    impl_->base.clear();
    impl_->taken.assign(tables.size(), {});
    int columnAt = 0;
    // The place in a row of each selected column: a table read in part leaves a place unselected.
    std::vector<int> at;
    bool gaps = false;
    auto places = [&](int n) {
        for (int k = 0; k < n; ++k)
            at.push_back(columnAt++);
    };
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto& d = tables[i].table->description();
        const std::string alias = "t" + std::to_string(i) + ".";
        impl_->base.push_back(columnAt);
        if (!tables[i].someFields) {
            select += (i ? ", " : "") + schema::selectColumns(d, alias);
            places(schema::FirstFieldColumn + int(d.fields.size()));
        } else {
            // The row number, then the fields the view reads. A record read in part is never
            // written back, so its change count is not read (its place in the row stays NULL, read
            // as 0), and a row none of whose fields are read is read from the table's b-tree keys
            // alone.
            select += (i ? ", " : "") + alias + "rowid";
            places(1);
            columnAt += schema::FirstFieldColumn - 1;
            gaps = true;
            for (const int f : tables[i].fields) {
                if (!validField(int(i), f))
                    return fail(DataErr::Unsupported, "fields");
                select += ", " + alias + sql::quoted(schema::columnNames(d)[std::size_t(f)]);
                impl_->taken[i].emplace_back(f, columnAt);
                places(1);
            }
        }
        if (i == 0) {
            from = tableSql(*tables[i].table) + " AS t0";
        } else {
            from += std::string(tables[i].inner ? " JOIN " : " LEFT JOIN ") + tableSql(*tables[i].table) +
                    " AS t" + std::to_string(i) + " ON ";
            if (tables[i].on.empty())
                from += "1";
            const std::size_t parent = std::size_t(tables[i].parent);
            const auto& pd = tables[parent].table->description();
            for (std::size_t k = 0; k < tables[i].on.size(); ++k) {
                from += k ? " AND " : "";
                from +=
                    schema::fieldExpr(d, tables[i].on[k].first, false, alias) + " = " +
                    schema::fieldExpr(pd, tables[i].on[k].second, false, "t" + std::to_string(parent) + ".");
            }
            // A join on a key that leaves empty values out finds no record for empty values, as a
            // read by that key does; saying so lets SQLite use the key's partial index for the join.
            if (const std::string c = schema::keyCondition(d, joinKey(d, tables[i].on), alias); !c.empty())
                from += " AND (" + c + ")";
        }
    }
    // The order's terms are selected once more, with a value for the rows an outer join lacks, so
    // that a position always holds comparable values.
    std::vector<OrderTerm> terms;
    auto addTerm = [&](std::string expr, bool descending) {
        select += ", " + expr;
        terms.push_back({std::move(expr), descending, columnAt});
        places(1);
    };
    for (const auto& o : impl_->order)
        addTerm(value(std::size_t(o.table), o.field, o.caseInsensitive), o.descending);
    // The row numbers: bare for a table every row has (the first, an inner join's), so that SQLite
    // seeks to a position and reads in its file order without sorting; one that an outer join may
    // lack needs a value for the rows without it. A table joined on a unique key needs none: its
    // parent's row number already tells its rows apart, and each term less is a level of the
    // reads less.
    impl_->rowidTerm.assign(tables.size(), true);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            const auto& d = tables[i].table->description();
            const int key = joinKey(d, tables[i].on);
            if (key >= 0 && d.keys[std::size_t(key)].unique) {
                impl_->rowidTerm[i] = false;
                continue;
            }
        }
        const std::string rowid = "t" + std::to_string(i) + ".rowid";
        if (tables[i].inner) {
            // The row already carries it, as the table's first column.
            terms.push_back({rowid, false, impl_->base[i]});
            continue;
        }
        addTerm("coalesce(" + rowid + ", 0)", false);
    }
    impl_->columns = columnAt;
    impl_->reader.configure(session.impl().db, select + " FROM " + from, std::move(where), std::move(terms),
                            columnAt, gaps ? std::move(at) : std::vector<int>{});
    impl_->open = true;
    error_ = {};
    return 0;
}

int DataView::close()
{
    impl_->reader.finalize();
    impl_->open = false;
    return 0;
}

void DataView::setReadAhead(int rows)
{
    impl_->reader.setFirstBatch(rows < 0 ? 0 : rows);
}

int DataView::setStart()
{
    if (!impl_->open)
        return fail(DataErr::FileNotOpen);
    impl_->reader.setStart();
    return 0;
}

int DataView::setEnd()
{
    if (!impl_->open)
        return fail(DataErr::FileNotOpen);
    impl_->reader.setEnd();
    return 0;
}

int DataView::read(bool backward)
{
    if (!impl_->open)
        return fail(DataErr::FileNotOpen);
    auto& tables = impl_->tables;
    DataSession& session = tables[0].table->session();
    for (;;) {
        std::uint64_t writes = 0;
        for (const auto& t : tables)
            writes += t.table->fileWrites();
        const int rc =
            impl_->reader.read(backward, session.impl().readStamp(writes), dataLockTimeout(), impl_->row);
        if (rc == SQLITE_DONE)
            return fail(DataErr::RecordNotAvailable);
        if (rc != SQLITE_ROW) {
            DataError e;
            session.impl().setError(e, rc, {});
            return fail(e.code, e.fileError);
        }
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (!tables[i].someFields) {
                tables[i].table->loadRow(impl_->row, impl_->base[i]);
                continue;
            }
            tables[i].table->loadSome(impl_->row, impl_->base[i], impl_->taken[i]);
        }
        if (!impl_->filter || impl_->filter())
            break;
    }
    // Once a row: cleared where there is something to clear.
    if (error_.code != 0 || error_.diskFull || !error_.fileError.empty())
        error_ = {};
    return 0;
}

int DataView::next()
{
    return read(false);
}
int DataView::previous()
{
    return read(true);
}

std::string DataView::position() const
{
    return encodeValues(impl_->reader.positionValues());
}

int DataView::resetTo(std::string_view position)
{
    if (!impl_->open)
        return fail(DataErr::FileNotOpen);
    SqlRow values;
    if (!decodeValues(position, values))
        return fail(DataErr::RecordNotFound);
    // A position made with a row number for every table: those that are no term of the order go.
    const std::size_t tables = impl_->tables.size(), orderTerms = impl_->order.size();
    if (values.size() == orderTerms + tables && values.size() != impl_->reader.terms().size()) {
        SqlRow terms(values.begin(), values.begin() + long(orderTerms));
        for (std::size_t i = 0; i < tables && i < impl_->rowidTerm.size(); ++i)
            if (impl_->rowidTerm[i])
                terms.push_back(values[orderTerms + i]);
        values = std::move(terms);
    }
    if (values.size() != impl_->reader.terms().size())
        return fail(DataErr::RecordNotFound);
    if (!impl_->reader.resumeAt(values, impl_->row))
        impl_->reader.setAt(std::move(values), true);
    return 0;
}

void DataView::hold()
{
    impl_->reader.hold();
}

} // namespace rt
