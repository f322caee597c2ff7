#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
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
    EXPECT_EQ(readsAsNumber(GetParam().text), GetParam().isNumber) << GetParam().text;
    EXPECT_EQ(textToNumber(GetParam().text).toString(), GetParam().value) << GetParam().text;
}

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

TEST(NumberTextTest, IgnoresTheProcessLocale)
{
    // A program's toolkit may switch the C locale to the user's, where the decimal separator is a
    // comma; numbers as texts must not follow it.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr)
        GTEST_SKIP() << "no locale with a comma as decimal separator is installed";
    EXPECT_EQ(numberText(-2.5), "-2.5");
    EXPECT_EQ(Decimal::fromDouble(0.25).toString(), "0.25");
    EXPECT_DOUBLE_EQ(Decimal::parse("1.75")->toDouble(), 1.75);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace rt
