// Sums of a field over the records whose field holds one of some texts, less the records with a value
// in some fields, by the value of another field, on real data files.
#include "library/recordops/field_sums.h"

#include "data/tables/AA15.h"
#include "library/testing/data_folder.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Seeds AA15 with devices of known quantities, asks lib::sumFields for their sums by kind and
// compares the result code and a map from kind to total. A record built by device has a blank
// IDMTC and a DSBAL of 0 unless told otherwise, so it is left out by those fields only when it
// sets one of them. The fixture's sums method opens the table on a program thread, collects the
// groups handed over and closes it again.
testdata::Values device(const std::string& id, const char* department, const char* kind, const char* quantity,
                        const char* parent = "", const char* removed = "0")
{
    return {{"AA15:IDMT", id},      {"AA15:IDO", department}, {"AA15:V", kind},
            {"AA15:KOL", quantity}, {"AA15:IDMTC", parent},   {"AA15:DSBAL", removed}};
}

class FieldSumsTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        // D4 is a component of D3, and D5 has a DSBAL value. Both are of kind 2 in O1, so that
        // kind's total shows which of them was left out.
        seed("AA15",
             {device("D1", "O1", "1", "2"), device("D2", "O1", "1", "3"), device("D3", "O1", "2", "5"),
              device("D4", "O1", "2", "7", "D3"), device("D5", "O1", "2", "11", "", "80000"),
              device("D6", "O'2", "1", "13"), device("D7", "O3", "1", "17")});
    }
    void TearDown() override { tearDown(); }

    struct Sums {
        int rc = 0;
        std::map<std::string, std::int64_t> byGroup;
    };
    static Sums sums(lib::FieldSums what)
    {
        Sums out;
        onThread([&] {
            data::TableDirectory("", "AA15", 1, 0);
            out.rc = lib::sumFields(testdata::table("AA15"), what, [&](const rt::Record& r) {
                // The sum is added, not assigned, because a group may come more than once. Text
                // and number are taken inside the callback, while the buffer still holds this
                // group.
                out.byGroup[std::string(rt::clip(r.text(what.group)))] += r.integer(what.sum);
            });
            data::TableDirectory("", "AA15", 0, 0);
        });
        return out;
    }
};

struct SumCase {
    const char* what;
    std::vector<std::string> departments;
    std::vector<int> blank;
    std::map<std::string, std::int64_t> byKind;
};

TEST_F(FieldSumsTest, SumsTheQuantitiesOfTheMatchingRecordsByKind)
{
    // In O1, kind 1 gives 2 + 3 = 5 throughout. Kind 2 gives 5 + 7 + 11 = 23 with no blank fields
    // asked, 5 when D4 and D5 are both left out, and 5 + 7 = 12 when only D5 is. D6 and D7 share
    // kind 1, so their departments together give 13 + 17 = 30.
    const SumCase cases[] = {
        {"every device of the department", {"O1"}, {}, {{"1", 5}, {"2", 23}}},
        {"neither components nor written off",
         {"O1"},
         {AA15::IDMTC.index, AA15::DSBAL.index},
         {{"1", 5}, {"2", 5}}},
        {"an apostrophe is data", {"O'2"}, {}, {{"1", 13}}},
        {"letter case and trailing blanks as the key compares",
         {"o1   "},
         {AA15::DSBAL.index},
         {{"1", 5}, {"2", 12}}},
        {"two departments", {"O'2", "O3"}, {}, {{"1", 30}}},
        {"none matches", {"O9"}, {}, {}},
        {"no values", {}, {}, {}},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Sums s = sums({AA15::KOL.index, AA15::V.index, AA15::IDO.index, c.departments, c.blank});
        EXPECT_EQ(s.rc, 0);
        EXPECT_EQ(s.byGroup, c.byKind);
    }
}

TEST_F(FieldSumsTest, ManyValuesAreSummedInSeveralStatements)
{
    std::vector<std::string> ids;
    std::vector<testdata::Values> devices;
    // Each record has quantity 1 and is matched by its own identifier, so a value lost or taken
    // twice between statements would move the total away from 410.
    for (int i = 1; i <= 410; ++i) {
        ids.push_back("M" + std::to_string(i));
        devices.push_back(device(ids.back(), "MANY", "9", "1"));
    }
    seed("AA15", devices);
    const Sums s = sums({AA15::KOL.index, AA15::V.index, AA15::IDMT.index, ids, {}});
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(s.byGroup, (std::map<std::string, std::int64_t>{{"9", 410}}));
}

TEST_F(FieldSumsTest, AFieldOutsideTheTableIsRefused)
{
    // The bad number is tried as the summed field, as the match field (there as -1, what fieldOf
    // gives for an unknown label) and among the blank fields.
    const int outside = 100000;
    EXPECT_EQ(sums({outside, AA15::V.index, AA15::IDO.index, {"O1"}, {}}).rc, rt::DataErr::Unsupported);
    EXPECT_EQ(sums({AA15::KOL.index, AA15::V.index, -1, {"O1"}, {}}).rc, rt::DataErr::Unsupported);
    EXPECT_EQ(sums({AA15::KOL.index, AA15::V.index, AA15::IDO.index, {"O1"}, {outside}}).rc,
              rt::DataErr::Unsupported);
}

} // namespace
