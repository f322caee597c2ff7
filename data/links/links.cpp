#include "data/links/links.h"

#include <array>
#include <vector>

// The handles of every table the link rows name.
#include "data/links/link_tables.inc"

namespace data {
namespace {

struct LinkRow {
    LinkUse use;
    TableHandle parent;
    TableHandle child;
    LinkKind kind;
    KeyHandle key;
    std::uint16_t firstField, fieldCount;
    std::uint16_t firstStart, startCount;
    std::uint16_t firstFirst, firstCount;
    int line;
};

struct SnapshotRow {
    TableHandle table;
    std::uint16_t firstField, fieldCount;
};

// The rows, written with the handles of the tables they name.
#include "data/links/link_rows.inc"

struct Rows {
    std::vector<Link> all;
    std::size_t deleteCount = 0;
    // Per table number: the run of its delete links and of its update links in all.
    std::array<std::span<const Link>, 192> deleteOf{}, updateOf{};
    std::vector<SnapshotTable> snapshots;
    std::array<int, 192> snapshotIndex{};
};

const Rows& rows()
{
    static const Rows built = [] {
        Rows r;
        r.all.reserve(std::size(kLinkRows));
        for (const LinkRow& row : kLinkRows) {
            Link link;
            link.use = row.use;
            link.parent = row.parent;
            link.child = row.child;
            link.kind = row.kind;
            link.key = row.key;
            link.fields = std::span(kLinkFields).subspan(row.firstField, row.fieldCount);
            link.rest = std::span(kKeyStarts).subspan(row.firstStart, row.startCount);
            link.first = std::span(kFirstLinks).subspan(row.firstFirst, row.firstCount);
            link.sourceLine = row.line;
            if (row.use == LinkUse::Delete)
                ++r.deleteCount;
            r.all.push_back(link);
        }
        // The generator keeps the rows of one parent and use together.
        const std::span<const Link> all(r.all);
        for (std::size_t i = 0; i < all.size();) {
            std::size_t end = i;
            while (end < all.size() && all[end].use == all[i].use && all[end].parent == all[i].parent)
                ++end;
            auto& of = all[i].use == LinkUse::Delete ? r.deleteOf : r.updateOf;
            of[all[i].parent.number] = all.subspan(i, end - i);
            i = end;
        }
        r.snapshotIndex.fill(-1);
        for (const SnapshotRow& row : kSnapshotRows) {
            r.snapshotIndex[row.table.number] = static_cast<int>(r.snapshots.size());
            r.snapshots.push_back(
                {row.table, std::span(kSavedFields).subspan(row.firstField, row.fieldCount)});
        }
        return r;
    }();
    return built;
}

} // namespace

std::span<const Link> links()
{
    return rows().all;
}

std::span<const Link> deleteLinks()
{
    return links().first(rows().deleteCount);
}

std::span<const Link> updateLinks()
{
    return links().subspan(rows().deleteCount);
}

std::span<const Link> deleteLinksOf(TableHandle parent)
{
    return parent.number < rows().deleteOf.size() ? rows().deleteOf[parent.number] : std::span<const Link>{};
}

std::span<const Link> updateLinksOf(TableHandle parent)
{
    return parent.number < rows().updateOf.size() ? rows().updateOf[parent.number] : std::span<const Link>{};
}

std::span<const Link> firstLinksOf(const Link& link)
{
    // The generator checks that the named links are one run of rows in running order.
    if (link.first.empty())
        return {};
    return links().subspan(link.first.front(), link.first.size());
}

std::size_t linkIndex(const Link& link)
{
    return static_cast<std::size_t>(&link - links().data());
}

std::span<const SnapshotTable> snapshotTables()
{
    return rows().snapshots;
}

const SnapshotTable* snapshotOf(TableHandle table)
{
    if (table.number >= rows().snapshotIndex.size() || rows().snapshotIndex[table.number] < 0)
        return nullptr;
    return &rows().snapshots[rows().snapshotIndex[table.number]];
}

} // namespace data
