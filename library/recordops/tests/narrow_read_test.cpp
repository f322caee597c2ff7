// A read of a few fields of the records whose field holds one of some texts, on real data files.
#include "library/recordops/narrow_read.h"

#include "data/tables/AA15.h"
#include "library/testing/data_folder.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Reads AA15 through lib::readFields on a program thread and turns each record handed over into
// one text, so that a test compares a result code and a list of rows. A row carries IDMT, KOL and
// NAMEMT whichever fields were asked for, so a field left out shows as blank or 0. Two of the
// seeded devices share department O1 and the third has an apostrophe in its own, which covers
// several matches for one value as well as quoting.
class NarrowReadTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        std::vector<testdata::Values> devices = {
            {{"AA15:IDMT", "D1"}, {"AA15:IDO", "O1"}, {"AA15:KOL", "2"}, {"AA15:NAMEMT", "Монитор"}},
            {{"AA15:IDMT", "D2"}, {"AA15:IDO", "O'2"}, {"AA15:KOL", "3"}, {"AA15:NAMEMT", "Насос"}},
            {{"AA15:IDMT", "D3"}, {"AA15:IDO", "O1"}, {"AA15:KOL", "5"}, {"AA15:NAMEMT", "Аппарат"}}};
        seed("AA15", devices);
    }
    void TearDown() override { tearDown(); }

    struct Read {
        int rc = 0;
        std::vector<std::string> rows; // "IDMT|KOL|NAMEMT" in their text order
    };
    static Read read(std::vector<int> fields, int match, std::vector<std::string> values)
    {
        Read out;
        onThread([&] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& t = testdata::table("AA15");
            // The row's text is built at once because the next record is read into the same
            // buffer.
            out.rc = lib::readFields(t, fields, match, values, [&out](const rt::Record& r) {
                out.rows.push_back(std::string(rt::clip(r.text(AA15::IDMT.index))) + "|" +
                                   std::to_string(r.integer(AA15::KOL.index)) + "|" +
                                   std::string(rt::clip(r.text(AA15::NAMEMT.index))));
            });
            data::TableDirectory("", "AA15", 0, 0);
        });
        // The read promises no order, so the rows are sorted before they are compared.
        std::sort(out.rows.begin(), out.rows.end());
        return out;
    }
};

struct NarrowCase {
    const char* what;
    std::vector<std::string> values;
    std::vector<std::string> rows;
};

TEST_F(NarrowReadTest, FillsOnlyTheAskedFieldsOfTheMatchingRecords)
{
    // Each expected row ends in an empty name although the seeded devices have names: NAMEMT is
    // not asked for and must arrive cleared.
    const NarrowCase cases[] = {
        {"one value", {"O1"}, {"D1|2|", "D3|5|"}},
        {"an apostrophe is data", {"O'2"}, {"D2|3|"}},
        {"trailing blanks aside", {"O1   "}, {"D1|2|", "D3|5|"}},
        {"two values", {"O1", "O'2"}, {"D1|2|", "D2|3|", "D3|5|"}},
        {"none matches", {"O9"}, {}},
        {"no values", {}, {}},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // IDO selects the records without being among the fields read, so the match field need not
        // be asked for.
        const Read r = read({AA15::IDMT.index, AA15::KOL.index}, AA15::IDO.index, c.values);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.rows, c.rows);
    }
}

TEST_F(NarrowReadTest, ManyValuesAreReadInSeveralStatements)
{
    std::vector<std::string> ids;
    std::vector<testdata::Values> devices;
    // A statement holds at most 400 values, so M401 to M410 go into a second one. Matching by
    // identifier gives one record per value, hence 410 rows.
    for (int i = 1; i <= 410; ++i) {
        ids.push_back("M" + std::to_string(i));
        devices.push_back({{"AA15:IDMT", ids.back()}, {"AA15:IDO", "MANY"}, {"AA15:KOL", "1"}});
    }
    seed("AA15", devices);
    const Read r = read({AA15::IDMT.index, AA15::KOL.index}, AA15::IDMT.index, ids);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.rows.size(), 410u);
}

TEST_F(NarrowReadTest, AFieldOutsideTheTableIsRefused)
{
    // Refused are a field number past the last column, a negative match field, and an empty field
    // list, which would leave SELECT without columns.
    EXPECT_EQ(read({AA15::IDMT.index, 100000}, AA15::IDO.index, {"O1"}).rc, rt::DataErr::Unsupported);
    EXPECT_EQ(read({AA15::IDMT.index}, -1, {"O1"}).rc, rt::DataErr::Unsupported);
    EXPECT_EQ(read({}, AA15::IDO.index, {"O1"}).rc, rt::DataErr::Unsupported);
}

} // namespace
