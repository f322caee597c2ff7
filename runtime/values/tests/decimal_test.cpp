/*
 * Checks the decimal number type, which holds at most 31 significant digits and at most 31 places.
 * Texts go in through parse and come out through toString, whose canonical form has no trailing
 * zeros and no negative zero, so the tables can compare plain strings. The static add, subtract,
 * multiply and divide return an optional that is empty when the whole part does not fit, while the
 * operators saturate at the largest value. Places that do not fit are rounded half away from zero
 * in both. The remaining tests cover comparison, fitting a declared size and conversion to and
 * from int64 and double.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/values/decimal.h"

namespace rt {
namespace {

Decimal dec(const char* text)
{
    const std::optional<Decimal> d = Decimal::parse(text);
    // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
    // A bad literal is reported and the test goes on with zero.
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal{});
}

const std::string Max31(31, '9');
const std::string Max31Minus = "-" + Max31;

struct ParseRow {
    std::string text;
    std::optional<std::string> canonical; // nullopt: no number
};

class DecimalParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(DecimalParseTest, ParsesAndPrintsCanonically)
{
    const std::optional<Decimal> d = Decimal::parse(GetParam().text);
    // Fatal, because the next step reads the expected text, which must exist whenever a number was
    // parsed.
    ASSERT_EQ(d.has_value(), GetParam().canonical.has_value()) << GetParam().text;
    if (d) {
        EXPECT_EQ(d->toString(), *GetParam().canonical);
    }
}

// Leading zeros and trailing zeros after the point do not count towards the 31 digits, so the long
// spelling of 1.5 is accepted. Blanks are skipped around the number but not inside it, and an
// exponent is refused. Too many digits make parse fail rather than round: 1 followed by 31 places
// needs 32 digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalParseTest,
    ::testing::Values(ParseRow{"-12.5", "-12.5"}, ParseRow{"+3", "3"}, ParseRow{".25", "0.25"},
                      ParseRow{"7.", "7"}, ParseRow{"  42  ", "42"}, ParseRow{"0", "0"}, ParseRow{"-0", "0"},
                      ParseRow{"-0.000", "0"}, ParseRow{"1.500", "1.5"}, ParseRow{"007.10", "7.1"},
                      ParseRow{Max31, Max31}, ParseRow{Max31Minus, Max31Minus},
                      ParseRow{"0." + std::string(30, '0') + "1", "0." + std::string(30, '0') + "1"},
                      ParseRow{"123456789012345678901.2345678901", "123456789012345678901.2345678901"},
                      ParseRow{std::string(10, '0') + "1" + "." + "5" + std::string(20, '0'), "1.5"},
                      // No number, or too many digits.
                      ParseRow{"", std::nullopt}, ParseRow{"   ", std::nullopt}, ParseRow{".", std::nullopt},
                      ParseRow{"-", std::nullopt}, ParseRow{"1.2.3", std::nullopt},
                      ParseRow{"1e5", std::nullopt}, ParseRow{"12a", std::nullopt},
                      ParseRow{"- 1", std::nullopt}, ParseRow{"1 2", std::nullopt},
                      ParseRow{"1" + Max31, std::nullopt}, ParseRow{"1." + Max31, std::nullopt},
                      ParseRow{"0." + std::string(31, '0') + "1", std::nullopt}));

TEST(DecimalTest, ParseRoundedRoundsExtraPlaces)
{
    // One whole digit leaves room for 30 places, so the 5 in place 31 rounds the last 4 up.
    EXPECT_EQ(Decimal::parseRounded("1." + std::string(30, '4') + "5")->toString(),
              "1." + std::string(29, '4') + "5");
    EXPECT_EQ(Decimal::parseRounded("0." + std::string(31, '0') + "5")->toString(),
              "0." + std::string(30, '0') + "1");
    // Rounding happens once, from the full text: 0.49 of the last unit goes to 0. Going digit by
    // digit, 49 would first become 5 and then round up to 1.
    EXPECT_EQ(Decimal::parseRounded("0." + std::string(31, '0') + "49")->toString(), "0");
    EXPECT_EQ(Decimal::parseRounded("0." + std::string(30, '0') + "15")->toString(),
              "0." + std::string(30, '0') + "2");
    // Rounding up would carry into a 32nd digit, so there is no result, whereas the next value
    // carries to 10^30, which has 31 digits and fits.
    EXPECT_EQ(Decimal::parseRounded(Max31 + ".5"), std::nullopt);
    EXPECT_EQ(Decimal::parseRounded(std::string(30, '9') + ".96")->toString(), "1" + std::string(30, '0'));
    EXPECT_EQ(Decimal::parseRounded("x"), std::nullopt);
}

struct RoundRow {
    std::string value;
    int places;
    std::string rounded;
    std::string truncated;
    std::string fixed;
};

class DecimalRoundTest : public ::testing::TestWithParam<RoundRow> {};

TEST_P(DecimalRoundTest, RoundsHalfAwayFromZero)
{
    const RoundRow& row = GetParam();
    const Decimal d = dec(row.value.c_str());
    EXPECT_EQ(d.rounded(row.places).toString(), row.rounded);
    EXPECT_EQ(d.truncated(row.places).toString(), row.truncated);
    EXPECT_EQ(d.toFixed(row.places), row.fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Halves, DecimalRoundTest,
    ::testing::Values(RoundRow{"2.5", 0, "3", "2", "3"}, RoundRow{"-2.5", 0, "-3", "-2", "-3"},
                      RoundRow{"0.125", 2, "0.13", "0.12", "0.13"},
                      RoundRow{"-0.125", 2, "-0.13", "-0.12", "-0.13"},
                      RoundRow{"1.2449", 2, "1.24", "1.24", "1.24"},
                      RoundRow{"9.995", 2, "10", "9.99", "10.00"}, RoundRow{"-0.004", 2, "0", "0", "0.00"},
                      RoundRow{"1.5", 3, "1.5", "1.5", "1.500"}, RoundRow{"7", 0, "7", "7", "7"},
                      RoundRow{"7.49", -1, "7", "7", "7"},
                      RoundRow{"0." + std::string(30, '9') + "5", 30, "1", "0." + std::string(30, '9'),
                               "1." + std::string(30, '0')},
                      RoundRow{std::string(30, '9') + ".5", 0, "1" + std::string(30, '0'),
                               std::string(30, '9'), "1" + std::string(30, '0')}));

struct ArithRow {
    std::string a;
    std::string b;
    std::optional<std::string> sum;
    std::optional<std::string> difference;
    std::optional<std::string> product;
};

class DecimalArithmeticTest : public ::testing::TestWithParam<ArithRow> {};

std::optional<std::string> text(const std::optional<Decimal>& d)
{
    return d ? std::optional<std::string>(d->toString()) : std::nullopt;
}

TEST_P(DecimalArithmeticTest, CheckedFormsAreExactOrReportOverflow)
{
    const ArithRow& row = GetParam();
    const Decimal a = dec(row.a.c_str());
    const Decimal b = dec(row.b.c_str());
    // Sum and product are taken in both orders, since the operand with the larger scale may stand
    // on either side.
    EXPECT_EQ(text(Decimal::add(a, b)), row.sum);
    EXPECT_EQ(text(Decimal::add(b, a)), row.sum);
    EXPECT_EQ(text(Decimal::subtract(a, b)), row.difference);
    EXPECT_EQ(text(Decimal::multiply(a, b)), row.product);
    EXPECT_EQ(text(Decimal::multiply(b, a)), row.product);
}

const std::string Big30 = "1" + std::string(30, '0');         // 10^30
const std::string Tiny31 = "0." + std::string(30, '0') + "1"; // 10^-31

// Only a whole part of more than 31 digits is an overflow: 10^30 times 10 needs 32 digits and
// gives nothing. Extra places are rounded away instead, so 10^30 + 0.5 becomes 10^30 + 1, while
// 10^30 - 0.5 has 30 whole digits and keeps its place. The exact product in the last row has 26
// whole digits and 8 places, 34 in all, and is rounded to fit.
INSTANTIATE_TEST_SUITE_P(
    Values, DecimalArithmeticTest,
    ::testing::Values(ArithRow{"0.1", "0.2", "0.3", "-0.1", "0.02"},
                      ArithRow{"-1.5", "2.25", "0.75", "-3.75", "-3.375"},
                      ArithRow{"-2", "-3", "-5", "1", "6"}, ArithRow{"5", "-5", "0", "10", "-25"},
                      // The whole part overflows.
                      ArithRow{Max31, "1", std::nullopt, std::string(30, '9') + "8", Max31},
                      ArithRow{Max31Minus, "1", "-" + std::string(30, '9') + "8", std::nullopt, Max31Minus},
                      ArithRow{Big30, "10", "1" + std::string(28, '0') + "10", std::string(29, '9') + "0",
                               std::nullopt},
                      // Places beyond 31 significant digits are rounded.
                      ArithRow{Big30, Tiny31, Big30, Big30, "0.1"},
                      ArithRow{Big30, "0.5", "1" + std::string(29, '0') + "1", std::string(30, '9') + ".5",
                               "5" + std::string(29, '0')},
                      ArithRow{Tiny31, Tiny31, "0." + std::string(30, '0') + "2", "0", "0"},
                      ArithRow{"0." + std::string(30, '0') + "5", "0.1", "0.1" + std::string(29, '0') + "5",
                               "-0.0" + std::string(29, '9') + "5", "0." + std::string(30, '0') + "1"},
                      ArithRow{"1234567890123456.789", "9876543210.12345", "1234577766666666.91245",
                               "1234558013580246.66555", "12193263112635260617162093.4306"}));

TEST(DecimalTest, OperatorsSaturateOnOverflow)
{
    const Decimal max = Decimal::maxValue();
    // The same sum through Decimal::add gives nullopt; the operator has no way to report that and
    // stays at the limit with the sign of the true result.
    EXPECT_EQ((max + Decimal::fromInt(1)).toString(), Max31);
    EXPECT_EQ((-max - Decimal::fromInt(1)).toString(), Max31Minus);
    EXPECT_EQ((max * dec("-2")).toString(), Max31Minus);
    EXPECT_EQ((dec("1.5") + dec("2.5")).toString(), "4");
    EXPECT_EQ((-dec("1.5")).toString(), "-1.5");
}

struct DivideRow {
    std::string a;
    std::string b;
    int places;
    std::optional<std::string> quotient;
};

class DecimalDivideTest : public ::testing::TestWithParam<DivideRow> {};

TEST_P(DecimalDivideTest, RoundsTheQuotient)
{
    const DivideRow& row = GetParam();
    EXPECT_EQ(text(Decimal::divide(dec(row.a.c_str()), dec(row.b.c_str()), row.places)), row.quotient)
        << row.a << " / " << row.b;
}

// The places asked for are an upper bound. A request for 40 is cut to 31, and 1000 / 3 keeps 28
// places because its three whole digits use up the rest. Half of the largest value ends in .5 but
// already has 31 whole digits, so it rounds to 5 * 10^30 despite the one place requested. A zero
// divisor gives no quotient, even for 0 / 0.
INSTANTIATE_TEST_SUITE_P(
    Values, DecimalDivideTest,
    ::testing::Values(
        DivideRow{"1", "3", 2, "0.33"}, DivideRow{"2", "3", 2, "0.67"}, DivideRow{"-2", "3", 2, "-0.67"},
        DivideRow{"2", "-3", 0, "-1"}, DivideRow{"1", "8", 2, "0.13"}, DivideRow{"-1", "8", 2, "-0.13"},
        DivideRow{"10", "4", 0, "3"}, DivideRow{"10", "0.04", 1, "250"}, DivideRow{"0.001", "1000", 5, "0"},
        DivideRow{"0.001", "1000", 6, "0.000001"}, DivideRow{"0", "7", 3, "0"},
        DivideRow{"5", "0", 2, std::nullopt}, DivideRow{"0", "0", 2, std::nullopt},
        DivideRow{"1", "3", 31, "0." + std::string(31, '3')},
        DivideRow{"2", "3", 40, "0." + std::string(30, '6') + "7"},
        DivideRow{"1000", "3", 31, "333." + std::string(28, '3')}, DivideRow{Max31, Tiny31, 0, std::nullopt},
        DivideRow{Max31, "0.1", 0, std::nullopt}, DivideRow{Max31, "1", 5, Max31},
        DivideRow{Max31, "2", 1, "5" + std::string(30, '0')}, DivideRow{Tiny31, Max31, 31, "0"},
        DivideRow{Big30, "0.1", 0, std::nullopt}, DivideRow{"1", Tiny31, 0, std::nullopt}));

TEST(DecimalTest, CompareAlignsScales)
{
    EXPECT_EQ(compare(dec("1.5"), dec("1.50")), 0);
    EXPECT_LT(compare(dec("-2"), dec("1")), 0);
    EXPECT_LT(compare(dec("-2"), dec("-1.999")), 0);
    // Written with the 30 places of the other operand, 10^30 would take 61 digits, so the
    // comparison has to cope with more than a Decimal can hold.
    EXPECT_GT(compare(dec(Big30.c_str()), dec(("0." + std::string(30, '9')).c_str())), 0);
    EXPECT_LT(compare(dec(Tiny31.c_str()), dec("0.0000001")), 0);
    EXPECT_GT(compare(dec("1.000000000000000000000000000001"), dec("1")), 0);
    EXPECT_TRUE(dec("0.000") == Decimal{});
    EXPECT_TRUE(dec("-0.5") < dec("0.25"));
}

struct FitsRow {
    std::string value;
    int digits;
    int places;
    bool fits;
};

class DecimalFitsTest : public ::testing::TestWithParam<FitsRow> {};

TEST_P(DecimalFitsTest, TellsWhetherItFitsTheDeclaration)
{
    const FitsRow& row = GetParam();
    EXPECT_EQ(dec(row.value.c_str()).fits(row.digits, row.places), row.fits)
        << row.value << " DECIMAL(" << row.digits << "," << row.places << ")";
}

// DECIMAL(5,2) leaves 3 whole digits. The value is rounded to the places before it is measured:
// 999.994 becomes 999.99 and fits, 999.995 becomes 1000.00 and does not. A declaration needs 1 to
// 31 digits and places from 0 up to the digits; otherwise nothing fits, not even zero.
INSTANTIATE_TEST_SUITE_P(Declarations, DecimalFitsTest,
                         ::testing::Values(FitsRow{"999.99", 5, 2, true}, FitsRow{"-999.99", 5, 2, true},
                                           FitsRow{"1000", 5, 2, false}, FitsRow{"999.995", 5, 2, false},
                                           FitsRow{"999.994", 5, 2, true}, FitsRow{"0.5", 1, 1, true},
                                           FitsRow{"1", 1, 1, false}, FitsRow{Max31, 31, 0, true},
                                           FitsRow{Max31, 30, 0, false}, FitsRow{"0", 0, 0, false},
                                           FitsRow{"1", 32, 0, false}, FitsRow{"1", 3, 4, false},
                                           FitsRow{"12", 2, -1, false}));

TEST(DecimalTest, ConvertsToAndFromBinaryNumbers)
{
    // The smallest int64 has no positive counterpart, so its magnitude cannot be had by negating
    // it as an int64.
    EXPECT_EQ(Decimal::fromInt(-9223372036854775807LL - 1).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal::fromInt(0).toString(), "0");
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(2.675, 2).toString(), "2.67"); // 2.675 is just below in binary
    EXPECT_EQ(Decimal::fromDouble(-1.5, 0).toString(), "-2");
    // Doubles beyond the range saturate like the operators do, and a NaN becomes zero.
    EXPECT_EQ(Decimal::fromDouble(1e40).toString(), Max31);
    EXPECT_EQ(Decimal::fromDouble(-1e300).toString(), Max31Minus);
    EXPECT_EQ(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).toString(), "0");
    // 99 places are cut to the 28 that fit beside three whole digits, which brings out the binary
    // value actually stored for 123.456.
    EXPECT_EQ(Decimal::fromDouble(123.456, 99).toString(), "123.4560000000000030695446184836");
    EXPECT_DOUBLE_EQ(dec("-12.25").toDouble(), -12.25);
    // Conversion to an integer cuts towards zero instead of rounding, and saturates at the int64
    // limits.
    EXPECT_EQ(dec("-12.99").toInt(), -12);
    EXPECT_EQ(dec(Max31.c_str()).toInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(dec(Max31Minus.c_str()).toInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(dec("-0.0").isZero());
    EXPECT_FALSE(dec("-0.0").isNegative());
    EXPECT_EQ(dec("1.250").scale(), 2); // trailing zeros after the point are not kept
}

} // namespace
} // namespace rt
