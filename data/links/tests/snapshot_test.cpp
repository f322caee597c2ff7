// The fields the key snapshot saves against the update links they serve.
#include "data/links/label_order.h"
#include "data/links/tests/link_test_support.h"

#include <algorithm>
#include <set>

namespace data {
namespace {

using testing::label;
using testing::table;

// The snapshot list itself runs in prefix order, so a copy is sorted by label before it meets the
// expected names. The two orders differ: AA_RO1 leads by label, but its prefix RO1 stands behind
// RG, the prefix of R1REG.
TEST(Snapshot, ThirtyThreeTablesInTheOrderOfTheirPrefixes)
{
    std::vector<std::string> names, prefixes;
    for (const SnapshotTable& s : snapshotTables()) {
        names.push_back(label(s.table));
        prefixes.push_back(tableOf(s.table).prefix);
    }
    // The labels the snapshot answers to, in label order.
    const std::vector<std::string> expected = {
        "AA_RO1", "AA_RO1LIZ", "AA_RO2", "AA12", "AA3",   "AN0",    "B2",    "B2P",     "BB3",
        "BB4G",   "BB4P",      "BB5",    "BB6",  "BB7",   "BGX",    "CL1",   "CL2",     "CL3",
        "CL4",    "D1",        "DS1",    "LV",   "P1LIZ", "P5VIDD", "R1REG", "R1REGCI", "S3OKOFG",
        "S5RISK", "S7EDG",     "SMU0",   "SMU1", "SMU2",  "ZGUSER"};
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return labelBefore(a, b); });
    EXPECT_EQ(sorted, expected);
    EXPECT_TRUE(std::is_sorted(prefixes.begin(), prefixes.end()));
}

TEST(Snapshot, SavedFieldsAreTheParentFieldsOfEveryUpdateLink)
{
    std::set<std::uint16_t> parents;
    for (const Link& link : updateLinks())
        parents.insert(link.parent.number);
    // Equal counts together with the membership check in the loop below leave no update parent
    // without a snapshot table, as long as no table is listed twice; the test above rules that
    // out.
    EXPECT_EQ(parents.size(), snapshotTables().size());
    for (const SnapshotTable& s : snapshotTables()) {
        SCOPED_TRACE(label(s.table));
        EXPECT_TRUE(parents.count(s.table.number));
        std::vector<std::string> saved;
        for (FieldHandle f : s.fields) {
            EXPECT_EQ(f.owner(), s.table);
            saved.push_back(fieldOf(f).label);
        }
        EXPECT_TRUE(std::is_sorted(saved.begin(), saved.end())) << "in the order of the field names";
        const std::set<std::string> savedSet(saved.begin(), saved.end());
        // One saved set serves all update links of a table, so each link must use exactly these
        // parent fields. Comparing sets leaves the order of the fields within a link out of
        // account.
        for (const Link& link : updateLinksOf(s.table)) {
            std::set<std::string> used;
            for (const LinkField& f : link.fields)
                used.insert(fieldOf(f.parent).label);
            EXPECT_EQ(used, savedSet) << testing::where(link);
        }
    }
    // Neither table has a snapshot, and the lookup reports that with null.
    EXPECT_EQ(snapshotOf(table("AA15")), nullptr);
    EXPECT_EQ(snapshotOf(table("ZUSER")), nullptr);
    ASSERT_NE(snapshotOf(table("ZGUSER")), nullptr);
    EXPECT_EQ(fieldOf(snapshotOf(table("ZGUSER"))->fields[0]).label, "ZGU:NUM");
}

} // namespace
} // namespace data
