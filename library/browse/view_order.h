// Inside of ViewBrowse: the view that reads a sort order whose rows come in an order expression of
// their own instead of the key's order. Not for callers.
#pragma once

#include "library/browse/view_browse.h"
#include "runtime/data/data_view.h"

#include <string>
#include <vector>

namespace lib {

struct ViewBrowse::OrderView {
    explicit OrderView(rt::TableCopy& table) : view(table) {}
    rt::DataView view;
    int order = 0; // the sort order (from 1) the view is set up for
    // The table and record field of each term of the order.
    std::vector<std::pair<rt::TableCopy*, int>> fields;
    std::vector<std::string> matched;          // the range values the view was opened with
    std::vector<rt::ViewCondition> conditions; // and the list's conditions
    int error = 0; // 80 when a term of the order expression is not a field of the list's tables
    // Set by a positioning at a record (resetView): the rows read ahead with the record read next
    // are kept for the page that is read from that record again (DataView::hold).
    bool holdNext = false;
};

// The terms of an order expression over the table ("-AOC2:DN,+UPPER(AOC2:N)").
using rt::parseViewOrder;

} // namespace lib
