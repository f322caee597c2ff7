// Helpers of the link tests: tables and fields named by label, and lists written as the text of
// the link tables ("AA10 restrict, AA133 cascade").
#pragma once

#include "data/application_tables.h"
#include "data/links/links.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace data::testing {

inline std::string label(TableHandle table)
{
    return tableOf(table).label;
}

inline TableHandle table(std::string_view label)
{
    const int number = tableNumber(label);
    EXPECT_NE(number, 0) << "no table " << label;
    return {static_cast<std::uint16_t>(number)};
}

// "A, B, C" into its items; blanks around the items dropped; an empty text gives no item.
inline std::vector<std::string> split(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty())
            items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

inline std::vector<std::string> labels(const std::vector<TableHandle>& tables)
{
    std::vector<std::string> out;
    for (TableHandle t : tables)
        out.push_back(label(t));
    return out;
}

inline const char* kindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Cascade:
        return "cascade";
    case LinkKind::Restrict:
        return "restrict";
    case LinkKind::Clear:
        return "clear";
    }
    return "?";
}

// "CHILD kind" for each link, in running order.
inline std::vector<std::string> childrenWithKinds(std::span<const Link> links)
{
    std::vector<std::string> out;
    for (const Link& link : links)
        out.push_back(label(link.child) + " " + kindName(link.kind));
    return out;
}

inline std::string where(const Link& link)
{
    return "links.decl:" + std::to_string(link.sourceLine) + " (" + label(link.parent) + " into " +
           label(link.child) + ")";
}

} // namespace data::testing
