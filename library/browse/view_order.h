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
    int order = 0;           // the sort order (from 1) the view is set up for
    std::vector<int> fields; // the record field of each term of the order
    int error = 0;           // 80 when the order expression is not one of the table's fields
};

// The terms of an order expression over the table ("-AOC2:DN,+UPPER(AOC2:N)").
using rt::parseViewOrder;

} // namespace lib
