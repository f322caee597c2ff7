/*
 * Ties the open count of each listed table to the object's life: construction selects, binds and
 * opens them through TableDirectory, destruction closes them.
 */
#include "data/directory/open_tables.h"

#include "data/directory/table_directory.h"

#include <exception>

namespace data {

OpenTables::OpenTables(std::vector<std::string> labels) : labels_(std::move(labels))
{
    open();
}

OpenTables::OpenTables(std::initializer_list<std::string_view> labels) : labels_(labels.begin(), labels.end())
{
    open();
}

void OpenTables::open()
{
    for (const std::string& t : labels_)
        TableDirectory("", t, 1, 1);
}

OpenTables::~OpenTables()
{
    // During exception unwinding the counts stay as they are.
    if (std::uncaught_exceptions() != 0)
        return;
    for (auto t = labels_.rbegin(); t != labels_.rend(); ++t)
        TableDirectory("", *t, 0, 0);
}

} // namespace data
