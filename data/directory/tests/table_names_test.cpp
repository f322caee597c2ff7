/*
 * Checks the steps that turn a written name into a table number: normalising, reading a number and
 * looking a name up in an index. All work on plain text and small lists, so no thread, file or
 * application table is needed.
 */
#include "data/directory/table_names.h"

#include <gtest/gtest.h>

namespace data {
namespace {

struct NormaliseCase {
    const char* name;
    const char* normalised;
};

// Names are cut to 40 characters. In the last row the cut leaves 39 letters and a blank, and that
// blank is gone from the result, so trailing blanks are also removed after the cut.
const NormaliseCase normaliseCases[] = {
    {"AA15", "AA15"},
    {"aa15", "AA15"},
    {"   aa15  ", "AA15"},
    {"", ""},
    {"     ", ""},
    {" 66", "66"},
    {"BB4g", "BB4G"},
    {"ст", "СТ"},
    {"AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDDDEEEE", "AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDDD"},
    {"AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDD  X", "AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDD"},
};

class NormaliseTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, TrimsUpperCasesAndCuts)
{
    EXPECT_EQ(normaliseTableName(GetParam().name), GetParam().normalised);
}

INSTANTIATE_TEST_SUITE_P(Names, NormaliseTest, testing::ValuesIn(normaliseCases));

struct NumberCase {
    const char* text;
    int number;
};

// Leading zeros, signs and blanks are refused, and a value too large for an int gives 0 instead of
// wrapping round.
const NumberCase numberCases[] = {
    {"1", 1},  {"66", 66}, {"191", 191}, {"192", 0}, {"0", 0},           {"066", 0},
    {"-1", 0}, {"+1", 0},  {"1A", 0},    {"", 0},    {"99999999999", 0}, {"1 ", 0},
};

class NumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsOnlyPlainDecimals)
{
    EXPECT_EQ(tableNumberOfName(GetParam().text, 191), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Names, NumberTest, testing::ValuesIn(numberCases));

TEST(TableNameIndex, FindsByLabelPrefixAndNumber)
{
    // The number of a table is its place in this list, counted from 1.
    const std::vector<TableNames> entries = {{"S6NSKAT", "S6"}, {"AA_RO1", "RO1"}, {"AA15", "AA15"}};
    const TableNameIndex index(entries);
    const struct {
        const char* name;
        int number;
    } rows[] = {
        {"S6NSKAT", 1}, {"s6:", 1},   {"1", 1},  {"RO1:", 2},   {"RO1", 0},       {"aa_ro1", 2},
        {" AA15 ", 3},  {"AA15:", 3}, {" 3", 3}, {"4", 0},      {"AA15:IDMT", 0}, {"", 0},
        {"  ", 0},      {"S6", 0},    {"03", 0}, {"AA15 :", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(index.find(row.name), row.number) << row.name;
}

} // namespace
} // namespace data
