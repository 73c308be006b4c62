#include "engine/AlertRules.h"
#include "engine/Decimal.h"
#include "engine/Numbers.h"

#include <gtest/gtest.h>

using namespace varnex::engine;

namespace {

// ---- The file ----

struct LineCase
{
    const char* name;
    const char* line;
    AlertFault fault;
    const char* token;  // the faulty token, or the summary of a good rule
    const char* level = "0";
    bool percent = false;
};

class AlertLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(AlertLineTest, ReadsOrSaysWhichTokenIsWrong)
{
    const LineCase& c = GetParam();
    const auto lines = ReadAlertLines(c.line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fault, c.fault);
    if (c.fault == AlertFault::None) {
        ASSERT_TRUE(lines[0].item);
        EXPECT_EQ(lines[0].item->Summary(), c.token);
        EXPECT_EQ(lines[0].item->level, *Decimal::Read(c.level));
        EXPECT_EQ(lines[0].item->kind == AlertKind::Percent, c.percent);
    } else {
        EXPECT_FALSE(lines[0].item);
        EXPECT_EQ(lines[0].token, c.token);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AlertLineTest,
    testing::Values(
        LineCase{"Price", "sh600000 >= 10.50", AlertFault::None, "sh600000 \xE2\x89\xA5 10.50", "10.5"},
        LineCase{"PercentDown", "sz000001 <= -3%", AlertFault::None, "sz000001 \xE2\x89\xA4 -3%", "-3", true},
        LineCase{"PercentZero", "sz000001 >= +0%", AlertFault::None, "sz000001 \xE2\x89\xA5 +0%", "0", true},
        LineCase{"PercentFraction", "sh600000<=+2.5%", AlertFault::None, "sh600000 \xE2\x89\xA4 +2.5%", "2.5", true},
        LineCase{"BlanksAndCase", " \tSH600000\t>=  7 \t", AlertFault::None, "sh600000 \xE2\x89\xA5 7", "7"},
        // The signs the notification shows, copied back into the editor.
        LineCase{"AtLeastSign", "sz399001 \xE2\x89\xA5 10000", AlertFault::None, "sz399001 \xE2\x89\xA5 10000", "10000"},
        LineCase{"AtMostSignNoBlanks", "sh600000\xE2\x89\xA4-3%", AlertFault::None, "sh600000 \xE2\x89\xA4 -3%", "-3", true},
        LineCase{"ShortCode", "sh60000 >= 10", AlertFault::Code, "sh60000"},
        LineCase{"HongKong", "hk00700 >= 400", AlertFault::None, "hk00700 \xE2\x89\xA5 400", "400"},
        LineCase{"UnitedStates", "gb_brk.b <= 400.5", AlertFault::None, "gb_brk.b \xE2\x89\xA4 400.5", "400.5"},
        LineCase{"ShortHongKongCode", "hk0070 >= 10", AlertFault::Code, "hk0070"},
        // As a Chinese input method types it: full-width letters, digits and signs.
        LineCase{"FullWidth", "\xEF\xBD\x93\xEF\xBD\x9A\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x91 \xEF\xBC\x9C\xEF\xBC\x9D \xEF\xBC\x8D\xEF\xBC\x92\xEF\xBC\x85", AlertFault::None, "sz000001 \xE2\x89\xA4 -2%", "-2", true},
        // An index name keeps its case: the services know "hkHSI", not "hkhsi".
        LineCase{"HongKongIndex", "HKHSI <= 19900", AlertFault::None, "hkHSI \xE2\x89\xA4 19900", "19900"},
        LineCase{"RealTimeIndex", "rt_hkHSI >= 20000", AlertFault::None, "rt_hkHSI \xE2\x89\xA5 20000", "20000"},
        LineCase{"NoOperator", "sh600000 10", AlertFault::Operator, ""},
        LineCase{"WrongOperator", "sh600000 => 10", AlertFault::Operator, "=>"},
        LineCase{"Greater", "sh600000 > 10", AlertFault::Operator, ">"},
        LineCase{"NoValue", "sh600000 >=", AlertFault::Value, ""},
        LineCase{"NotANumber", "sh600000 >= 10.5x", AlertFault::Value, "10.5x"},
        LineCase{"PercentWithoutSign", "sh600000 >= 3%", AlertFault::Value, "3%"},
        LineCase{"SignedPrice", "sh600000 >= +3", AlertFault::Value, "+3"},
        LineCase{"ZeroPrice", "sh600000 <= 0", AlertFault::Value, "0"},
        LineCase{"Comma", "sh600000 >= 10,5", AlertFault::Value, "10,5"},
        LineCase{"Extra", "sh600000 >= 10 sell", AlertFault::Extra, "sell"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(AlertFile, CommentsAndBlankLinesAreKeptAndIgnored)
{
    const auto lines = ReadAlertLines("# sell half\r\n\r\nsh600000 >= 10.50\r\n  # later\r\nnonsense\r\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_FALSE(lines[0].item);
    EXPECT_EQ(lines[0].fault, AlertFault::None);
    EXPECT_FALSE(lines[1].item);
    EXPECT_TRUE(lines[2].item);
    EXPECT_EQ(lines[2].number, 3);
    EXPECT_EQ(lines[3].fault, AlertFault::None);
    EXPECT_EQ(lines[4].fault, AlertFault::Code);
    EXPECT_TRUE(ReadAlertLines("").empty());
}

// ---- Firing over price paths ----

std::vector<AlertRule> Rules(const char* text)
{
    std::vector<AlertRule> rules;
    for (auto& line : ReadAlertLines(text))
        if (line.item)
            rules.push_back(*line.item);
    return rules;
}

// A line record as the refresh makes it: the numbers read, none for a price that does not read.
QuoteLine Line(const std::string& code, const std::string& close, const std::string& price)
{
    QuoteLine line;
    line.key = "quote_" + code + "=\"N";
    line.code = code;
    line[Figure::PreviousClose].text = close;
    line[Figure::Price].text = price;
    return line;
}

std::tm At(int h, int m, int s)
{
    std::tm t{};
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

// One step of a path: a price (an empty one: a failed refresh, checked against nothing).
struct PathCase
{
    const char* name;
    const char* rules;
    const char* close;
    std::vector<const char*> prices;
    std::vector<int> firesAt; // indexes into prices
};

class AlertPathTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(AlertPathTest, FiresOncePerCrossing)
{
    const PathCase& c = GetParam();
    AlertWatch watch;
    watch.SetRules(Rules(c.rules));
    std::vector<int> fired;
    for (size_t i = 0; i < c.prices.size(); ++i) {
        if (std::string(c.prices[i]).empty())
            continue; // a failed refresh is never checked
        for (const auto& firing : watch.Check({Line("sh600000", c.close, c.prices[i])}, {"sh600000"}, '.', At(10, 0, 0))) {
            EXPECT_EQ(firing.code, "sh600000");
            fired.push_back(static_cast<int>(i));
        }
    }
    EXPECT_EQ(fired, c.firesAt);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AlertPathTest,
    testing::Values(
        PathCase{"Crossing", "sh600000 >= 10.50", "10.00", {"10.40", "10.49", "10.50", "10.60", "10.55"}, {2}},
        // 0.2 % of 10.50 is 0.021: back at 10.48 is inside the margin, 10.47 outside.
        PathCase{"WobbleInsideTheMargin", "sh600000 >= 10.50", "10.00", {"10.51", "10.48", "10.52", "10.49", "10.50"}, {0}},
        PathCase{"BackPastTheMarginThenAgain", "sh600000 >= 10.50", "10.00", {"10.51", "10.47", "10.49", "10.50"}, {0, 3}},
        PathCase{"FailedRefreshBetweenCrossings", "sh600000 >= 10.50", "10.00", {"10.51", "", "10.40", "", "10.55"}, {0, 4}},
        PathCase{"ZeroPriceIsNoReason", "sh600000 <= 9.00", "10.00", {"0", "0.000", "9.50", "8.90"}, {3}},
        PathCase{"ZeroCloseIsNoReason", "sh600000 >= +1%", "0", {"10.50"}, {}},
        PathCase{"NotANumberIsNoReason", "sh600000 <= 9.00", "10.00", {"-", "8.00"}, {1}},
        PathCase{"PercentUp", "sh600000 >= +3%", "10.00", {"10.29", "10.30", "10.29", "10.27", "10.31"}, {1, 4}},
        PathCase{"PercentDown", "sh600000 <= -2.5%", "10.00", {"9.80", "9.75", "9.76", "9.78", "9.70"}, {1, 4}},
        PathCase{"TrueAtTheFirstRefresh", "sh600000 <= 12", "10.00", {"10.00", "10.10", "9.00"}, {0}},
        // The daily limit: 1.54 over 1.40 is +10.00 % exactly, as the ticker shows it.
        PathCase{"PercentAtTheLimitExactly", "sh600000 >= +10%", "1.40", {"1.53", "1.54"}, {1}},
        PathCase{"PercentDownExactly", "sh600000 <= -3%", "1.00", {"0.98", "0.97"}, {1}},
        // At the percent the ticker shows: 2.00 over 20.01 is 9.995 %, shown 10.00; 0.01 over 8.00
        // is 0.125 %, shown 0.13 (half away from zero).
        PathCase{"PercentAsShownAtTheLimit", "sh600000 >= +10%", "20.01", {"22.00", "22.01"}, {1}},
        PathCase{"PercentAsShownHalfUp", "sh600000 >= +0.13%", "8.00", {"8.01"}, {0}},
        PathCase{"PercentAsShownHalfDown", "sh600000 <= -0.13%", "8.00", {"7.99"}, {0}},
        // The margin of a percent rule is 0.2 points, and only past it is the value back: 2.80 %
        // under +3 % is not back, 2.70 % is; the same below -3 %.
        PathCase{"PercentMarginAbove", "sh600000 >= +3%", "10.00", {"10.30", "10.28", "10.30", "10.27", "10.30"}, {0, 4}},
        PathCase{"PercentMarginBelow", "sh600000 <= -3%", "10.00", {"9.70", "9.72", "9.70", "9.73", "9.70"}, {0, 4}},
        // A price exactly at the margin (10.50 - 0.021 = 10.479) is not back yet; below it is.
        PathCase{"BackExactlyAtTheMarginIsNotBack", "sh600000 >= 10.50", "10.00", {"10.50", "10.479", "10.50", "10.478", "10.50"}, {0, 4}},
        PathCase{"BackExactlyAtTheMarginBelow", "sh600000 <= 9.00", "10.00", {"9.00", "9.018", "9.00", "9.019", "9.00"}, {0, 4}},
        PathCase{"TwoRulesOneLine", "sh600000 >= 10.50\nsh600000 >= 10.60", "10.00", {"10.70"}, {0, 0}}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(AlertWatch, NotificationTextsAndOrder)
{
    AlertWatch watch;
    watch.SetRules(Rules("sz000001 <= -3%\nsh600000 >= 10.50\nsh600001 >= 1"));
    const std::vector<std::string> listed{"sh600000", "SZ000001"};
    const auto fired = watch.Check({Line("sh600000", "10.30", "10.52"), Line("SZ000001", "10.00", "9.60"),
                                    Line("sh600001", "1.00", "1.50")},
                                   listed, '.', At(10, 31, 5));
    ASSERT_EQ(fired.size(), 2u); // sh600001 is in the reply but not in the code list: never
    EXPECT_EQ(fired[0].summary, "sz000001 \xE2\x89\xA4 -3%");
    EXPECT_EQ(fired[0].body, "9.60 (-4.00%) 10:31:05");
    EXPECT_EQ(fired[0].rule, 0u);
    EXPECT_EQ(fired[1].summary, "sh600000 \xE2\x89\xA5 10.50");
    EXPECT_EQ(fired[1].body, "10.52 (+2.14%) 10:31:05");
    AlertWatch zero;
    zero.SetRules(Rules("sh600000 >= +0%"));
    EXPECT_EQ(zero.Check({Line("sh600000", "10.00", "10.00")}, {"sh600000"}, '.', At(9, 5, 0)).front().body, "10.00 (0.00%) 09:05:00");
    // The notice shows the percent the ticker shows: 0.125 % as +0.13.
    AlertWatch half;
    half.SetRules(Rules("sh600000 >= +0.13%"));
    EXPECT_EQ(half.Check({Line("sh600000", "8.00", "8.01")}, {"sh600000"}, '.', At(9, 35, 0)).front().body, "8.01 (+0.13%) 09:35:00");
}

// The fired state is written in the file's own form and reads back: a rule on an index stays
// fired across a restart.
TEST(AlertWatch, FiredStateOfAnIndexReadsBack)
{
    AlertWatch watch;
    watch.SetRules(Rules("hkHSI <= 19900"));
    ASSERT_EQ(watch.Check({Line("hkHSI", "20000", "19800")}, {"hkHSI"}, '.', At(10, 0, 0)).size(), 1u);
    EXPECT_EQ(watch.FiredText(), "hkHSI <= 19900\r\n");
    AlertWatch restarted;
    restarted.SetRules(Rules("hkHSI <= 19900"));
    restarted.KeepFired(watch.FiredText());
    EXPECT_FALSE(restarted.Armed(0));
    EXPECT_TRUE(restarted.Check({Line("hkHSI", "20000", "19800")}, {"hkHSI"}, '.', At(10, 0, 0)).empty());
}

TEST(AlertWatch, SavingRearmsOnlyTheRulesThatChanged)
{
    AlertWatch watch;
    watch.SetRules(Rules("sh600000 >= 10.50\nsh600000 <= 9"));
    EXPECT_EQ(watch.Check({Line("sh600000", "10.00", "10.60")}, {"sh600000"}, '.', At(10, 0, 0)).size(), 1u);
    EXPECT_FALSE(watch.Armed(0));
    // The same rule, written in another case and place, keeps its state; a changed one is armed.
    watch.SetRules(Rules("sh600000 <= 9.5\nSH600000   >=   10.50"));
    EXPECT_TRUE(watch.Armed(0));
    EXPECT_FALSE(watch.Armed(1));
    EXPECT_TRUE(watch.Check({Line("sh600000", "10.00", "10.60")}, {"sh600000"}, '.', At(10, 0, 0)).empty());
}

} // namespace

// A rule on a fund compares the figure its line shows: the day's estimate while it stands in for
// the NAV, else the NAV (with the service's own percent where no previous NAV is given); a
// money-market fund never fires.
struct FundAlertCase
{
    const char* name;
    const char* rule;
    const char* previousNav; // empty: the service gave its percent, "percent"
    const char* percent;
    const char* estimateDate;
    bool moneyMarket;
    const char* body;        // empty: nothing fires
    AlertFiring::Compared compared;
};

class FundAlertTest : public testing::TestWithParam<FundAlertCase>
{
};

TEST_P(FundAlertTest, ComparesTheFigureTheLineShows)
{
    const FundAlertCase& c = GetParam();
    QuoteLine line = Line("of161725", c.previousNav, "0.5582");
    line.market = &FundMarket();
    line.percent = c.percent;
    FundQuote& fund = line.fund.emplace();
    fund.moneyMarket = c.moneyMarket;
    fund.navDate = "2026-07-20";
    fund.estimate = {"0.5486", Decimal::Read("0.5486")};
    fund.estimatePercent = "-1.7198";
    fund.estimateDate = c.estimateDate;
    AlertWatch watch;
    watch.SetRules(Rules(c.rule));
    // 14:50 on 2026-07-21 in China.
    const auto now = market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 7 / 21)) + std::chrono::hours(6)
        + std::chrono::minutes(50);
    const auto fired = watch.Check({line}, {"of161725"}, '.', At(14, 50, 0), now);
    if (std::string(c.body).empty()) {
        EXPECT_TRUE(fired.empty());
        return;
    }
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].body, c.body);
    EXPECT_EQ(fired[0].compared, c.compared);
}

INSTANTIATE_TEST_SUITE_P(
    Funds, FundAlertTest,
    testing::Values(
        FundAlertCase{"EstimateToday", "of161725 <= 0.55", "0.532", "4.92", "2026-07-21", false, "0.5486 (-1.72%) 14:50:00",
                      AlertFiring::Compared::Estimate},
        // The estimate is below the level, the NAV above it: the NAV does not fire.
        FundAlertCase{"NavWhenTheEstimateIsOld", "of161725 <= 0.55", "0.532", "4.92", "2026-07-20", false, "",
                      AlertFiring::Compared::Nav},
        FundAlertCase{"NavPercent", "of161725 >= +4%", "0.532", "4.92", "2026-07-20", false, "0.5582 (+4.92%) 14:50:00",
                      AlertFiring::Compared::Nav},
        FundAlertCase{"ServicesOwnPercent", "of161725 <= -0.05%", "", "-0.07", "", false, "0.5582 (-0.07%) 14:50:00",
                      AlertFiring::Compared::Nav},
        FundAlertCase{"MoneyMarketNever", "of161725 >= 0.1", "0.532", "4.92", "", true, "", AlertFiring::Compared::Nav}),
    [](const testing::TestParamInfo<FundAlertCase>& info) { return std::string(info.param.name); });
