// The link rows against the declarations and against the counts, orders and carry-over rules
// the integrity routines are built on.
#include "data/links/label_order.h"
#include "data/links/tests/link_test_support.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace data {
namespace {

using testing::label;
using testing::where;

struct Counts {
    std::size_t rows = 0, parents = 0, cascades = 0, restricts = 0, clears = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.rows << " rows over " << c.parents << " parents (" << c.cascades << " cascade, "
               << c.restricts << " restrict, " << c.clears << " clear)";
}

template <typename Filter> Counts count(std::span<const Link> links, Filter keep)
{
    Counts c;
    std::set<std::uint16_t> parents;
    for (const Link& link : links) {
        if (!keep(link))
            continue;
        ++c.rows;
        parents.insert(link.parent.number);
        c.cascades += link.kind == LinkKind::Cascade;
        c.restricts += link.kind == LinkKind::Restrict;
        c.clears += link.kind == LinkKind::Clear;
    }
    c.parents = parents.size();
    return c;
}

TEST(LinkRows, DeleteAndUpdateCounts)
{
    const auto all = [](const Link&) { return true; };
    EXPECT_EQ(count(deleteLinks(), all), (Counts{179, 78, 98, 78, 3}));
    EXPECT_EQ(count(updateLinks(), all), (Counts{53, 33, 51, 2, 0}));
    EXPECT_EQ(links().size(), 179u + 53u);
    for (const Link& link : deleteLinks())
        EXPECT_EQ(link.use, LinkUse::Delete);
    for (const Link& link : updateLinks())
        EXPECT_EQ(link.use, LinkUse::Update);
}

// The hospital, region and act tables and the aliases of catalogue tables (labels from AA1 to
// APROD) on one side, the dictionaries, catalogue and reference tables (B2 to ZGUSER) on the other.
TEST(LinkRows, CountsOfTheTwoGroupsOfParents)
{
    const auto hospital = [](const Link& link) { return label(link.parent).front() == 'A'; };
    const auto reference = [&](const Link& link) { return !hospital(link); };
    EXPECT_EQ(count(deleteLinks(), hospital), (Counts{83, 31, 54, 28, 1}));
    EXPECT_EQ(count(deleteLinks(), reference), (Counts{96, 47, 44, 50, 2}));
}

TEST(LinkRows, EveryNameResolvesThroughTheDeclarations)
{
    for (const Link& link : links()) {
        SCOPED_TRACE(where(link));
        ASSERT_NE(tableByLabel(label(link.parent)), nullptr);
        ASSERT_NE(tableByLabel(label(link.child)), nullptr);
        EXPECT_EQ(link.key.owner(), link.child);
        EXPECT_EQ(keyByLabel(keyOf(link.key).label), link.key);
        for (const LinkField& f : link.fields) {
            EXPECT_EQ(f.child.owner(), link.child);
            EXPECT_EQ(f.parent.owner(), link.parent);
            EXPECT_EQ(fieldByLabel(fieldOf(f.child).label), f.child);
            EXPECT_EQ(fieldByLabel(fieldOf(f.parent).label), f.parent);
        }
        for (const KeyStart& s : link.rest) {
            EXPECT_EQ(s.field.owner(), link.child);
            EXPECT_EQ(fieldByLabel(fieldOf(s.field).label), s.field);
        }
    }
}

// The walk positions the child key at (link fields, starting values) and reads on while the link
// fields match, so the link fields must lead the key and the starts must be the rest of it, each at
// the first value in key order.
TEST(LinkRows, LinkFieldsLeadTheChildKeyAndTheStartsAreItsRest)
{
    for (const Link& link : links()) {
        SCOPED_TRACE(where(link));
        const rt::KeyDescription& key = keyOf(link.key);
        ASSERT_EQ(key.components.size(), link.fields.size() + link.rest.size());
        for (std::size_t i = 0; i < link.fields.size(); ++i)
            EXPECT_EQ(key.components[i].field, link.fields[i].child.index) << "link field " << i;
        for (std::size_t i = 0; i < link.rest.size(); ++i) {
            const rt::KeyComponent& component = key.components[link.fields.size() + i];
            EXPECT_EQ(component.field, link.rest[i].field.index) << "key start " << i;
            EXPECT_EQ(component.descending, link.rest[i].highest) << fieldOf(link.rest[i].field).label;
        }
    }
}

TEST(LinkRows, OneLinkPerParentChildAndUse)
{
    std::set<std::tuple<LinkUse, std::uint16_t, std::uint16_t>> seen;
    for (const Link& link : links())
        EXPECT_TRUE(seen.insert({link.use, link.parent.number, link.child.number}).second) << where(link);
}

TEST(LinkRows, ParentsRunTheirLinksInTheLabelOrderOfTheChildren)
{
    for (int number = 1; number <= kApplicationTableCount; ++number) {
        const TableHandle parent{static_cast<std::uint16_t>(number)};
        for (const auto& run : {deleteLinksOf(parent), updateLinksOf(parent)}) {
            for (std::size_t i = 1; i < run.size(); ++i)
                EXPECT_TRUE(labelBefore(label(run[i - 1].child), label(run[i].child))) << where(run[i]);
            for (const Link& link : run)
                EXPECT_EQ(link.parent, parent);
        }
    }
}

// A cascade into a child that is itself a parent runs the child's own links of the same use for
// every child record; no other link names any.
TEST(LinkRows, ChildLinksFirstAreTheRowsWhoseParentIsTheChild)
{
    std::size_t nestedDelete = 0, nestedUpdate = 0;
    for (const Link& link : links()) {
        SCOPED_TRACE(where(link));
        const std::span<const Link> own =
            link.use == LinkUse::Delete ? deleteLinksOf(link.child) : updateLinksOf(link.child);
        const std::span<const Link> first = firstLinksOf(link);
        if (link.kind != LinkKind::Cascade || own.empty()) {
            EXPECT_TRUE(first.empty());
            continue;
        }
        ASSERT_EQ(first.size(), own.size());
        EXPECT_EQ(first.data(), own.data());
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(link.first[i], linkIndex(own[i]));
        (link.use == LinkUse::Delete ? nestedDelete : nestedUpdate) += 1;
    }
    // On delete seven among the hospital, region and act tables and five among the others (B2P
    // into LOV, F11 into F12, F12 into F121 and into F13, P1PRED into P1LIZ); on update the chains
    // of AA_RO1, AA_RO2, BB3 into D1, BB4G, BB5 (two), CL1 to CL3 and SMU0 to SMU1.
    EXPECT_EQ(nestedDelete, 12u);
    EXPECT_EQ(nestedUpdate, 11u);
}

// Parent and link field have the same type and width except in these links.
TEST(LinkRows, CarryOverRulesWhereTypesDiffer)
{
    const std::set<std::tuple<LinkUse, std::string, std::string, Carry>> expected = {
        {LinkUse::Delete, "D1T:TLPU", "B2:T", Carry::TextAsNumber},
        {LinkUse::Delete, "LOV:TLPU", "B2:T", Carry::TextAsNumber},
        {LinkUse::Delete, "LOV:TLPU", "B2P:T", Carry::TextAsNumber},
        {LinkUse::Delete, "K1:NS", "BB4:V", Carry::Widen},
        {LinkUse::Delete, "R2P:ID", "SMU3:ID", Carry::PadText},
        {LinkUse::Delete, "DP3:ID", "SMU3:ID", Carry::PadText},
        {LinkUse::Delete, "DP:ID", "SMU3:ID", Carry::PadText},
        {LinkUse::Delete, "B5P:ID", "SMU3:ID", Carry::PadText},
        {LinkUse::Update, "LOV:TLPU", "B2:T", Carry::TextAsNumber},
        {LinkUse::Update, "LOV:TLPU", "B2P:T", Carry::TextAsNumber},
        {LinkUse::Update, "PRO:REGNUM", "RG:REGNUM", Carry::CutText},
    };
    std::set<std::tuple<LinkUse, std::string, std::string, Carry>> found;
    for (const Link& link : links()) {
        for (const LinkField& f : link.fields) {
            const bool same = f.child.type == f.parent.type && f.child.size == f.parent.size &&
                              f.child.places == f.parent.places;
            EXPECT_EQ(same, f.carry == Carry::Same) << where(link);
            if (!same)
                found.insert({link.use, fieldOf(f.child).label, fieldOf(f.parent).label, f.carry});
        }
    }
    EXPECT_EQ(found, expected);
    const FieldHandle cut = *fieldByLabel("PRO:REGNUM");
    EXPECT_EQ(cut.size, 25);
    EXPECT_EQ(fieldByLabel("RG:REGNUM")->size, 30);
}

// The clear links empty one link field; the update links never clear.
TEST(LinkRows, ClearLinks)
{
    std::vector<std::string> clears;
    for (const Link& link : links()) {
        if (link.kind != LinkKind::Clear)
            continue;
        EXPECT_EQ(link.use, LinkUse::Delete);
        EXPECT_EQ(link.fields.size(), 1u);
        clears.push_back(label(link.parent) + " " + fieldOf(link.fields[0].child).label);
    }
    EXPECT_EQ(clears,
              (std::vector<std::string>{"APROD CL5:SYSMT", "R1PROD CL5:SYSMT", "S5RISK PR1:KODRISC"}));
}

} // namespace
} // namespace data
