#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstring>
#include <random>

using namespace varnex::engine;

namespace {

struct ReadCase
{
    std::string text;
    char separator;
    std::optional<long double> value;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }
};

class ReadNumberTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadNumberTest, AcceptsOnlyTheNumberSyntax)
{
    const auto& c = GetParam();
    const auto value = ReadNumber(c.text, c.separator);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << "'" << c.text << "'";
    if (value) {
        EXPECT_EQ(*value, *c.value) << "'" << c.text << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    testing::Values(ReadCase{"3316.360", '.', 3316.360L},
                    ReadCase{"  -12.5  ", '.', -12.5L},
                    ReadCase{"+7", '.', 7.0L},
                    ReadCase{"1.", '.', 1.0L},
                    ReadCase{".5", '.', 0.5L},
                    ReadCase{".", '.', 0.0L},
                    ReadCase{"-1", '.', -1.0L},
                    ReadCase{"1e3", '.', 1000.0L},
                    ReadCase{"2.5E-1", '.', 0.25L},
                    ReadCase{"1E+2 ", '.', 100.0L},
                    ReadCase{"3,25", ',', 3.25L},
                    ReadCase{"3.25", ',', std::nullopt},  // the other separator is no number
                    ReadCase{"1,000.5", '.', std::nullopt},
                    ReadCase{"", '.', std::nullopt},
                    ReadCase{"   ", '.', std::nullopt},
                    ReadCase{"-", '.', std::nullopt},
                    ReadCase{"e5", '.', std::nullopt},
                    ReadCase{"1e", '.', std::nullopt},
                    ReadCase{"1e+", '.', std::nullopt},
                    ReadCase{"\t1", '.', std::nullopt},  // only 0x20 counts as a blank
                    ReadCase{"1\r", '.', std::nullopt},
                    ReadCase{"0x10", '.', std::nullopt},
                    ReadCase{"inf", '.', std::nullopt},
                    ReadCase{"nan", '.', std::nullopt},
                    ReadCase{"1 2", '.', std::nullopt},
                    ReadCase{"1e99999", '.', std::nullopt},
                    ReadCase{"quote_sh000001=\"\xC9\xCF", '.', std::nullopt}));

struct FormatCase
{
    long double value;
    std::string text;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }
};

class FormatTwoDecimalsTest : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTwoDecimalsTest, RoundsHalfAwayFromZeroOnEighteenDigits)
{
    EXPECT_EQ(FormatTwoDecimals(GetParam().value, '.'), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatTwoDecimalsTest,
    testing::Values(FormatCase{0.0L, "0.00"},
                    FormatCase{-0.0L, "0.00"},
                    FormatCase{-0.004L, "0.00"},
                    FormatCase{-0.005L, "-0.01"},
                    FormatCase{0.005L, "0.01"},
                    FormatCase{1.005L, "1.01"},
                    FormatCase{2.675L, "2.68"},
                    FormatCase{-2.675L, "-2.68"},
                    FormatCase{1.0049L, "1.00"},
                    FormatCase{99.995L, "100.00"},
                    FormatCase{-100.0L, "-100.00"},
                    FormatCase{123456789.125L, "123456789.13"},
                    FormatCase{1e20L, "100000000000000000000.00"},
                    FormatCase{1e-30L, "0.00"},
                    FormatCase{0.999L, "1.00"}));

// The percent a refresh shows for a price against a close, worked out by hand.
TEST(NumbersTest, PercentChangeWorkedExamples)
{
    auto change = [](const std::string& price, const std::string& close) {
        PriceHistory history;
        const auto outcome = ApplyQuoteReply(history, "var quote_sh600000=\"N,1," + close + "," + price + ",1\";\n", '.');
        return outcome.lines.empty() ? std::string("rejected") : outcome.lines[0].percent;
    };
    EXPECT_EQ(change("10.530", "10.400"), "1.25");
    EXPECT_EQ(change("3330.118", "3304.700"), "0.77");
    EXPECT_EQ(change("0.000", "10.000"), "0.00"); // no trade yet: never -100 %
    EXPECT_EQ(change("9.9996", "10"), "0.00");    // -0.004 %
    EXPECT_EQ(change("10.1005", "10"), "1.01");   // 1.005 %, just below .xx5 in binary
    EXPECT_EQ(change("20.201", "20"), "1.01");    // 1.005 % again, another binary neighbour
}

TEST(NumbersTest, DivisionByZeroAndInvalidOperationsAreFaults)
{
    EXPECT_STREQ(TryDivide(1.0L, 0.0L).fault, "Floating point division by zero");
    EXPECT_STREQ(TryDivide(0.0L, 0.0L).fault, "Invalid floating point operation");
    EXPECT_STREQ(TryMultiply(1e4000L, 1e4000L).fault, "Floating point overflow");
    EXPECT_STREQ(TrySubtract(1e4932L, -1e4932L).fault, "Floating point overflow");
    EXPECT_EQ(TryDivide(1.0L, 4.0L).value, 0.25L);
    EXPECT_EQ(TryDivide(1.0L, 4.0L).fault, nullptr);
}

TEST(NumbersTest, IgnoresTheGlobalCLocale)
{
    // The program's GUI toolkit switches the C library to the user's locale; numbers must not follow it.
    const char* changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!changed)
        changed = std::setlocale(LC_NUMERIC, "C.UTF-8");
    EXPECT_EQ(ReadNumber("3.5", '.'), 3.5L);
    EXPECT_EQ(FormatTwoDecimals(3.5L, '.'), "3.50");
    EXPECT_EQ(FormatTwoDecimals(3.5L, ','), "3,50");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

namespace {

TEST(NumbersTest, PriceRunTestAgreesWithReadingTheNumber)
{
    const std::string longDigits(5000, '9');
    for (const std::string& text : std::vector<std::string>{"3316.360", "-1", "-1.0", " -1 ", "-10e-1", "-.1e1", "-0", "-2.5", "1e99999", "1e-99999",
                                   "-1e-99999", "", "x", "+1", "1.", ".", "1,5", longDigits, "-" + longDigits, "0.000"}) {
        for (const char separator : {'.', ','}) {
            EXPECT_EQ(IsPriceOtherThanMinusOne(text, separator), ReadNumber(text, separator).value_or(-1.0L) != -1.0L)
                << "'" << text.substr(0, 20) << "' with '" << separator << "'";
        }
    }
}

} // namespace

namespace {

// The quick paths of reading and printing give what the general ones give, bit for bit and
// character for character, on numbers of the shapes prices and percentages take, and on values
// placed right at a half cent.
TEST(NumbersTest, QuickPathsAgreeWithTheGeneralOnes)
{
    std::mt19937_64 random(20261216);
    std::uniform_int_distribution<int> intDigits(0, 12);
    std::uniform_int_distribution<int> fracDigits(0, 9);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 200000; ++i) {
        std::string text = (i % 7 == 0) ? "-" : "";
        const int whole = intDigits(random);
        for (int k = 0; k < whole; ++k)
            text += static_cast<char>('0' + digit(random));
        const int fraction = fracDigits(random);
        if (whole == 0 && fraction == 0)
            text += '0';
        if (fraction > 0 || i % 3 == 0)
            text += '.';
        for (int k = 0; k < fraction; ++k)
            text += static_cast<char>('0' + digit(random));
        if (text == "-." || text == ".")
            continue;

        long double general = 0;
        std::string canonical = text;
        if (canonical.back() == '.')
            canonical.pop_back();
        if (canonical == "-" )
            continue;
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), general);
        const auto read = ReadNumber(text, '.');
        ASSERT_TRUE(read) << text;
        ASSERT_EQ(std::memcmp(&*read, &general, 10), 0) << text;

        for (const long double value : {*read, *read / 3, (*read - 3.1L) / 3.3L * 100, *read + 0.005L, *read - 0.005L}) {
            ASSERT_EQ(FormatTwoDecimals(value, ','), detail::FormatTwoDecimalsExact(value, ','))
                << testing::PrintToString(static_cast<double>(value));
        }
    }
}

} // namespace
