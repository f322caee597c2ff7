// The count of a department against the regional equipment table, on small tables of its own: the
// prescribed quantity at the department's capacity level, and the devices it holds of a kind, its
// own and those linked to the kind row.
#include "region/table_count.h"
#include "region/tests/region_fixture.h"
#include "region/window_tables.h"

#include "data/tables/AA15.h"

using namespace regiontest;

namespace table_count_test {

// Small tables whose quantities are chosen so that a wrong level or a wrongly counted device gives
// a different number.
class TableCountTest : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        // Row R1 with the levels 10, 20, 30 and ">"; row R2 with 10, 20, 30 and no ">".
        seed("F121", {{{"F121:ID", "R1"}, {"F121:MAX", "  10"}, {"F121:IDM", "L10"}},
                      {{"F121:ID", "R1"}, {"F121:MAX", "  20"}, {"F121:IDM", "L20"}},
                      {{"F121:ID", "R1"}, {"F121:MAX", "  30"}, {"F121:IDM", "L30"}},
                      {{"F121:ID", "R1"}, {"F121:MAX", ">"}, {"F121:IDM", "LMAX"}},
                      {{"F121:ID", "R2"}, {"F121:MAX", "  10"}, {"F121:IDM", "M10"}},
                      {{"F121:ID", "R2"}, {"F121:MAX", "  20"}, {"F121:IDM", "M20"}},
                      {{"F121:ID", "R2"}, {"F121:MAX", "  30"}, {"F121:IDM", "M30"}}});
        // A quantity is found by the kind row together with the level, and it differs for every
        // level of K1. K2 has one at L10 alone, so elsewhere it has none.
        seed("F131", {{{"F131:IDV", "K1"}, {"F131:ID", "L10"}, {"F131:KOL", "1"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "L20"}, {"F131:KOL", "2"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "L30"}, {"F131:KOL", "3"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "LMAX"}, {"F131:KOL", "4"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "M10"}, {"F131:KOL", "5"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "M20"}, {"F131:KOL", "6"}},
                      {{"F131:IDV", "K1"}, {"F131:ID", "M30"}, {"F131:KOL", "7"}},
                      {{"F131:IDV", "K2"}, {"F131:ID", "L10"}, {"F131:KOL", "9"}}});
        // AA15:DSBAL marks a device as written off, and AA15:IDMTC names the device it is a
        // component of.
        seed("AA15",
             {device("M1", "D1", "100", "2"), device("M2", "D1", "100", "1", {{"AA15:DSBAL", "80000"}}),
              device("M3", "D1", "100", "1", {{"AA15:IDMTC", "M1"}}), device("M4", "D1", "200", "3"),
              device("M5", "D1", "200", "1", {{"AA15:DSBAL", "80000"}}), device("M6", "D2", "100", "5"),
              device("M7", "D1", "200", "1", {{"AA15:IDMTC", "M4"}})});
        // Links count whatever the kind of the device: M4, M5 and M7 are of kind 200. M5 is
        // written off and GONE has no device row, so neither adds to the count for K1.
        seed("AA15V", {{{"AA15V:IDO", "D1"}, {"AA15V:IDMT", "M4"}, {"AA15V:ID", "K1"}},
                       {{"AA15V:IDO", "D1"}, {"AA15V:IDMT", "M5"}, {"AA15V:ID", "K1"}},
                       {{"AA15V:IDO", "D1"}, {"AA15V:IDMT", "GONE"}, {"AA15V:ID", "K1"}},
                       {{"AA15V:IDO", "D1"}, {"AA15V:IDMT", "M7"}, {"AA15V:ID", "K2"}}});
    }

    // The extra fields are appended after the common ones, so one helper also serves written-off
    // devices and components.
    static Values device(const std::string& id, const std::string& department, const std::string& kind,
                         const std::string& quantity, Values more = {})
    {
        Values v = {{"AA15:IDMT", id}, {"AA15:IDO", department}, {"AA15:V", kind}, {"AA15:KOL", quantity}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }

    // Runs the body with the count's tables open on a program thread.
    static void counting(std::function<void(region::TableCount&)> body)
    {
        // The callers read their results right after this returns, so the body has to have
        // finished by then; they also capture their variables by reference.
        onThread([body] {
            // Declared before the count, so the tables are released after it.
            region::WindowTables tables{"AA15", "AA15V", "F121", "F131"};
            region::TableCount count(AA15::table);
            body(count);
        });
    }
};

struct PrescribedCase {
    const char* name;
    const char* departmentRow;
    // Text, as it can also hold something that is not a number.
    const char* capacity;
    const char* kindRow;
    std::int64_t prescribed;
};

class Prescribed : public TableCountTest, public ::testing::WithParamInterface<PrescribedCase> {};

TEST_P(Prescribed, TakesTheQuantityOfTheCapacityLevel)
{
    const PrescribedCase c = GetParam();
    // Starts at a value that no case expects. Were the body not run, the cases that expect 0 would
    // fail instead of passing unnoticed.
    std::int64_t got = -1;
    counting(
        [&](region::TableCount& count) { got = count.prescribed(c.departmentRow, c.capacity, c.kindRow); });
    EXPECT_EQ(got, c.prescribed);
}

// The level is the first whose bound is not below the capacity: 25 goes past 10 and 20 to 30 and
// gives 3, while 20 stops at its own bound and gives 2. Zero and anything above 30 take the ">"
// level, which gives 4 for R1 and 0 for R2, where there is none.
INSTANTIATE_TEST_SUITE_P(Cases, Prescribed,
                         ::testing::Values(PrescribedCase{"BetweenLevels", "R1", "25", "K1", 3},
                                           PrescribedCase{"LowestLevel", "R1", "5", "K1", 1},
                                           PrescribedCase{"ExactBound", "R1", "20", "K1", 2},
                                           PrescribedCase{"ZeroTakesTheOpenLevel", "R1", "0", "K1", 4},
                                           PrescribedCase{"AboveEveryBound", "R1", "60", "K1", 4},
                                           PrescribedCase{"NotANumberCountsAsZero", "R1", "много", "K1", 4},
                                           PrescribedCase{"AboveEveryBoundWithoutOpenLevel", "R2", "60", "K1",
                                                          0},
                                           PrescribedCase{"ZeroWithoutOpenLevel", "R2", "0", "K1", 0},
                                           PrescribedCase{"SecondRowsOwnLevels", "R2", "15", "K1", 6},
                                           PrescribedCase{"NoQuantityAtTheLevel", "R1", "25", "K2", 0},
                                           PrescribedCase{"NoDepartmentRow", "", "25", "K1", 0},
                                           PrescribedCase{"UnknownDepartmentRow", "R9", "25", "K1", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PresentCase {
    const char* name;
    const char* department;
    std::int64_t kind;
    const char* kindRow;
    // Identifier of one device to pass over in the count of own devices; empty for none.
    const char* leftOut;
    std::int64_t own, linked;
};

class Present : public TableCountTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(Present, CountsOwnAndLinkedDevices)
{
    const PresentCase c = GetParam();
    std::int64_t own = -1, linked = -1, present = -1;
    counting([&](region::TableCount& count) {
        own = count.own(c.department, c.kind, c.leftOut);
        linked = count.linked(c.department, c.kindRow);
        // present takes no device to leave out, so its result is compared with the sum only in the
        // cases where leftOut is empty.
        present = count.present(c.department, c.kind, c.kindRow);
    });
    EXPECT_EQ(own, c.own);
    EXPECT_EQ(linked, c.linked);
    if (std::string(c.leftOut).empty())
        EXPECT_EQ(present, c.own + c.linked);
}

// M1 is the only own device of kind 100 that counts in D1, so leaving it out turns 2 into 0 while
// the linked 3 stay. M7 is a component and still counts through its link to K2. In D2 the quantity
// of M6 gives 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Present,
    ::testing::Values(
        // M1 counts 2; M2 is written off, M3 a component; M4 (3) is linked; M5 written off, GONE missing.
        PresentCase{"OwnKindAndLinks", "D1", 100, "K1", "", 2, 3},
        PresentCase{"TheLeftOutDeviceIsNotCounted", "D1", 100, "K1", "M1", 0, 3},
        PresentCase{"ALinkedComponentCounts", "D1", 300, "K2", "", 0, 1},
        PresentCase{"AnotherKindOwnsNothing", "D1", 999, "K9", "", 0, 0},
        PresentCase{"AnotherDepartment", "D2", 100, "K1", "", 5, 0},
        PresentCase{"NoDevices", "D9", 100, "K1", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The present quantity stands first, and a zero is written out instead of being left blank.
TEST(CountText, PresentOverPrescribed)
{
    EXPECT_EQ(region::countText(2, 3), "2/3");
    EXPECT_EQ(region::countText(0, 12), "0/12");
}

} // namespace table_count_test
