#pragma once

#include "engine/QuoteRefresh.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnex::engine {

// One price alert: "CODE OP VALUE", OP ">=" or "<=", VALUE a price ("10.50") or a percent change
// against the previous close, signed ("+3%", "-2.5%").
struct AlertRule
{
    std::string code; // lower case
    bool atLeast = true;  // ">="; else "<="
    bool percent = false; // a percent change; else a price
    long double level = 0;
    std::string value; // the value as written

    // The rule as a person reads it: "sh600000 ≥ 10.50".
    std::string Summary() const;
    // The same rule: same code, operator and value.
    bool SameAs(const AlertRule& other) const
    {
        return code == other.code && atLeast == other.atLeast && percent == other.percent && level == other.level;
    }
};

// What is wrong with a line of "alert.txt" that does not read.
enum class AlertFault { None, Code, Operator, Value, Extra };

// One line of "alert.txt": a rule, or nothing (blank, a comment starting with '#', or a fault).
struct AlertLine
{
    int number = 0; // 1-based
    std::optional<AlertRule> rule;
    AlertFault fault = AlertFault::None;
    std::string token; // the token at fault, as written (empty when it is missing)
};

std::vector<AlertLine> ReadAlertLines(std::string_view text);

// What fired: the rule's place among the rules, its code, and the notification's texts.
struct AlertFiring
{
    size_t rule = 0;
    std::string code;
    std::string summary; // "sh600000 ≥ 10.50"
    std::string body;    // "10.52 (+2.13%) 10:31:05"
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

    // After a refresh that succeeded, with its line records. A line without a price, or whose
    // price or previous close is zero, changes nothing. Firings come in the rules' order.
    std::vector<AlertFiring> Check(const std::vector<QuoteLine>& lines, char decimalSeparator, const std::tm& localTime);

private:
    std::vector<AlertRule> m_rules;
    std::vector<bool> m_armed;
    // The rules of each code, the code's eight letters and digits (lower case) as one number.
    std::unordered_map<uint64_t, std::vector<size_t>> m_rulesByCode;
    std::vector<unsigned> m_checkedIn; // the check that last saw each rule
    unsigned m_check = 0;
};

} // namespace varnex::engine
