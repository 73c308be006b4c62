// Exact decimals: what reads, and arithmetic that a binary float gets wrong, by hand.

#include "engine/Decimal.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

using varnex::engine::Decimal;

namespace {

Decimal D(const char* text)
{
    const auto value = Decimal::Read(text);
    if (!value)
        throw std::invalid_argument(text);
    return *value;
}

struct ReadCase
{
    const char* text;
    const char* formatted; // with eight places; nullptr: does not read
};

class DecimalReadTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(DecimalReadTest, ReadsPlainDecimalsOnly)
{
    const auto value = Decimal::Read(GetParam().text);
    if (!GetParam().formatted) {
        EXPECT_FALSE(value) << GetParam().text;
        return;
    }
    ASSERT_TRUE(value) << GetParam().text;
    EXPECT_EQ(value->Format(8), GetParam().formatted);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalReadTest,
    testing::Values(ReadCase{"10.52", "10.52000000"}, ReadCase{" -0.007 ", "-0.00700000"}, ReadCase{"+3", "3.00000000"},
                    ReadCase{".5", "0.50000000"}, ReadCase{"5.", "5.00000000"}, ReadCase{"0.00000001", "0.00000001"},
                    ReadCase{"12345678901234567890", "12345678901234567890.00000000"},
                    ReadCase{"0.000000001", nullptr}, ReadCase{"123456789012345678901", nullptr}, ReadCase{"", nullptr},
                    ReadCase{".", nullptr}, ReadCase{"1e3", nullptr}, ReadCase{"1,5", nullptr}, ReadCase{"--1", nullptr},
                    ReadCase{"1.2.3", nullptr}, ReadCase{"inf", nullptr}));

TEST(Decimal, ArithmeticIsExact)
{
    // Where a binary float is off: 0.1 + 0.2, 100000 x 0.007, 1.54 / 1.40.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ(Decimal::FromInteger(100000) * D("0.007"), D("700"));
    EXPECT_EQ(((D("1.54") - D("1.40")) * Decimal::FromInteger(100) / D("1.40")), D("10"));
    EXPECT_EQ(((D("0.97") - D("1.00")) * Decimal::FromInteger(100) / D("1.00")), D("-3"));
    // Quotients round half away from zero at eight places.
    EXPECT_EQ((D("2") / D("3")).Format(8), "0.66666667");
    EXPECT_EQ((D("-2") / D("3")).Format(8), "-0.66666667");
    EXPECT_THROW(D("1") / D("0"), varnex::engine::EngineError);
    EXPECT_THROW(D("12345678901234567890") * D("12345678901234567890"), varnex::engine::EngineError);
    // Operands too wide to multiply or scale as counts, with a result that fits: exact all the same.
    EXPECT_EQ((D("100000000000000.5") * D("1000000000000000")).Format(0), "100000000000000500000000000000");
    const Decimal wide = D("99999999999999999999") * Decimal::FromInteger(1000000);
    EXPECT_EQ((wide / D("2")).Format(0), "49999999999999999999500000");
    EXPECT_EQ((wide / D("3")).Format(8), "33333333333333333333000000.00000000");
}

TEST(Decimal, PercentIsRoundedOnceAtTwoPlaces)
{
    // 3.2206 / 190.0059 = 1.694999997 %: 1.69, not 1.70 by way of eight places.
    EXPECT_EQ(Decimal::Percent(D("3.2206"), D("190.0059")), D("1.69"));
    EXPECT_EQ(Decimal::PercentChange(D("193.2265"), D("190.0059")), D("1.69"));
    EXPECT_EQ(Decimal::Percent(D("-1"), D("8")), D("-12.5"));
    EXPECT_EQ(Decimal::Percent(D("1"), D("800")), D("0.13")); // 0.125: half away from zero
    EXPECT_EQ(Decimal::Percent(D("-1"), D("800")), D("-0.13"));
}

TEST(Decimal, PercentChangeAsTheTickerShowsIt)
{
    EXPECT_EQ(Decimal::PercentChange(D("1.54"), D("1.40")), D("10"));
    EXPECT_EQ(Decimal::PercentChange(D("0.97"), D("1.00")), D("-3"));
    EXPECT_EQ(Decimal::PercentChange(D("10.009"), D("10")), D("0.09"));
    EXPECT_EQ(Decimal::PercentChange(D("10.02125"), D("10")), D("0.21")); // 0.2125: half up
    EXPECT_EQ(Decimal::PercentChange(D("9.97875"), D("10")), D("-0.21")); // half away from zero
    // Beyond the quick way: the same result the long way.
    EXPECT_EQ(Decimal::PercentChange(D("20000000000"), D("10000000000")), D("100"));
    EXPECT_THROW(Decimal::PercentChange(D("1"), D("0")), varnex::engine::EngineError);
}

// A whole divisor: the same quotient as the same number as a decimal, rounded once at eight places,
// for counts within 64 bits and beyond them.
TEST(Decimal, DividedByAWholeNumberAsByTheSameDecimal)
{
    const Decimal wide = D("99999999999999999999") * Decimal::FromInteger(1000000);
    for (const Decimal& dividend : {D("1"), D("2"), D("-2"), D("0.00000001"), D("0.00000005"), D("-0.00000015"),
                                    D("15372.6375"), D("92233720368.54775807"), D("-92233720368.54775808"),
                                    D("92233720368.54775808"), D("99999999999999999999"), wide, -wide}) {
        for (const long long divisor :
             {1LL, 2LL, 3LL, -3LL, 7LL, 1500LL, 99999999999LL, 9223372036854775807LL, -9223372036854775807LL - 1}) {
            EXPECT_EQ(dividend / divisor, dividend / Decimal::FromInteger(divisor))
                << dividend.Format(8) << " / " << divisor;
        }
    }
    EXPECT_EQ((D("2") / 3LL).Format(8), "0.66666667");
    EXPECT_EQ((D("-0.00000005") / 10LL).Format(8), "-0.00000001"); // half away from zero
    EXPECT_THROW(D("1") / 0LL, varnex::engine::EngineError);
}

// Counts on either side of what 64 bits hold round alike.
TEST(Decimal, RoundingTheSameEitherSideOf64Bits)
{
    EXPECT_EQ(D("92233720368.54775807").Rounded(0), D("92233720369"));
    EXPECT_EQ(D("92233720368.54775808").Rounded(0), D("92233720369"));
    EXPECT_EQ(D("-92233720368.54775808").Rounded(0), D("-92233720369"));
    EXPECT_EQ(D("-92233720368.54775809").Rounded(0), D("-92233720369"));
    EXPECT_EQ(D("92233720368.50000000").Rounded(0), D("92233720369"));
    EXPECT_EQ(D("-92233720368.50000000").Rounded(0), D("-92233720369"));
    EXPECT_EQ(D("-92233720368.49999999").Rounded(0), D("-92233720368"));
    EXPECT_EQ(D("-92233720368.54775808").Format(4), "-92233720368.5478");
    EXPECT_EQ(D("15372.63750000").Rounded(4), D("15372.6375"));
    EXPECT_EQ(D("15372.63745").Rounded(4), D("15372.6375"));
    EXPECT_EQ(D("-15372.63745").Rounded(4), D("-15372.6375"));
    EXPECT_EQ(D("0.00000001").Rounded(8), D("0.00000001"));
}

TEST(Decimal, FormatRoundsHalfAwayFromZero)
{
    EXPECT_EQ(D("2.125").Format(2), "2.13");
    EXPECT_EQ(D("-2.125").Format(2), "-2.13");
    EXPECT_EQ(D("2.12499999").Format(2), "2.12");
    EXPECT_EQ(D("-0.004").Format(2), "0.00"); // rounds to zero: no sign
    EXPECT_EQ(D("1688").Format(2, ','), "1688,00");
    EXPECT_EQ(D("0.5").Format(0), "1");
    EXPECT_EQ(D("9.995").Rounded(2), D("10"));
}

} // namespace
