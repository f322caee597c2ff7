// The generated handles and the lookups by label, prefix, number and field label.
#include "data/application_tables.h"
#include "data/tables/AA15.h"
#include "data/tables/AAA15.h"
#include "data/tables/S2OKATO.h"
#include "data/tables/S6NSKAT.h"
#include "data/tables/TDOS1.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

// Checked while compiling, so a handle that no longer matches stops the build. The number is the
// table's place in the application list counted from 1: a table added ahead of AA15 moves it from
// 66 to 67 and breaks these lines.
static_assert(AA15::table.number == 66);
static_assert(AA15::IDMT.table == 66 && AA15::IDMT.type == rt::FieldType::String && AA15::IDMT.size == 40);
static_assert(AA15::KIDMT.owner() == AA15::table);
// AAA15 has IDMT at the same index as AA15, so only the table number keeps the two handles apart;
// equality has to take it in.
static_assert(!(AA15::IDMT == AAA15::IDMT) && AA15::IDMT.index == AAA15::IDMT.index);

// Goes from a handle to its description and compares labels, which shows up a handle whose number
// or index has slipped to a neighbour.
TEST(Handles, NameTheirFieldsAndKeys)
{
    EXPECT_EQ(data::fieldOf(AA15::IDMT).label, "AA15:IDMT");
    EXPECT_EQ(data::keyOf(AA15::KIDMT).label, "AA15:KIDMT");
    EXPECT_TRUE(data::keyOf(AA15::KIDMT).primary);
    EXPECT_EQ(data::tableOf(AA15::table).label, "AA15");
    // The namespace is the label; the prefix stays in the labels.
    EXPECT_EQ(data::fieldOf(S6NSKAT::KOD14).label, "S6:KOD14");
    EXPECT_EQ(data::keyOf(S6NSKAT::KNUM).label, "S6:KNUM");
    // A label with a Cyrillic letter keeps it in its handle.
    EXPECT_EQ(data::fieldOf(S2OKATO::ОKER).label, "S2:ОKER");
    EXPECT_EQ(data::fieldOf(AAA15::СPO).label, "AAA15:СPO");
    // An alias is a table with its own number and description; aliasOf holds the label of the
    // table it stands for.
    EXPECT_EQ(data::tableOf(AAA15::table).aliasOf, "AA15");
    EXPECT_EQ(data::driverOptions(TDOS1::table), "/QUICKSCAN=ON");
}

TEST(Lookups, RoundTripEveryTableFieldAndKey)
{
    // Counts in step with the list, so table numbers run from 1 without gaps.
    int number = 0;
    for (const auto& t : data::applicationTables()) {
        ++number;
        SCOPED_TRACE(t.label);
        // Addresses are compared, not contents: a lookup has to return the list's own element, and
        // an equal copy would fail. This also requires labels and prefixes to be unique, since a
        // shared one could lead back to only one of its tables.
        EXPECT_EQ(data::tableByNumber(number), &t);
        EXPECT_EQ(data::tableByLabel(t.label), &t);
        EXPECT_EQ(data::tableByPrefix(t.prefix + ":"), &t);
        EXPECT_EQ(data::tableNumber(t.label), number);
        // The cast is needed because braces refuse to narrow an int to the handle's 16-bit number.
        EXPECT_EQ(&data::tableOf({static_cast<std::uint16_t>(number)}), &t);
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            const auto handle = data::fieldByLabel(t.fields[i].label);
            // ASSERT rather than EXPECT: the lines below dereference the handle, so the test has
            // to stop on an empty one.
            ASSERT_TRUE(handle) << t.fields[i].label;
            EXPECT_EQ(handle->table, number);
            // Field indexes count from 0, unlike table numbers.
            EXPECT_EQ(handle->index, i);
            EXPECT_EQ(handle->type, t.fields[i].type);
            EXPECT_EQ(&data::fieldOf(*handle), &t.fields[i]);
        }
        for (std::size_t i = 0; i < t.keys.size(); ++i) {
            const auto handle = data::keyByLabel(t.keys[i].label);
            ASSERT_TRUE(handle) << t.keys[i].label;
            EXPECT_EQ(&data::keyOf(*handle), &t.keys[i]);
        }
    }
    EXPECT_EQ(number, data::kApplicationTableCount);
}

struct NameCase {
    const char* name;
    const char* label; // "" when no table answers
};

class TableNames : public testing::TestWithParam<NameCase> {};

// A trailing colon selects the prefix lookup, anything else the label lookup. A null result
// becomes "", so the cases can state a miss as an empty label.
TEST_P(TableNames, FindTheirTable)
{
    const std::string name = GetParam().name;
    const rt::TableDescription* found =
        name.ends_with(":") ? data::tableByPrefix(name) : data::tableByLabel(name);
    EXPECT_EQ(found ? found->label : std::string(), GetParam().label);
}

// Labels and prefixes don't stand in for each other: AA_RO1 has the prefix RO1, so "RO1:" and
// "AA_RO1" find it while "RO1" and "AA_RO1:" don't. Case is ignored, a leading space is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableNames,
    testing::Values(NameCase{"AA15", "AA15"}, NameCase{"aa15", "AA15"}, NameCase{"AA15:", "AA15"},
                    NameCase{"RO1:", "AA_RO1"}, NameCase{"ro1:", "AA_RO1"}, NameCase{"RO1", ""},
                    NameCase{"AA_RO1:", ""}, NameCase{"S6NSKAT", "S6NSKAT"}, NameCase{"S6:", "S6NSKAT"},
                    NameCase{"BB4g", "BB4G"}, NameCase{"AAA15", "AAA15"}, NameCase{"AA15:IDMT", ""},
                    NameCase{" AA15", ""}, NameCase{"", ""}, NameCase{":", ""}, NameCase{"PROPS", ""}));

TEST(Lookups, NumbersOutsideTheDirectory)
{
    EXPECT_EQ(data::tableByNumber(0), nullptr);
    // A literal, so it holds only while the directory has fewer than 192 tables.
    EXPECT_EQ(data::tableByNumber(192), nullptr);
    EXPECT_EQ(data::tableByNumber(-1), nullptr);
    // 0 is free to mean "no table" because numbering starts at 1.
    EXPECT_EQ(data::tableNumber("NOSUCH"), 0);
}

// Each table is described at the first look at it: looks from several threads at once get one
// description, the one the whole list gives, and a table's header is what its description says.
TEST(Descriptions, LooksFromSeveralThreadsAtOnceGetOneDescription)
{
    constexpr int Threads = 4;
    // Each thread appends to its own vector, so the recording needs no lock.
    std::array<std::vector<const rt::TableDescription*>, Threads> seen;
    std::vector<std::thread> threads;
    for (int k = 0; k < Threads; ++k)
        threads.emplace_back([&seen, k] {
            for (int n = data::kApplicationTableCount; n >= 1; --n)
                seen[k].push_back(data::tableByNumber(n));
        });
    // The results may be read only after every join.
    for (std::thread& t : threads)
        t.join();
    // Taken after the threads have finished, so that within this test the looks by number come
    // before the whole list.
    const auto& all = data::applicationTables();
    // The threads counted down, so the order is mirrored: with 3 tables, looks[0] is number 3,
    // which is all[2].
    for (const auto& looks : seen)
        for (int i = 0; i < data::kApplicationTableCount; ++i)
            EXPECT_EQ(looks[i], &all[all.size() - 1 - i]);
    for (int n = 1; n <= data::kApplicationTableCount; ++n) {
        const rt::TableDescription& t = all[n - 1];
        SCOPED_TRACE(t.label);
        const auto header = data::tableHeader(n);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->label, t.label);
        EXPECT_EQ(header->prefix, t.prefix);
        EXPECT_EQ(header->file, t.file);
        EXPECT_EQ(header->nameInFile, t.nameInFile);
        EXPECT_EQ(header->aliasOf, t.aliasOf);
        EXPECT_EQ(header->driver, t.driver);
        EXPECT_FALSE(t.fields.empty());
    }
    EXPECT_FALSE(data::tableHeader(0));
    EXPECT_FALSE(data::tableHeader(data::kApplicationTableCount + 1));
}

TEST(Lookups, FieldAndKeyLabels)
{
    EXPECT_EQ(data::fieldByLabel("aa15:idmt"), AA15::IDMT);
    EXPECT_EQ(data::fieldByLabel("s2:оker"), S2OKATO::ОKER); // Cyrillic о in lower case
    EXPECT_FALSE(data::fieldByLabel("S2:OKER"));             // the Latin O names nothing
    EXPECT_FALSE(data::fieldByLabel("AA15:NOSUCH"));
    EXPECT_FALSE(data::fieldByLabel("IDMT"));
    EXPECT_FALSE(data::fieldByLabel("AA15IDMT"));
    EXPECT_FALSE(data::fieldByLabel("S6NSKAT:KOD14")); // a field is named by its prefix
    EXPECT_EQ(data::keyByLabel("AA15:KIDMT"), AA15::KIDMT);
    // Fields and keys are looked up apart: a field's label finds no key, and a key's label no
    // field.
    EXPECT_FALSE(data::keyByLabel("AA15:IDMT"));
    EXPECT_FALSE(data::fieldByLabel("AA15:KIDMT"));
}

} // namespace
