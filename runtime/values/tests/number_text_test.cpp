/*
 * Checks how numbers are written as text and read back, with a point as the decimal separator
 * whatever the C locale says. The first suites cover the canonical form, which has no exponent,
 * and the reading of texts as Decimal, which gives zero for anything that is not a number. The
 * suites for doubles derive from a fixture that switches the process to a locale with a decimal
 * comma and restores the previous one afterwards. That switch matters because C library functions
 * such as printf and strtod follow the locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "runtime/values/number_text.h"

namespace rt {
namespace {

struct DoubleRow {
    double value;
    std::string text;
};

class DoubleTextTest : public ::testing::TestWithParam<DoubleRow> {};

TEST_P(DoubleTextTest, CanonicalForm)
{
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

// The form carries at most 15 significant digits, which turns 0.1 + 0.2, stored as slightly more
// than 0.3, back into 0.3. Small and large values are spelled out in full, negative zero loses its
// sign, and NaN and infinity are written as 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DoubleTextTest,
    ::testing::Values(DoubleRow{0.0, "0"}, DoubleRow{-0.0, "0"}, DoubleRow{1.0, "1"}, DoubleRow{-1.5, "-1.5"},
                      DoubleRow{2.50, "2.5"}, DoubleRow{100.0, "100"}, DoubleRow{0.1 + 0.2, "0.3"},
                      DoubleRow{1.0 / 3.0, "0.333333333333333"}, DoubleRow{0.001, "0.001"},
                      DoubleRow{1e-7, "0.0000001"}, DoubleRow{1e20, "100000000000000000000"},
                      DoubleRow{123456789.125, "123456789.125"}, DoubleRow{-0.000001, "-0.000001"},
                      DoubleRow{std::numeric_limits<double>::quiet_NaN(), "0"},
                      DoubleRow{std::numeric_limits<double>::infinity(), "0"}));

TEST(NumberTextTest, IntegersAndDecimals)
{
    // The casts select the integer overload rather than the one for doubles.
    EXPECT_EQ(numberText(std::int64_t(0)), "0");
    EXPECT_EQ(numberText(std::int64_t(-42)), "-42");
    EXPECT_EQ(numberText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(numberText(*Decimal::parse("12.500")), "12.5");
    EXPECT_EQ(numberText(*Decimal::parse("-0.00")), "0");
    EXPECT_EQ(numberText(*Decimal::parse("3.")), "3");
}

struct ReadRow {
    std::string text;
    bool isNumber;
    std::string value;
};

class TextToNumberTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(TextToNumberTest, ReadsOrGivesZero)
{
    // textToNumber answers 0 both for the text 0 and for a text that is no number; readsAsNumber
    // is what tells the two apart.
    EXPECT_EQ(readsAsNumber(GetParam().text), GetParam().isNumber) << GetParam().text;
    EXPECT_EQ(textToNumber(GetParam().text).toString(), GetParam().value) << GetParam().text;
}

// Unlike Decimal::parse, too many digits still make a number here: extra places are rounded to 31
// and 40 nines saturate at 31 nines. The comma, the exponent and digits other than ASCII ones are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToNumberTest,
    ::testing::Values(ReadRow{"12", true, "12"}, ReadRow{"  -3.50 ", true, "-3.5"},
                      ReadRow{"+.5", true, "0.5"}, ReadRow{"7.", true, "7"}, ReadRow{"0", true, "0"},
                      ReadRow{"", false, "0"}, ReadRow{"   ", false, "0"}, ReadRow{"abc", false, "0"},
                      ReadRow{"12abc", false, "0"}, ReadRow{"1,5", false, "0"}, ReadRow{".", false, "0"},
                      ReadRow{"-", false, "0"}, ReadRow{"1e3", false, "0"}, ReadRow{"١٢", false, "0"},
                      ReadRow{"0.12345678901234567890123456789012345", true,
                              "0.1234567890123456789012345678901"},
                      ReadRow{std::string(40, '9'), true, std::string(31, '9')},
                      ReadRow{"-" + std::string(40, '9'), true, "-" + std::string(31, '9')}));

// The tests run under the users' locale, as the program does (cmake/Yarven.cmake, cmake/test_main.cpp):
// a suite that fell back to the "C" locale would hide every number that follows the locale.
TEST(TestLocale, TheUsersLocaleWithItsDecimalCommaIsInForce)
{
    // A null second argument only asks for the current locale and changes nothing.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",")
        << "the tests run under the locale " << std::setlocale(LC_ALL, nullptr);
}

// Runs a test under the users' locale, whose decimal separator is a comma: a program's toolkit
// switches the C library to it from the environment, and numbers as texts must not follow it.
class UsersLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string because a later setlocale call may overwrite the text the returned
        // pointer refers to. It is saved before the ASSERT, since TearDown runs even when SetUp
        // fails and needs a valid name.
        saved_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr)
            << "the locale ru_RU.UTF-8 is not installed (bash scripts/setup.sh packages generates it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

using NumberTextUnderTheUsersLocale = UsersLocaleTest;

TEST_F(NumberTextUnderTheUsersLocale, IgnoresTheProcessLocale)
{
    EXPECT_EQ(numberText(-2.5), "-2.5");
    EXPECT_EQ(Decimal::fromDouble(0.25).toString(), "0.25");
    EXPECT_DOUBLE_EQ(Decimal::parse("1.75")->toDouble(), 1.75);
}

constexpr double Infinity = std::numeric_limits<double>::infinity();

struct DoubleReadRow {
    std::string text;
    // The value of the longest numeric start of the text, or 0 if there is none.
    double leading;              // leadingDouble
    // Set only when the whole text, apart from blanks around it, is a number within the range of
    // double.
    std::optional<double> whole; // textToDouble
};

// WithParamInterface adds just the parameter. TestWithParam would bring in ::testing::Test a
// second time, next to the one from UsersLocaleTest.
class DoubleReadTest : public UsersLocaleTest, public ::testing::WithParamInterface<DoubleReadRow> {};

TEST_P(DoubleReadTest, ReadsThePointUnderTheUsersLocale)
{
    const auto& row = GetParam();
    EXPECT_EQ(leadingDouble(row.text), row.leading) << row.text;
    EXPECT_EQ(textToDouble(row.text), row.whole) << row.text;
}

// 1,5 has the leading value 1 because the comma ends the number even in this locale, and 0x10
// stops after its 0. Out of range, the leading value becomes infinity or 0 and there is no whole
// value. Digits and exponent are judged together: 1 with 400 zeros and e-500 is 10^(400-500) =
// 1e-100, an ordinary double, while the same digits with e-800 give 10^-400, too small for one.
INSTANTIATE_TEST_SUITE_P(
    Texts, DoubleReadTest,
    ::testing::Values(DoubleReadRow{"1500.5", 1500.5, 1500.5}, DoubleReadRow{" -3.25  ", -3.25, -3.25},
                      DoubleReadRow{"+.5", 0.5, 0.5}, DoubleReadRow{"7.", 7, 7},
                      DoubleReadRow{"1e3", 1000, 1000}, DoubleReadRow{"-2.5E-2", -0.025, -0.025},
                      DoubleReadRow{"1,5", 1, std::nullopt}, DoubleReadRow{"12abc", 12, std::nullopt},
                      DoubleReadRow{"", 0, std::nullopt}, DoubleReadRow{"  ", 0, std::nullopt},
                      DoubleReadRow{"abc", 0, std::nullopt}, DoubleReadRow{"--1", 0, std::nullopt},
                      DoubleReadRow{"+-1", 0, std::nullopt}, DoubleReadRow{"0x10", 0, std::nullopt},
                      DoubleReadRow{"inf", Infinity, std::nullopt},
                      DoubleReadRow{"1e400", Infinity, std::nullopt},
                      DoubleReadRow{"-1" + std::string(400, '0'), -Infinity, std::nullopt},
                      DoubleReadRow{"1e-400", 0, std::nullopt},
                      DoubleReadRow{"0." + std::string(400, '0') + "1", 0, std::nullopt},
                      DoubleReadRow{"1" + std::string(400, '0') + "e-800", 0, std::nullopt},
                      DoubleReadRow{"0." + std::string(400, '0') + "1e800", Infinity, std::nullopt},
                      DoubleReadRow{"1" + std::string(400, '0') + "e-500", 1e-100, 1e-100}));

struct DoubleWriteRow {
    double value;
    int digits;
    std::string fixed;       // fixedText(value, digits)
    std::string significant; // significantText(value, digits)
};

class DoubleWriteTest : public UsersLocaleTest, public ::testing::WithParamInterface<DoubleWriteRow> {};

TEST_P(DoubleWriteTest, WritesThePointUnderTheUsersLocale)
{
    const auto& row = GetParam();
    EXPECT_EQ(fixedText(row.value, row.digits), row.fixed);
    EXPECT_EQ(significantText(row.value, row.digits), row.significant);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DoubleWriteTest,
    ::testing::Values(DoubleWriteRow{1500.5, 2, "1500.50", "1.5e+03"}, DoubleWriteRow{3.5, 2, "3.50", "3.5"},
                      DoubleWriteRow{0, 2, "0.00", "0"}, DoubleWriteRow{-1.005, 1, "-1.0", "-1"},
                      DoubleWriteRow{2.0, 0, "2", "2"},
                      DoubleWriteRow{4501.5, 15, "4501.500000000000000", "4501.5"},
                      DoubleWriteRow{15000.5, 10, "15000.5000000000", "15000.5"},
                      DoubleWriteRow{0.1 + 0.2, 15, "0.300000000000000", "0.3"},
                      DoubleWriteRow{1.0 / 3.0, 17, "0.33333333333333331", "0.33333333333333331"},
                      DoubleWriteRow{1e20, 10, "100000000000000000000.0000000000", "1e+20"},
                      DoubleWriteRow{0.0001, 4, "0.0001", "0.0001"},
                      DoubleWriteRow{-123456789012.0, 10, "-123456789012.0000000000", "-1.23456789e+11"}));

} // namespace
} // namespace rt
