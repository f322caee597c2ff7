#include "data/links/links.h"

#include "data/application_tables.h"

#include <array>
#include <vector>

// The handles of every table the link rows name.
#include "data/links/library_link_tables.inc"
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
    KeyHandle sharedKey = {}; // for a row marked "shared:"
    bool shared = false;
};

struct SnapshotRow {
    TableHandle table;
    std::uint16_t firstField, fieldCount;
};

// The rows of the two link sources, written with the handles of the tables they name.
namespace application_links {
#include "data/links/link_rows.inc"
} // namespace application_links

namespace library_links {
#include "data/links/library_link_rows.inc"
} // namespace library_links

struct Source {
    std::span<const LinkRow> rows;
    std::span<const LinkField> fields;
    std::span<const KeyStart> starts;
    std::span<const std::uint16_t> firsts; // indices into the source's own rows
    std::span<const SnapshotRow> snapshots;
    std::span<const FieldHandle> saved;
};

constexpr Source kApplication{application_links::kLinkRows,    application_links::kLinkFields,
                              application_links::kKeyStarts,   application_links::kFirstLinks,
                              application_links::kSnapshotRows, application_links::kSavedFields};
constexpr Source kLibrary{library_links::kLinkRows,    library_links::kLinkFields,
                          library_links::kKeyStarts,   library_links::kFirstLinks,
                          library_links::kSnapshotRows, library_links::kSavedFields};

struct Rows {
    // The application's links, then the library's.
    std::vector<Link> all;
    std::size_t applicationCount = 0;
    std::size_t deleteCount = 0; // of the application's
    // Per table number: the run of its delete links and of its update links in all.
    std::array<std::span<const Link>, kTableCount + 1> deleteOf{}, updateOf{};
    // The application's snapshot tables, then the library's.
    std::vector<SnapshotTable> snapshots;
    std::size_t applicationSnapshots = 0;
    std::array<int, kTableCount + 1> snapshotIndex{};

    void take(const Source& source)
    {
        for (const LinkRow& row : source.rows) {
            Link link;
            link.use = row.use;
            link.parent = row.parent;
            link.child = row.child;
            link.kind = row.kind;
            link.key = row.key;
            link.fields = source.fields.subspan(row.firstField, row.fieldCount);
            link.rest = source.starts.subspan(row.firstStart, row.startCount);
            link.first = source.firsts.subspan(row.firstFirst, row.firstCount);
            link.sourceLine = row.line;
            link.shared = row.shared;
            link.sharedKey = row.sharedKey;
            all.push_back(link);
        }
        for (const SnapshotRow& row : source.snapshots) {
            snapshotIndex[row.table.number] = static_cast<int>(snapshots.size());
            snapshots.push_back({row.table, source.saved.subspan(row.firstField, row.fieldCount)});
        }
    }
};

const Rows& rows()
{
    static const Rows built = [] {
        Rows r;
        r.snapshotIndex.fill(-1);
        r.all.reserve(kApplication.rows.size() + kLibrary.rows.size());
        r.take(kApplication);
        r.applicationCount = r.all.size();
        r.applicationSnapshots = r.snapshots.size();
        r.take(kLibrary);
        for (const LinkRow& row : kApplication.rows)
            r.deleteCount += row.use == LinkUse::Delete ? 1 : 0;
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
        return r;
    }();
    return built;
}

} // namespace

std::span<const Link> links()
{
    return std::span<const Link>(rows().all).first(rows().applicationCount);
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
    // The generator checks that the named links are one run of rows in running order; their
    // indices count from the first row of the link's own source.
    if (link.first.empty())
        return {};
    const std::size_t base = libraryOrdinal(link.parent) != 0 ? rows().applicationCount : 0;
    return std::span<const Link>(rows().all).subspan(base + link.first.front(), link.first.size());
}

std::size_t linkIndex(const Link& link)
{
    return static_cast<std::size_t>(&link - rows().all.data());
}

std::span<const SnapshotTable> snapshotTables()
{
    return std::span<const SnapshotTable>(rows().snapshots).first(rows().applicationSnapshots);
}

const SnapshotTable* snapshotOf(TableHandle table)
{
    if (table.number >= rows().snapshotIndex.size() || rows().snapshotIndex[table.number] < 0)
        return nullptr;
    return &rows().snapshots[rows().snapshotIndex[table.number]];
}

} // namespace data
