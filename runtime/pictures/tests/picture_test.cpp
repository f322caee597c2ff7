// Display pictures: one row per case, formatting and reading back.
#include <gtest/gtest.h>

#include <string>

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

namespace {

// Day numbers used below.
constexpr const char* March15 = "81527";   // 15 March 2024
// Day and month both have one digit, so the rows show what becomes of the leading zero: " 3/05/24"
// in "@D1", "03/05/24" in "@D01".
constexpr const char* March5 = "81517";    // 5 March 2024
// The forms without a day read back as the first of the month: "3/2024" in "@D14" gives this
// number.
constexpr const char* March1 = "81513";    // 1 March 2024
// One less than March1, so a calendar that missed the leap day of 2024 would fail on it.
constexpr const char* Leap29 = "81512";    // 29 February 2024
constexpr const char* December1 = "81788"; // 1 December 2024
// Fixes where two-digit years fall: 46 to 99 read as 19xx and 00 to 45 as 20xx. Moving it to
// another year moves that window, and the expansion test below would need new values.
constexpr std::int32_t Today = 82531;      // 14 December 2026: two-digit years expand to 1946..2045

// Time numbers: hundredths since midnight plus one.
constexpr const char* At090503 = "3270301";
// 17 h 30 min is 63000 seconds or 6300000 hundredths, and the added one makes 6300001. That one
// leaves 0 free for an empty entry, which is why midnight is "1" in the rows below.
constexpr const char* At173000 = "6300001";

// Holds the runtime's date at Today for each test, so that years typed as two digits expand the
// same way on whatever day the tests run. The fixed date is cleared afterwards so that it does not
// reach tests that set none.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { rt::setFixedNow(Today, 1); }
    void TearDown() override { rt::clearFixedNow(); }
};

// One case for three tables. For formatting, input is the value and expected the shown text; for
// reading back it is the other way round. ValidityRows leave input empty and use "1" or "0" in
// expected for valid or not.
struct Row {
    const char* picture;
    const char* input;
    const char* expected;
};

// googletest prints a failing row's parameter with this, so the message names the picture and the
// input. It has to stand in the same namespace as Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << '"' << row.picture << "\" \"" << row.input << '"';
}

// For a valid N picture the expected text is exactly as wide as the picture, or empty. Some rows
// step around a limit: -1234567.5 with two places takes 11 characters with its point and sign, and
// 13 with two commas, so "@N-10.2" gives "#", "@N-11.2" and "@N-12.2" drop the commas, and
// "@N-13.2" keeps them. Whole numbers of up to 18 digits go through wholeNumber and longer ones
// through Decimal, so "@n_20" is tried with 18 and with 19 digits.
const Row FormatRows[] = {
    // S
    {"@s20", "Привет", "Привет"},
    {"s4", "Медицина", "Меди"},
    {"@S255", "", ""},
    {"@s1", "АБВ", "А"},
    {"  @S20      ", "abc", "abc"},
    // N: width, grouping, overflow
    {"@n4", "5", "   5"},
    {"@n4", "0", "   0"},
    {"@n4", "12345", "####"},
    // N: a number that fits its width only without the grouping is shown without it
    {"@n4", "1234", "1234"},
    {"@n4b", "2019", "2019"},
    {"@n4", "1000", "1000"},
    {"@n4", "-999", "-999"},
    {"@n4", "-1000", "####"},
    {"@n5", "12345", "12345"},
    {"@n5", "1234", "1,234"},
    {"@n5", "-1234", "-1234"},
    {"@n5", "123456", "#####"},
    {"@n_6", "1234", "  1234"},
    {"N8_b", "1234567", " 1234567"},
    {"@N-10.2", "-1234567.5", "##########"},
    {"@N-11.2", "-1234567.5", "-1234567.50"},
    {"@N-12.2", "-1234567.5", " -1234567.50"},
    {"@N-13.2", "-1234567.5", "-1,234,567.50"},
    {"@N11.2-", "-1234567", "1234567.00-"},
    {"@N(12.2)", "-1234567", "(1234567.00)"},
    {"@N7`2", "1234.5", "1234,50"},
    {"@N7`2", "12345.5", "#######"},
    {"@N6", "1234", " 1,234"},
    {"N6", "12345", "12,345"},
    {"N6", "123456", "123456"},
    {"N6", "1234567", "######"},
    {"@N7b", "123456", "123,456"},
    {"@n4", "2.5", "   3"},
    {"@n4", "-2.5", "  -3"},
    {"@n4", "abc", "   0"},
    {"@n3", "-12", "-12"},
    {"@n3", "-123", "###"},
    {"@n3b", "12", " 12"},
    {"@n1", "10", "#"},
    // N: blank when zero
    {"@n4b", "0", ""},
    {"@n4b", "0.4", ""},
    {"@n1b", "7", "7"},
    {"@n1b", "0", ""},
    {"@N4b", "", ""},
    {"N_5.2b", "0", ""},
    {"@N-_10.3b", "0.0004", ""},
    {"@N-_10.3b", "-0.0004", ""},
    {"@N_10.2", "-0.001", "      0.00"},
    // N: leading zeros
    {"@n02", "3", "03"},
    {"@N02", "0", "00"},
    {"@N04", "12", "0012"},
    {"@n04", "-5", "-005"},
    {"@n03b", "0", ""},
    {"@n03b", "7", "007"},
    {"@n03", "0", "000"},
    {"@N4", "-999", "-999"},
    // N: blank fill, blank grouping, places
    {"@n_7", "1234567", "1234567"},
    {"@n_7b", "42", "     42"},
    {"@N_6b", "123456", "123456"},
    {"@n_5b", "99999", "99999"},
    {"@N_3_b", "5", "  5"},
    {"N8_b", "123456", " 123 456"},
    {"@n_15_.3b", "1234567.5", "  1 234 567.500"},
    {"@N-_10.3b", "-1234.5", " -1234.500"},
    {"N_10.2b", "700", "    700.00"},
    {"N_10.2b", "300", "    300.00"},
    {"N_13.2b", "1234567.891", "   1234567.89"},
    {"N-_13.2b", "-5", "        -5.00"},
    {"n4.1b", "2.25", " 2.3"},
    {"n4.1b", "12.5", "12.5"},
    {"n4.1b", "123.4", "####"},
    {"n_5.2", "1.5", " 1.50"},
    {"n_13.2", "-0.5", "        -0.50"},
    {"N_13.8", "0.12345678", "   0.12345678"},
    {"N_13.8b", "1.5", "   1.50000000"},
    {"N6.2", "12.5", " 12.50"},
    {"N6.2", "1234.5", "######"},
    {"@N_15.2", "-1234567.891", "    -1234567.89"},
    {"@N_40", "12345678901234567890123456789012345", "########################################"},
    {"@N_6.2", "0.123456789012345678901234567890123456", "  0.12"},
    {"@N_6.2", " 1.5 ", "  1.50"},
    // N: whole numbers with blanks, signs, leading zeros and many digits
    {"@n4", " 007 ", "   7"},
    {"@n3", "+5", "  5"},
    {"@n3", "-0", "  0"},
    {"@n3b", "-000", ""},
    {"@N_8.2", "0042", "   42.00"},
    {"@N08.1", "-7", "-00007.0"},
    {"@n_20", "123456789012345678", "  123456789012345678"},
    {"@n_20", "-123456789012345678", " -123456789012345678"},
    {"@n_20", "1234567890123456789", " 1234567890123456789"},
    {"@N26", "-123456789012345678", "  -123,456,789,012,345,678"},
    {"@n4", "1 2", "   0"},
    // N: other signs, fills and the decimal comma
    {"@N-10.2", "-1234.5", " -1,234.50"},
    {"@N10.2-", "-5", "     5.00-"},
    {"@N10.2-", "5", "     5.00 "},
    {"@N(10.2)", "-5", "    (5.00)"},
    {"@N(10.2)", "5", "     5.00 "},
    {"@N*8.2", "5", "****5.00"},
    {"@N10`2", "1234.5", "  1.234,50"},
    {"@N_10`2", "1234.5", "   1234,50"},
    // D: every form
    {"@D1", March5, " 3/05/24"},
    {"@D01", March5, "03/05/24"},
    {"@D2", March15, " 3/15/2024"},
    {"@d2.b", March15, " 3.15.2024"},
    {"d02-b", March5, "03-05-2024"},
    {"@D3", March5, "Мар 5, 2024"},
    {"D4", March15, "Март 15, 2024"},
    {"D4", March5, "Март 5, 2024"},
    {"@D04", March5, "Март 05, 2024"},
    {"@D4", December1, "Декабрь 1, 2024"},
    {"@D5.B", March5, " 5.03.24"},
    {"@D6", March15, "15/03/2024"},
    {"@D6.", March5, " 5.03.2024"},
    {"@D6.b", March15, "15.03.2024"},
    {"D06.b", March5, "05.03.2024"},
    {"d06b", March5, "05/03/2024"},
    {"@D6_", March15, "15 03 2024"},
    {"@D6`", March15, "15,03,2024"},
    {"@D7", March5, " 5 Мар 24"},
    {"@D8", March15, "15 Мар 2024"},
    {"@d8.b", March15, "15.Мар.2024"},
    {"@D9", March15, "24/03/15"},
    {"@d10.b", March15, "2024.03.15"},
    {"D10-b", March15, "2024-03-15"},
    {"@D11", March15, "240315"},
    {"d12", March15, "20240315"},
    {"D12", "4", "18010101"},
    {"D12", "2994626", "99991231"},
    {"@D13", March15, " 3/24"},
    {"@D14.", March15, " 3.2024"},
    {"@D15", March15, "24/03"},
    {"@D16-", March15, "2024-03"},
    {"@D17", March5, "05.03.2024"},
    {"@D18", March15, "Март 15, 2024"},
    // D: no date and dates out of range
    {"@d6.b", "0", ""},
    {"@D6", "0", ""},
    {"@D6.b", "", ""},
    {"@D6.b", "abc", ""},
    {"D6.b", "-5", ""},
    {"D12", "3", ""},
    {"D12", "2994627", ""},
    // T
    {"@T4", At090503, " 9:05:03"},
    {"T04", At090503, "09:05:03"},
    {"T4", "3270351", " 9:05:03"},
    {"T4-", At090503, " 9-05-03"},
    {"T04-", At090503, "09-05-03"},
    {"T04b", "0", ""},
    {"T04", "0", "00:00:00"},
    {"T4", "1", " 0:00:00"},
    {"T04b", "1", "00:00:00"},
    {"T4", "8639901", "23:59:59"},
    {"T04", "9000001", "25:00:00"},
    {"T4", "-5", ""},
    {"@T1", At173000, "17:30"},
    {"@T2", At173000, "1730"},
    {"@T3", At173000, " 5:30вч"},
    {"@T03", At090503, "09:05ут"},
    {"T3", "1", "12:00ут"},
    {"@T5", At173000, "173000"},
    {"@T6", At173000, " 5:30:00вч"},
    {"@T7", At173000, "17:30"},
    {"@T8", At173000, "17:30:00"},
    // Not pictures: the value stays as it is
    {"", "abc", "abc"},
    {"@X5", "abc", "abc"},
    {"@N", "12", "12"},
    {"@D19", "81527", "81527"},
    {"@S0", "abc", "abc"},
    {"@N4x", "12", "12"},
};

// Some rows differ by little but take different paths in commaIsPoint. In "@n-14.2" the comma of
// "1,500" is the decimal separator, since the picture has places, and gives 1.5; in "@n6b", which
// has none, the same text gives 1500. "0,125" there cannot be a group because it begins with 0, so
// it reads as 0.125. Reading back does not round to the places: "1.234" in "N6.2" stays 1.234. A
// number, date or time that cannot be read gives "0", as an empty text does.
const Row DeformatRows[] = {
    // S
    {"@s20", "  abc  ", "  abc  "},
    {"@S4", "Медицина", "Медицина"},
    // N
    {"@n4", "   5", "5"},
    {"@n4", "1,234", "1234"},
    {"@n4", "", "0"},
    {"@n4", "   ", "0"},
    {"@n4", "####", "0"},
    {"@n4", "abc", "0"},
    {"@n4", "12abc", "0"},
    {"@n4", "+7", "7"},
    {"@n4", "-0", "0"},
    {"@N04", "-005", "-5"},
    {"@N-_10.3b", " -1234.500", "-1234.5"},
    {"@n_15_.3b", "  1 234 567.500", "1234567.5"},
    {"N6.2", " 12.50", "12.5"},
    {"N6.2", "1.234", "1.234"},
    {"N6.2", "1.2.3", "0"},
    {"N_40.2", "0.123456789012345678901234567890123456", "0.1234567890123456789012345678901"},
    {"N_40", "12345678901234567890123456789012345", "0"},
    {"@N10`2", "  1.234,50", "1234.5"},
    {"@N10`2", "12,5", "12.5"},
    {"@N_10`2", "12.5", "12.5"},
    {"@N10.2-", "     5.00-", "-5"},
    {"@N(10.2)", "    (5.00)", "-5"},
    {"@N*8.2", "****5.00", "5"},
    // N: a comma typed as the decimal separator where the picture's own is the point
    {"@n-14.2", "1500,50", "1500.5"},
    {"@n-14.2", "-1500,5", "-1500.5"},
    {"@n-14.2", "1,500", "1.5"},
    {"@n-14.2", "1,500.50", "1500.5"},
    {"@n-14.2", "1,234,567", "1234567"},
    {"n4.1b", "2,5", "2.5"},
    {"@n6b", "1,500", "1500"},
    {"@n6b", "2,5", "2.5"},
    {"@n6b", "1500,5", "1500.5"},
    {"@n6b", "0,125", "0.125"},
    {"N_13.2b", "1500,50", "1500.5"},
    {"@N04", "2,5", "2.5"},
    // D
    {"@D6.b", "15.03.2024", March15},
    {"@D6.b", " 5.03.2024", March5},
    {"@D6.b", "5/3/2024", March5},
    {"@D6.b", "15.03.24", March15},
    {"@D6.b", "30.06.47", "53509"}, // 30 June 1947
    {"@D6.b", "15032024", March15},
    {"@D6.b", "150324", March15},
    {"@D6.b", "29.02.2024", Leap29},
    {"@D6.b", "31.02.2024", "0"},
    {"@D6.b", "15.13.2024", "0"},
    {"@D6.b", "0.03.2024", "0"},
    {"@D6.b", "", "0"},
    {"@D6.b", "15.03", "0"},
    {"@D6.b", "15.03.2024.1", "0"},
    {"@D6.b", "abc", "0"},
    {"@D6.b", "15.03.2024 г", "0"},
    {"@D6.b", "1503202", "0"},
    {"@D6.b", "31.12.1800", "0"},
    {"@D6.b", "01.01.1801", "4"},
    {"@D6.b", "31.12.9999", "2994626"},
    {"@D6.b", "15.03.123456", "0"},
    {"@D5.B", " 5.03.24", March5},
    {"@D1", " 3/15/24", March15},
    {"@D2", "03/15/2024", March15},
    {"D4", "Март 15, 2024", March15},
    {"D4", "март 15, 2024", March15},
    {"D4", "МАРТ 15 2024", March15},
    {"D4", "Мар 15, 2024", March15},
    {"D4", "3 15 2024", March15},
    {"D4", "Мартобря 15, 2024", "0"},
    {"D4", "Март Май 15, 2024", "0"},
    {"@D3", "Мар 5, 2024", March5},
    {"@D8", "15 Мар 2024", March15},
    {"@d8.b", "15.Мар.2024", March15},
    {"@D7", " 5 Мар 24", March5},
    {"@D9", "24/03/15", March15},
    {"D10-b", "2024-03-15", March15},
    {"@D11", "240315", March15},
    {"d12", "20240315", March15},
    {"d12", "2024-03-15", March15},
    {"@D14", "3/2024", March1},
    {"@D16", "2024/03", March1},
    {"@D17", "05.03.2024", March5},
    // T
    {"@T4", " 9:05:03", At090503},
    {"T04", "09:05:03", At090503},
    {"T04", "9:05", "3270001"},
    {"T1", "9", "3240001"},
    {"T4", "0:00:00", "1"},
    {"@T2", "1730", At173000},
    {"@T5", "173000", At173000},
    {"@T5", "93000", "3420001"},
    {"@T3", " 5:30PM", At173000},
    {"@T3", "12:00AM", "1"},
    {"@T6", "12:30:00PM", "4500001"},
    {"@T6", " 5:30:00вч", At173000},
    {"@T3", "12:00 ут", "1"},
    {"@T3", "5:30 вечер", "0"},
    {"T04", "24:00:00", "0"},
    {"T04", "10:60:00", "0"},
    {"T04", "10:00:61", "0"},
    {"T04", "1:2:3:4", "0"},
    {"T04", "1234567", "0"},
    {"T04", "", "0"},
    {"T04", "abc", "0"},
    // Not pictures
    {"@Q", "abc", "abc"},
    {"", " 12 ", " 12 "},
};

// Row is the parameter and PictureTest brings the fixed date. The two classes have the same bases
// but must stay apart: googletest ties tests and tables together by the fixture, so with one
// shared class each table would run through both tests.
class FormatTest : public PictureTest, public ::testing::WithParamInterface<Row> {};
class DeformatTest : public PictureTest, public ::testing::WithParamInterface<Row> {};

TEST_P(FormatTest, Shows)
{
    const Row& row = GetParam();
    // The value goes first and the picture second, the opposite order to the members of Row; both
    // are texts, so a swap would compile.
    EXPECT_EQ(rt::formatValue(row.input, row.picture), row.expected);
}

TEST_P(DeformatTest, ReadsBack)
{
    const Row& row = GetParam();
    EXPECT_EQ(rt::deformatValue(row.input, row.picture), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FormatTest, ::testing::ValuesIn(FormatRows));
INSTANTIATE_TEST_SUITE_P(Pictures, DeformatTest, ::testing::ValuesIn(DeformatRows));

// Has no expected text because the value itself must return. It therefore suits only values in
// canonical form that the picture shows in full.
struct RoundTrip {
    const char* picture;
    const char* value;
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& row)
{
    return out << '"' << row.picture << "\" \"" << row.value << '"';
}

// At173000 suits "@T6" because it has no hundredths, and March15 suits "@D1" because its year 24
// falls in the window around Today. "2.25" in "n4.1b" could not stand here, as it is shown as 2.3.
const RoundTrip RoundTrips[] = {
    {"@s20", "Привет"},
    {"@n4", "-12"},
    {"@N-_10.3b", "-1234.5"},
    {"@n_15_.3b", "1234567.5"},
    {"N8_b", "123456"},
    {"@N10`2", "1234.5"},
    {"@N(10.2)", "-5"},
    {"@N04", "12"},
    {"@D6.b", March15},
    {"@D6.", March5},
    {"D4", March5},
    {"@D1", March15},
    {"@D5.B", March5},
    {"@d8.b", December1},
    {"d12", "4"},
    {"d12", "2994626"},
    {"@D17", Leap29},
    {"d02-b", March5},
    {"@T04", At090503},
    {"@T4", At090503},
    {"@T6", At173000},
    {"T04b", "1"},
};

class RoundTripTest : public PictureTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, FormatThenDeformatGivesTheValue)
{
    const RoundTrip& row = GetParam();
    // The shown text goes straight back with its padding, grouping and signs, so the formatter and
    // the reader must agree on each of them. The literal texts in the tables above pin the layout
    // itself.
    EXPECT_EQ(rt::deformatValue(rt::formatValue(row.value, row.picture), row.picture), row.value);
}

INSTANTIATE_TEST_SUITE_P(Pictures, RoundTripTest, ::testing::ValuesIn(RoundTrips));

// Every date form with a four-digit year reads back its own text over the whole range of days.
TEST_F(PictureTest, FourDigitYearDatesRoundTripOverTheWholeRange)
{
    // Two-digit years lose the century and forms 13 to 16 lose the day, so neither kind could
    // return each day of the range. The forms taken here differ in field order, month names,
    // separators and, for form 12, in having digits only.
    const char* pictures[] = {"@D2",   "@D3",  "@D4",  "@D6.", "@D06", "@D8",
                              "@d8.b", "@D10", "@D12", "D17",  "D18",  "d02-b"};
    for (const char* picture : pictures) {
        // Over 4 to 2994626, the range the D12 rows show, a step of 997 days tries 3004 dates for
        // each picture, and the month changes from one to the next. The last date tried is
        // 2993995, so the end of the range is left to the "d12" row in RoundTrips.
        for (std::int32_t day = rt::FirstDay; day <= rt::LastDay; day += 997) {
            std::string value = std::to_string(day);
            // ASSERT ends the test at the first mismatch; with EXPECT one broken form could report
            // thousands of days.
            ASSERT_EQ(rt::deformatValue(rt::formatValue(value, picture), picture), value)
                << picture << " " << rt::formatValue(value, picture);
        }
    }
}

// Two-digit years read back within the hundred years around today.
TEST_F(PictureTest, TwoDigitYearsExpandAroundToday)
{
    // The two ends of the window around 2026: 46 goes back 80 years to 1946, and 45 goes forward
    // 19 years to 2045. One year further on either side would be read in the other century.
    EXPECT_EQ(rt::deformatValue("01.01.46", "@D5"), std::to_string(rt::dayNumber(1946, 1, 1)));
    EXPECT_EQ(rt::deformatValue("31.12.45", "@D5"), std::to_string(rt::dayNumber(2045, 12, 31)));
}

// Most refused rows break one rule of the parser: "@N0" has a fill but no width, "@N1000" a width
// of more than three digits, "@N4.99" more than 31 places, "@N4`" a separator without its digits,
// "@N4bb" a character left over, and "@@N4" a second "@". "@D19" and "@T9" are one past the last
// form. The empty text is no picture either, though formatValue takes it and returns the value
// unchanged.
const Row ValidityRows[] = {
    {"@N-_10.3b", "", "1"}, {"D4", "", "1"},     {"d12", "", "1"},   {"T04b", "", "1"},
    {"N6.2", "", "1"},      {"s20", "", "1"},    {"@S255", "", "1"}, {"  @n4b   ", "", "1"},
    {"@D5.B", "", "1"},     {"n_5.2", "", "1"},  {"N8_b", "", "1"},  {"@N_3_b", "", "1"},
    {"@n_15_.3b", "", "1"}, {"d02-b", "", "1"},  {"D10-b", "", "1"}, {"@N(10.2)", "", "1"},
    {"@N10`2", "", "1"},    {"@T8", "", "1"},    {"@D18", "", "1"},  {"", "", "0"},
    {"@", "", "0"},         {"@N", "", "0"},     {"@N0", "", "0"},   {"@Nx", "", "0"},
    {"@D0", "", "0"},       {"@D19", "", "0"},   {"@T9", "", "0"},   {"@S", "", "0"},
    {"@S0", "", "0"},       {"@X4", "", "0"},    {"@N4bb", "", "0"}, {"@D6.bx", "", "0"},
    {"@N1000", "", "0"},    {"@N4.99", "", "0"}, {"@N4`", "", "0"},  {"@@N4", "", "0"},
};

// Every picture the system's windows, lists and report jobs name.
const char* const SystemPictures[] = {
    "@S4",    "@s1",     "@s4",    "@s6",       "@s7",       "@s8",    "@s20",    "@S20",  "@s25",  "@s50",
    "@s80",   "@s100",   "@s120",  "@s124",     "@s125",     "@s128",  "@s150",   "@s200", "@s250", "@s254",
    "@s255",  "@S255",   "s20",    "@n1",       "@n1b",      "@n02",   "@N02",    "@n03",  "@n03b", "@n04",
    "@N04",   "@n3",     "@n3b",   "@n4",       "@N4",       "@n4b",   "@N4b",    "@N7b",  "@n_5b", "@N_6b",
    "@n_7",   "@n_7b",   "@N_3_b", "@n_15_.3b", "@N-_10.3b", "N6",     "N6.2",    "N8_b",  "n4.1b", "n_5.2",
    "N_5.2b", "N_10.2b", "n_13.2", "N_13.2b",   "N-_13.2b",  "N_13.8", "N_13.8b", "@D5.B", "@D6.",  "@D6.b",
    "@d6.b",  "D6.b",    "d6.b",   "D06.b",     "d06.b",     "d06b",   "d02-b",   "@d2.b", "@d8.b", "@d10.b",
    "D10-b",  "D4",      "D12",    "d12",       "@T4",       "T4",     "T4-",     "T04",   "T04b",
};

// formatValue returns the bare value for an invalid picture and reports nothing, so a listed
// picture that the parser stopped accepting would otherwise show only as wrong output.
TEST(SystemPicturesTest, AreAllValid)
{
    for (const char* picture : SystemPictures)
        EXPECT_TRUE(rt::validPicture(picture)) << picture;
}

class ValidityTest : public ::testing::TestWithParam<Row> {};

TEST_P(ValidityTest, TellsPicturesFromOtherTexts)
{
    const Row& row = GetParam();
    // Turns the row's "1" or "0" into a bool. The std::string matters, as == between two char
    // pointers would compare addresses.
    EXPECT_EQ(rt::validPicture(row.picture), std::string(row.expected) == "1");
}

INSTANTIATE_TEST_SUITE_P(Pictures, ValidityTest, ::testing::ValuesIn(ValidityRows));

// A typed text with the value or the fault it should give. limits stands last with a default so
// that rows may leave it out, and then the picture alone decides; {"", "", 0} narrows only the
// places.
struct Typed {
    const char* picture;
    const char* input;
    const char* value; // the value taken; nullptr when refused
    rt::TypedFault fault;
    rt::NumberLimits limits = {};
};

// The limits are not printed, so rows that share picture and input, such as "2,5" in "@n-14.2"
// with 0 places and with 1, are told apart by their index.
std::ostream& operator<<(std::ostream& out, const Typed& row)
{
    return out << '"' << row.picture << "\" \"" << row.input << '"';
}

using rt::TypedFault;

// What an entry takes as typed, and what it refuses.
const Typed TypedRows[] = {
    // N
    {"@n-14.2", "1500,50", "1500.5", TypedFault::None},
    {"@n-14.2", " 1,500.50", "1500.5", TypedFault::None},
    {"@n-14.2", "", "0", TypedFault::None},
    {"@n-14.2", "12abc", nullptr, TypedFault::NotNumber},
    {"@n-14.2", "1.2.3", nullptr, TypedFault::NotNumber},
    {"@n-14.2", "1500,505", nullptr, TypedFault::TooManyPlaces},
    {"@n-14.2", "1500,500", "1500.5", TypedFault::None},
    {"@n-14.2", "999999999,99", "999999999.99", TypedFault::None},
    {"@n-14.2", "9999999999", "9999999999", TypedFault::None},  // "9999999999.00" without grouping
    {"@n-14.2", "999999999999", nullptr, TypedFault::TooLarge}, // 15 characters even without grouping
    {"@n6b", "99999999999999999999", nullptr, TypedFault::TooLarge},
    {"@n6b", "99999", "99999", TypedFault::None},
    {"@n6b", "999999", "999999", TypedFault::None}, // shown without grouping
    {"@n6b", "1000000", nullptr, TypedFault::TooLarge},
    {"@n4b", "2019", "2019", TypedFault::None},
    {"@n6b", "2,5", nullptr, TypedFault::TooManyPlaces},
    {"@n6b", "1,500", "1500", TypedFault::None},
    {"N_40", "12345678901234567890123456789012345", nullptr, TypedFault::TooLarge},
    {"n4.1b", "2,5", "2.5", TypedFault::None},
    {"@n-14", "3000000000", nullptr, TypedFault::OutOfRange, {"-2147483648", "2147483647", 0}},
    {"@n-14", "-3000000000", nullptr, TypedFault::OutOfRange, {"-2147483648", "2147483647", 0}},
    {"@n-14", "2147483647", "2147483647", TypedFault::None, {"-2147483648", "2147483647", 0}},
    {"@n-14.2", "2,5", nullptr, TypedFault::TooManyPlaces, {"", "", 0}},
    {"@n-14.2", "2,5", "2.5", TypedFault::None, {"-99.9", "99.9", 1}},
    {"@n-14.2", "100", nullptr, TypedFault::OutOfRange, {"-99.9", "99.9", 1}},
    // D
    {"@D6.b", "15.03.2024", March15, TypedFault::None},
    {"@D6.b", "", "0", TypedFault::None},
    {"@D6.b", "  ", "0", TypedFault::None},
    {"@D6.b", "31.02.2025", nullptr, TypedFault::NoDate},
    {"@D6.b", "00.00.0000", nullptr, TypedFault::NoDate},
    {"@D6.b", "15.13.2024", nullptr, TypedFault::NoDate},
    {"@D6.b", "завтра", nullptr, TypedFault::NoDate},
    // T
    {"T04", "09:05:03", At090503, TypedFault::None},
    {"T04", "0:00:00", "1", TypedFault::None},
    {"T04b", "", "0", TypedFault::None},
    {"T04", "24:00:00", nullptr, TypedFault::NoTime},
    {"T04", "10:60", nullptr, TypedFault::NoTime},
    // S: characters, not bytes
    {"@s4", "Меди", "Меди", TypedFault::None},
    {"@s4", "Медиц", nullptr, TypedFault::TooLong},
    // No picture
    {"", "всё что угодно", "всё что угодно", TypedFault::None},
};

class TypedTest : public PictureTest, public ::testing::WithParamInterface<Typed> {};

// For numbers the first failed check gives the fault, in the order readable, places, width,
// limits. "1500,505" in "@n-14.2" has three places against two and is refused, while "1500,500"
// passes because it reads as 1500.5. "9999999999" takes 13 characters with ".00" and fits the
// width of 14; "999999999999" takes 15 and is TooLarge.
TEST_P(TypedTest, TakesWhatThePictureShowsAndRefusesTheRest)
{
    const Typed& row = GetParam();
    const rt::TypedValue read = rt::readTyped(row.input, row.picture, row.limits);
    EXPECT_EQ(read.fault, row.fault);
    // nullptr marks a refused row, whose value is not compared; comparing a std::string with a
    // null pointer would be undefined behaviour.
    if (row.value) {
        EXPECT_EQ(read.value, row.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, TypedTest, ::testing::ValuesIn(TypedRows));

} // namespace
