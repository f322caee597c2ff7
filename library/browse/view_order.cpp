// ViewBrowse: reading in the current sort order. An order without an order expression of its own
// reads the table in its key; one with an order expression reads a view of the table in that order,
// where the range pairs become the view's filter (the rows of the range need not stand together in
// that order). Positions in a view hold the values of its terms and the record's rowid last, so
// page-by-page reads over rows with equal values neither skip nor repeat a row. A list with joined
// tables reads every order through a view of its table joined with them.
#include "library/browse/view_order.h"

#include <algorithm>
#include <cstdint>

#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {

namespace {

// Whether a key leaves the record in the buffer out: every component empty in a key that leaves
// empty values out.
bool keyLeavesOut(const rt::TableCopy& table, int key)
{
    if (key < 0 || key >= int(table.description().keys.size()))
        return false;
    const rt::KeyDescription& k = table.description().keys[std::size_t(key)];
    if (!k.excludeEmpty)
        return false;
    const rt::Record& r = table.record();
    for (const rt::KeyComponent& c : k.components)
        if (!rt::clip(r.text(c.field)).empty() && r.text(c.field) != "0")
            return false;
    return true;
}

// The fields each of the view's tables reads (readSomeFields): those the list shows, orders by,
// locates, ranges and joins on, and those the description adds.
void readOnlyNeeded(rt::DataView& view, const rt::TableCopy& list, const BrowseDescription& desc,
                    const BrowseOrder& o, const std::vector<rt::ViewOrder>& terms)
{
    std::vector<std::vector<int>> fields(1 + desc.joins.size());
    auto add = [&fields](int t, int field) {
        if (t >= 0 && std::size_t(t) < fields.size() && field >= 0)
            fields[std::size_t(t)].push_back(field);
    };
    for (const BrowseColumn& c : desc.columns)
        add(c.table, c.field);
    for (const rt::ViewOrder& t : terms)
        add(t.table, t.field);
    if (o.key >= 0 && o.key < int(list.description().keys.size()))
        for (const rt::KeyComponent& c : list.description().keys[std::size_t(o.key)].components)
            add(0, c.field);
    add(0, o.locatorField);
    for (const BrowseRange& r : o.range)
        add(0, r.field);
    for (std::size_t j = 0; j < desc.joins.size(); ++j)
        for (const auto& [field, parentField] : desc.joins[j].on) {
            add(int(j) + 1, field);
            add(desc.joins[j].parent, parentField);
        }
    for (const auto& [t, field] : desc.fieldsRead)
        add(t, field);
    for (std::size_t t = 0; t < fields.size(); ++t)
        view.setFields(int(t), std::move(fields[t]));
}

} // namespace

bool ViewBrowse::viewed() const
{
    return !desc_.joins.empty() || order().viewOrder.find_first_not_of(' ') != std::string::npos;
}

// The terms of the current order: its order expression over the list's table and the joined ones
// (each term the first table's that has the field), or its key's fields.
bool ViewBrowse::orderTerms(std::vector<rt::ViewOrder>& terms) const
{
    terms.clear();
    const std::string& expression = order().viewOrder;
    if (expression.find_first_not_of(' ') == std::string::npos) {
        if (order().key < 0 || order().key >= int(table_.description().keys.size()))
            return false;
        const rt::KeyDescription& key = table_.description().keys[std::size_t(order().key)];
        for (const rt::KeyComponent& c : key.components)
            terms.push_back({0, c.field, c.descending, key.caseInsensitive});
        return !terms.empty();
    }
    std::size_t start = 0;
    while (start <= expression.size()) {
        std::size_t comma = expression.find(',', start);
        if (comma == std::string::npos)
            comma = expression.size();
        const std::string term = expression.substr(start, comma - start);
        start = comma + 1;
        std::vector<rt::ViewOrder> one;
        int table = 0;
        for (; table <= int(desc_.joins.size()); ++table)
            if (parseViewOrder(joinedTable(table).description(), term, one))
                break;
        if (one.size() != 1)
            return false;
        one.front().table = table;
        terms.push_back(one.front());
    }
    return true;
}

rt::TableCopy& ViewBrowse::joinedTable(int table) const
{
    return table == 0 ? table_ : *desc_.joins[std::size_t(table - 1)].table;
}

const rt::Record& ViewBrowse::columnRecord(const BrowseColumn& column) const
{
    return joinedTable(column.table).record();
}

std::vector<std::int64_t> ViewBrowse::readJoined()
{
    std::vector<std::int64_t> ids;
    ids.reserve(desc_.joins.size());
    for (const BrowseJoin& j : desc_.joins) {
        rt::Record& r = j.table->record();
        const rt::Record& parent = joinedTable(j.parent).record();
        r.clear();
        for (const auto& [field, parentField] : j.on)
            r.setText(field, parent.text(parentField));
        const bool found = j.table->get(j.key) == 0;
        if (!found)
            r.clear();
        ids.push_back(found ? j.table->recordId() : 0);
    }
    return ids;
}

// Sets the view up for the current order when it is not, then puts it at the start (or end).
int ViewBrowse::startView(bool backward)
{
    if (!view_ || view_->order != SORTORDER) {
        view_ = std::make_unique<OrderView>(table_);
        view_->order = SORTORDER;
        for (const BrowseJoin& j : desc_.joins)
            view_->view.join(*j.table, j.parent, j.on, j.inner);
        std::vector<rt::ViewOrder> terms;
        if (!orderTerms(terms)) {
            view_->error = rt::DataErr::Unsupported;
        } else {
            for (const rt::ViewOrder& t : terms)
                view_->fields.emplace_back(&joinedTable(t.table), t.field);
            if (desc_.readSomeFields)
                readOnlyNeeded(view_->view, table_, desc_, order(), terms);
            view_->view.setOrder(std::move(terms));
            const bool keyed = order().viewOrder.find_first_not_of(' ') == std::string::npos;
            view_->view.setFilter(
                [this, keyed] { return inRange() && !(keyed && keyLeavesOut(table_, order().key)); });
            // The query repeats the key's condition, so that the key's index serves its order.
            view_->view.setKey(keyed ? order().key : -1);
        }
    }
    if (view_->error != 0)
        return view_->error;
    // The range pairs with a value become equal-value conditions of the view's query, so that it
    // reads one range of an index instead of filtering the whole table; the view opens again when
    // their values change (a detail list following its master).
    std::vector<std::string> ranged;
    for (const BrowseRange& p : order().range)
        if (p.value)
            ranged.push_back(p.value());
    std::vector<rt::ViewCondition> conditions;
    if (desc_.conditions)
        conditions = desc_.conditions();
    if (view_->view.isOpen() && (ranged != view_->matched || conditions != view_->conditions))
        view_->view.close();
    if (!view_->view.isOpen()) {
        const auto& keys = table_.description().keys;
        const int key = order().key;
        const bool nocase = key >= 0 && key < int(keys.size()) && keys[std::size_t(key)].caseInsensitive;
        const rt::Record saved = table_.record();
        std::vector<std::pair<int, bool>> match;
        std::size_t n = 0;
        for (const BrowseRange& p : order().range)
            if (p.value) {
                table_.record().setText(p.field, ranged[n++]);
                match.emplace_back(p.field, nocase);
            }
        view_->view.setMatch(std::move(match));
        view_->view.setConditions(conditions);
        const int rc = view_->view.open();
        table_.record() = saved;
        if (rc != 0)
            return rc;
        view_->matched = std::move(ranged);
        view_->conditions = std::move(conditions);
    }
    return backward ? view_->view.setEnd() : view_->view.setStart();
}

// Positions the view at the record in the buffer (mode 1: that very record, re-read from the table
// first) or by the key value the buffer holds (mode 2): at the record the key value names when there
// is one (select mode finds the caller's record so), else at the first record whose order fields
// come at or after the buffer's values (a typed locator).
int ViewBrowse::resetView(int mode, bool fresh)
{
    if (const int rc = startView(false))
        return rc;
    auto termValues = [&] {
        rt::SqlRow values;
        values.reserve(view_->fields.size() + 1);
        for (const auto& [table, f] : view_->fields)
            values.push_back(rt::schema::storedValue(table->description().fields[std::size_t(f)],
                                                     table->record().slot(f)));
        return values;
    };
    rt::SqlRow values = termValues();
    // The position ends with the row numbers of the list's table and of each joined one (0 where an
    // outer join has no record).
    std::vector<std::int64_t> rowids(1 + desc_.joins.size(), 0);
    const bool found = mode == 1 ? table_.recordId() != 0 && (fresh || table_.getAt(table_.position(-1)) == 0)
                                 : table_.get(order().key) == 0;
    if (found) {
        const std::vector<std::int64_t> joined = readJoined();
        values = termValues();
        rowids[0] = table_.recordId();
        std::copy(joined.begin(), joined.end(), rowids.begin() + 1);
    }
    for (const std::int64_t id : rowids)
        values.push_back(rt::SqlValue{rt::SqlValue::Integer, id, 0, {}});
    view_->holdNext = true;
    return view_->view.resetTo(rt::encodeValues(values));
}

int ViewBrowse::readRow(bool backward)
{
    if (!viewed())
        return backward ? table_.previous() : table_.next();
    if (!view_ || view_->order != SORTORDER || view_->error != 0)
        return rt::DataErr::RecordNotAvailable;
    // The view reads ahead no more than the table would: what the list's step shows.
    view_->view.setReadAhead(table_.readAhead());
    const int rc = backward ? view_->view.previous() : view_->view.next();
    // The record a positioning found: the list refills its page from it, through a new start of the
    // view, and the rows read ahead with it serve that page.
    if (view_->holdNext) {
        view_->holdNext = false;
        if (rc == 0 && !backward)
            view_->view.hold();
    }
    return rc;
}

int ViewBrowse::readAt(const std::string& position)
{
    if (!viewed())
        return table_.setAtPosition(order().key, position);
    // At the row read last, reading simply goes on: the rows the view read ahead serve the next
    // page instead of a new query, which in an order no index serves sorts the whole table again.
    if (view_ && view_->order == SORTORDER && view_->error == 0 && view_->view.isOpen() &&
        view_->view.position() == position)
        return 0;
    if (const int rc = startView(false))
        return rc;
    return view_->view.resetTo(position);
}

std::string ViewBrowse::readPosition() const
{
    if (!viewed())
        return table_.position(order().key);
    return view_ ? view_->view.position() : std::string();
}

// A refresh or a new start reads the stored rows again: the rows the view read ahead may be older
// than a write made since. Putting the open view at its start drops them and keeps its prepared
// queries, which a list repositioned by each typed name would otherwise prepare again.
void ViewBrowse::forgetReadAhead()
{
    if (view_ && view_->view.isOpen())
        view_->view.setStart();
}

int ViewBrowse::getRow(const BrowseRow& row)
{
    const int rc = table_.getAt(row.record.empty() ? row.position : row.record);
    if (rc == 0)
        readJoined();
    return rc;
}

} // namespace lib
