// The tables a window works on, open for its life: opened through the table directory in the order
// given and closed in the reverse order when the window's procedure ends, each exactly once. A
// thread being cancelled closes nothing here: its tables are closed as the thread ends.
//
//   data::OpenTables tables{"AA1", "AA10", "AA11"};
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class OpenTables {
public:
    explicit OpenTables(std::vector<std::string> labels);
    OpenTables(std::initializer_list<std::string_view> labels);
    ~OpenTables();
    OpenTables(const OpenTables&) = delete;
    OpenTables& operator=(const OpenTables&) = delete;

private:
    void open();
    std::vector<std::string> labels_;
};

} // namespace data
