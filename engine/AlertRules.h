#pragma once

#include "engine/Decimal.h"
#include "engine/MarketClock.h"
#include "engine/QuoteRecord.h"
#include "engine/Text.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnex::engine {

// What a rule compares: each kind is a row of the kinds' table in AlertRules.cpp, which says how
// its value is written, which figure of a line it is compared with and how far back re-arms it.
enum class AlertKind {
    Price,   // the price: "10.50"
    Percent, // the percent change against the previous close, signed: "+3%", "-2.5%"
};

// One price alert: "CODE OP VALUE", OP ">=" or "<=", VALUE as its kind writes it.
struct AlertRule
{
    std::string code; // lower case
    bool atLeast = true; // ">="; else "<="
    AlertKind kind = AlertKind::Price;
    Decimal level;     // exact, as written: a price, or percentage points
    std::string value; // the value as written

    // The rule as a person reads it: "sh600000 ≥ 10.50".
    std::string Summary() const;
    // The rule as the file writes it: "sh600000 >= 10.50".
    std::string Written() const;
};

// What is wrong with a line of "alert.txt" that does not read.
enum class AlertFault { None, Code, Operator, Value, Extra };

// One line of "alert.txt": a rule, or nothing (blank, a comment starting with '#', or a fault).
using AlertLine = ItemLine<AlertRule, AlertFault>;

std::vector<AlertLine> ReadAlertLines(std::string_view text);

// What fired: the rule's place among the rules, its code, and the notification's texts.
struct AlertFiring
{
    size_t rule = 0;
    std::string code;
    std::string summary; // "sh600000 ≥ 10.50"
    std::string body;    // "10.52 (+2.13%) 10:31:05"
    std::string name = {}; // the stock's name, UTF-8; empty when the line has none
    std::string englishName = {}; // its name in English, where the line has one
    // What the body's figure is: a stock's price, a fund's NAV, or a fund's estimate of the day's
    // NAV (which its line shows until the NAV is out).
    enum class Compared { Price, Nav, Estimate };
    Compared compared = Compared::Price;
};

// Which rules are armed. A rule fires when its condition holds while it is armed, and firing
// disarms it; it is armed again once a later refresh shows the value back across the level by a
// margin (0.2 % of the level for a price, 0.2 percentage points for a percent change). Every rule
// is armed at first.
class AlertWatch
{
public:
    // Rules the same as before keep their state; new and changed ones are armed.
    void SetRules(std::vector<AlertRule> rules);
    const std::vector<AlertRule>& Rules() const { return m_rules; }
    bool Armed(size_t rule) const { return m_armed[rule]; }
    // The rules that fired and are not armed again, a line each in the file's own form
    // ("sz399001 >= 10000"), CR LF after each: what keeps them fired across a restart.
    std::string FiredText() const;
    // For each line of such a text, the first armed rule of that form is disarmed.
    void KeepFired(std::string_view text);

    // After a refresh that succeeded, with its line records and the codes that were asked for:
    // a line of any other code is not the user's and is never checked. A line without a price, or
    // whose price or previous close is zero, changes nothing. Prices and percents are compared as
    // exact decimals, the percent rounded to two places as the ticker shows it. Firings come in
    // the rules' order.
    // A fund's line is compared by the figure it shows at now: its estimate while that stands in
    // for the NAV, else its NAV; a money-market fund's never (without now: its NAV).
    std::vector<AlertFiring> Check(const std::vector<QuoteLine>& lines, const std::vector<std::string>& listedCodes,
                                   char decimalSeparator, const std::tm& localTime,
                                   std::optional<market::Instant> now = std::nullopt);

private:
    std::vector<AlertRule> m_rules;
    std::vector<bool> m_armed;
    std::vector<Decimal> m_margins; // of each rule
    // The rules of each code, the code as one number (CodeNumber).
    std::unordered_map<uint64_t, std::vector<size_t>> m_rulesByCode;
    std::vector<unsigned> m_checkedIn; // the check that last saw each rule
    unsigned m_check = 0;
    std::vector<uint64_t> m_listed; // the codes asked for in the last check, sorted
};

} // namespace varnex::engine
