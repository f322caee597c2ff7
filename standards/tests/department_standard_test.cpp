// The standard count of a device-kind row over a department's stored devices and links: the level
// its capacity chooses, and what counts as held.
#include "standards/department_standard.h"
#include "standards/tests/standards_fixture.h"

#include "data/directory/open_tables.h"

using namespace standardstest;

namespace department_standard_test {

// One department, one capacity and the text expected for kind 7. Each case gets its own tables, so
// device and link identifiers may repeat between cases.
struct CountCase {
    const char* name;
    // Text, not a number, because a blank capacity is a case of its own beside "0".
    const char* capacity;
    bool openLevel;              // the unit has a ">" level besides 10 and 20
    std::vector<Values> devices; // AA15 records
    std::vector<Values> links;   // AA15V records
    // Held, a slash, required, a space and the level's remark: "1/2 (По требованию)". A level
    // without a remark leaves the trailing space, "0/3 ", and with no level found nothing follows
    // the slash, "0/".
    const char* text;
};

// The defaults describe a device that counts: not written off and no part of another device. A
// case changes one of them to take the device out of the count.
Values device(const char* id, const char* department, int kind, int quantity, const char* writtenOff = "0",
              const char* partOf = "")
{
    return {{"AA15:IDMT", id},
            {"AA15:IDO", department},
            {"AA15:NAMEMT", id},
            {"AA15:V", std::to_string(kind)},
            {"AA15:KOL", std::to_string(quantity)},
            {"AA15:DSBAL", writtenOff},
            {"AA15:IDMTC", partOf}};
}

// R1 is the row of the standard that the test counts, so the link brings a device to that row
// whatever its kind: with M1 of kind 7 (1) and M2 of kind 9 (2) the held number is 3.
Values link(const char* deviceId, const char* department = "D1")
{
    return {{"AA15V:IDO", department}, {"AA15V:IDMT", deviceId}, {"AA15V:ID", "R1"}};
}

// Levels 10 (requires 1), 20 (2 "По требованию") and, where asked, ">" (3) of the row of kind 7.
const CountCase cases[] = {
    {"CapacityWithinTheSecondLevel", "15", true, {device("M1", "D1", 7, 1)}, {}, "1/2 (По требованию)"},
    {"CapacityAtABound", "10", true, {}, {}, "0/1 "},
    {"CapacityAboveEveryBound", "25", true, {}, {}, "0/3 "},
    {"CapacityAboveEveryBoundWithoutOpenLevel", "25", false, {}, {}, "0/"},
    {"NoCapacityTakesTheOpenLevel", "0", true, {}, {}, "0/3 "},
    {"BlankCapacityTakesTheOpenLevel", "", true, {}, {}, "0/3 "},
    {"NoCapacityWithoutOpenLevel", "", false, {device("M1", "D1", 7, 1)}, {}, "1/"},
    {"GroupDeviceCountsItsQuantity", "15", true, {device("M1", "D1", 7, 5)}, {}, "5/2 (По требованию)"},
    {"WrittenOffDeviceCountsNothing",
     "15",
     true,
     {device("M1", "D1", 7, 1, "80000")},
     {},
     "0/2 (По требованию)"},
    {"ComponentCountsNothing", "15", true, {device("M1", "D1", 7, 1, "0", "M0")}, {}, "0/2 (По требованию)"},
    {"OtherDepartmentCountsNothing", "15", true, {device("M1", "D2", 7, 1)}, {}, "0/2 (По требованию)"},
    {"LinkedDeviceOfAnotherKindCounts",
     "15",
     true,
     {device("M1", "D1", 7, 1), device("M2", "D1", 9, 2)},
     {link("M2")},
     "3/2 (По требованию)"},
    {"WrittenOffLinkedDeviceCountsNothing",
     "15",
     true,
     {device("M2", "D1", 9, 1, "80000")},
     {link("M2")},
     "0/2 (По требованию)"},
    {"LinkToAMissingDeviceCountsNothing", "15", true, {}, {link("M9")}, "0/2 (По требованию)"},
};

class DepartmentStandard : public ::testing::TestWithParam<CountCase>, protected StandardsFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

TEST_P(DepartmentStandard, CountsHeldAgainstRequired)
{
    const CountCase& c = GetParam();
    // The bounds are text padded to four places, so they sort as numbers do, and ">" sorts after
    // blanks and digits. A bound includes its own value: capacity 10 takes L1, 15 takes L2, and 25
    // passes both and needs the open level.
    std::vector<Values> levels = {{{"BB93:IDO", "U1"}, {"BB93:MAX", "  10"}, {"BB93:IDM", "L1"}},
                                  {{"BB93:IDO", "U1"}, {"BB93:MAX", "  20"}, {"BB93:IDM", "L2"}}};
    // A required quantity belongs to a level and a row together: L1 with R1 gives 1, L2 with R1
    // gives 2 and the remark.
    std::vector<Values> quantities = {
        {{"BB95:IDM", "L1"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "1"}},
        {{"BB95:IDM", "L2"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "2"}, {"BB95:COM", "По требованию"}}};
    if (c.openLevel) {
        levels.push_back({{"BB93:IDO", "U1"}, {"BB93:MAX", ">"}, {"BB93:IDM", "L3"}});
        quantities.push_back({{"BB95:IDM", "L3"}, {"BB95:IDV", "R1"}, {"BB95:KOL", "3"}});
    }
    seed("BB93", levels);
    seed("BB95", quantities);
    if (!c.devices.empty())
        seed("AA15", c.devices);
    if (!c.links.empty())
        seed("AA15V", c.links);
    auto text = std::make_shared<std::string>();
    // The lambda holds its own copy of the capacity and shares ownership of the result, so neither
    // depends on the test's locals. The result is read after onThread returns.
    onThread([text, capacity = std::string(c.capacity)] {
        // Declared before the holdings, so the tables are open while the count runs and are
        // released after the holdings are gone.
        data::OpenTables tables({"AA15", "AA15V", "BB93", "BB95"});
        standards::DepartmentHoldings holdings;
        *text = holdings.countText("D1", capacity, "U1", "R1", 7);
    });
    EXPECT_EQ(*text, c.text);
}

// The case names become test names, so they must be unique and consist of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DepartmentStandard, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace department_standard_test
