// The tables a window of the region opens when it starts, in the order given, and closes when it
// ends (in the reverse order).
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/directory/table_directory.h"

namespace region {

class WindowTables {
public:
    WindowTables(std::initializer_list<const char*> labels) : labels_(labels.begin(), labels.end())
    {
        for (const std::string& t : labels_)
            data::TableDirectory("", t, 1, 1);
    }
    ~WindowTables()
    {
        // A cancelled thread closes its tables as it ends.
        if (std::uncaught_exceptions() != 0)
            return;
        for (auto it = labels_.rbegin(); it != labels_.rend(); ++it)
            data::TableDirectory("", *it, 0, 0);
    }
    WindowTables(const WindowTables&) = delete;
    WindowTables& operator=(const WindowTables&) = delete;

private:
    std::vector<std::string> labels_;
};

} // namespace region
