// ViewBrowse: reading in the current sort order. An order without an order expression of its own
// reads the table in its key; one with an order expression reads a view of the table in that order,
// where the range pairs become the view's filter (the rows of the range need not stand together in
// that order). Positions in a view hold the values of its terms and the record's rowid last, so
// page-by-page reads over rows with equal values neither skip nor repeat a row.
#include "library/browse/view_order.h"

#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {

bool ViewBrowse::viewed() const
{
    return order().viewOrder.find_first_not_of(' ') != std::string::npos;
}

// Sets the view up for the current order when it is not, then puts it at the start (or end).
int ViewBrowse::startView(bool backward)
{
    if (!view_ || view_->order != SORTORDER) {
        view_ = std::make_unique<OrderView>(table_);
        view_->order = SORTORDER;
        std::vector<rt::ViewOrder> terms;
        if (!parseViewOrder(table_.description(), order().viewOrder, terms)) {
            view_->error = rt::DataErr::Unsupported;
        } else {
            for (const rt::ViewOrder& t : terms)
                view_->fields.push_back(t.field);
            view_->view.setOrder(std::move(terms));
            view_->view.setFilter([this] { return inRange(); });
        }
    }
    if (view_->error != 0)
        return view_->error;
    if (!view_->view.isOpen())
        if (const int rc = view_->view.open())
            return rc;
    return backward ? view_->view.setEnd() : view_->view.setStart();
}

// Positions the view at the record in the buffer (mode 1: that very record, re-read from the table
// first) or by the key value the buffer holds (mode 2): at the record the key value names when there
// is one (select mode finds the caller's record so), else at the first record whose order fields
// come at or after the buffer's values (a typed locator).
int ViewBrowse::resetView(int mode)
{
    if (const int rc = startView(false))
        return rc;
    const auto& fields = table_.description().fields;
    auto termValues = [&] {
        rt::SqlRow values;
        values.reserve(view_->fields.size() + 1);
        for (int f : view_->fields)
            values.push_back(rt::schema::storedValue(fields[std::size_t(f)], table_.record().slot(f)));
        return values;
    };
    rt::SqlRow values = termValues();
    std::int64_t rowid = 0;
    const bool found = mode == 1 ? table_.recordId() != 0 && table_.getAt(table_.position(-1)) == 0
                                 : table_.get(order().key) == 0;
    if (found) {
        values = termValues();
        rowid = table_.recordId();
    }
    values.push_back(rt::SqlValue{rt::SqlValue::Integer, rowid, 0, {}});
    return view_->view.resetTo(rt::encodeValues(values));
}

int ViewBrowse::readRow(bool backward)
{
    if (!viewed())
        return backward ? table_.previous() : table_.next();
    if (!view_ || view_->order != SORTORDER || view_->error != 0)
        return rt::DataErr::RecordNotAvailable;
    return backward ? view_->view.previous() : view_->view.next();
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

int ViewBrowse::getRow(const BrowseRow& row)
{
    return table_.getAt(row.record.empty() ? row.position : row.record);
}

} // namespace lib
