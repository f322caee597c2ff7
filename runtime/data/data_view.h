// A view: one table, or a table joined with others, read forward or backward in an order and with
// a filter both set at run time. Each row read fills the record buffers of the view's table
// copies (a table without a matching row in an outer join gets a cleared buffer). The filter is a
// callback that looks at those buffers; the order is a list of fields. The read position is held
// by value, as in a key.
//
//   rt::DataView v(devices);
//   v.join(hospitals, 0, {{hospitalId, deviceHospitalId}});
//   v.setOrder({{1, hospitalName}, {0, deviceName, true}});
//   v.setFilter([&] { return devices.record().integer(state) == 1; });
//   v.open();
//   while (v.next() == 0) ...
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/data/data_errors.h"

namespace rt {

class TableCopy;
struct TableDescription;

struct ViewOrder {
    int table = 0; // index in the view: 0 the first table, then the joined ones in order
    int field = 0;
    bool descending = false;
    bool caseInsensitive = false;
};

// A condition on a field of one of the view's tables, part of the view's query so that an index can
// serve it: the field's value is one of the values (Equal) or none of them (NotEqual), compared as
// the field compares in the file (texts blank-padded and with case). Where an outer join has no
// row, the field's value is the cleared buffer's (blank or 0).
struct ViewCondition {
    enum Test : unsigned char { Equal, NotEqual };
    int table = 0; // index in the view, as in ViewOrder
    int field = 0;
    Test test = Equal;
    std::vector<std::string> values; // as Record::setText takes them
    bool operator==(const ViewCondition&) const = default;
};

// The terms of an order expression over a table: fields separated by commas, each with "+" or "-"
// before it and UPPER() around it for a case-insensitive term ("-AOC2:DN,+UPPER(AOC2:N)"). False
// when a term is not a field of the table, or the expression has no term.
bool parseViewOrder(const TableDescription& table, const std::string& expression,
                    std::vector<ViewOrder>& terms);

class DataView {
public:
    explicit DataView(TableCopy& table);
    ~DataView();
    DataView(const DataView&) = delete;
    DataView& operator=(const DataView&) = delete;

    // Joins table to the view's table number parent on pairs (field of table, field of parent);
    // outer unless inner is set.
    void join(TableCopy& table, int parent, std::vector<std::pair<int, int>> on, bool inner = false);
    void setFilter(std::function<bool()> filter);
    void setOrder(std::vector<ViewOrder> order); // empty: the first table's file order
    const std::vector<ViewOrder>& order() const;
    // Equal-value conditions that become part of the view's query: each field of the view's first
    // table must equal the value its record buffer holds when open() is called (compared without case
    // when the flag says so, as a case-insensitive key compares), so that the view reads one range of
    // an index instead of filtering a scan. Empty: none.
    void setMatch(std::vector<std::pair<int, bool>> fields);
    // Conditions every row read meets, tested by the query (taken at open()).
    void setConditions(std::vector<ViewCondition> conditions);
    // The first table's key that serves the order (-1 none): a key that leaves empty values out
    // lends the query its condition, so that the key's index can serve the order.
    void setKey(int key);
    // The fields of the view's table number table (as in ViewOrder) that a read takes into its
    // record buffer; by default every field. The query selects no other field of that table, and
    // each read leaves the others blank (0 for numbers): a reader that needs the whole record reads
    // it by key. Taken at open().
    void setFields(int table, std::vector<int> fields);
    // The fields setFields gave the table (none: every field), and every field again.
    std::optional<std::vector<int>> fields(int table) const;
    void setAllFields(int table);

    // Starts reading (again) with the current filter and order at the start: 0, 37 when a table is
    // not open, 80 when the tables are not of one session.
    int open();
    int close();
    bool isOpen() const;

    // Rows the first read after a positioning reads ahead (0: the reader's own number); later
    // reads double it. A list sets its page so that a page step reads no more than it shows.
    void setReadAhead(int rows);

    int setStart();
    int setEnd();
    int next();     // 33 past the last row that passes the filter
    int previous(); // 33 before the first

    // Position of the row just read, and a reset so that the next read in either direction
    // returns that row again.
    std::string position() const;
    int resetTo(std::string_view position);
    // After a forward read: the rows read ahead after that row survive the next setStart or setEnd
    // until a read, so that a resetTo that row's position reads on from them instead of querying
    // again (dropped as ever once this process writes to a file read).
    void hold();

    const DataError& lastError() const { return error_; }

private:
    struct Impl;
    int read(bool backward);
    int fail(int code, const std::string& detail = {});

    std::unique_ptr<Impl> impl_;
    DataError error_;
};

} // namespace rt
