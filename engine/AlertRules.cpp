#include "engine/AlertRules.h"

#include "engine/Funds.h"

#include "engine/DataFiles.h"
#include "engine/Errors.h"
#include "engine/Markets.h"
#include "engine/Numbers.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdio>

namespace varnex::engine {

namespace {

constexpr auto IsBlank = IsRuleBlank;

// Digits, and a decimal part after a '.'; nothing else.
std::optional<Decimal> ReadPlainDecimal(std::string_view text)
{
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), IsAsciiDigit) || !std::all_of(fraction.begin(), fraction.end(), IsAsciiDigit))
        return std::nullopt;
    return Decimal::Read(text, '.');
}

// What makes a rule the same rule: code, operator, kind and level.
struct Identity
{
    explicit Identity(const AlertRule& rule)
        : rule(&rule)
    {
    }
    bool operator==(const Identity& other) const
    {
        return rule->code == other.rule->code && rule->atLeast == other.rule->atLeast
            && rule->kind == other.rule->kind && rule->level == other.rule->level;
    }
    const AlertRule* rule;
};

struct IdentityHash
{
    size_t operator()(const Identity& identity) const
    {
        const AlertRule& rule = *identity.rule;
        return std::hash<std::string>()(rule.code) ^ (rule.level.Hash() * 31) ^ (rule.atLeast ? 0x51 : 0)
            ^ (static_cast<size_t>(rule.kind) << 7);
    }
};

// A traded line as a rule sees it: its exact price above zero, and its percent change against a
// close that is not zero.
struct Observed
{
    const QuoteLine& line;
    Decimal price;
    Decimal change;
};

// A kind of rule: whether a value as written is of it, its level, the figure it compares and the
// margin that re-arms it.
struct KindRow
{
    AlertKind kind;
    bool (*writes)(std::string_view value);
    std::optional<Decimal> (*level)(std::string_view value);
    Decimal (*margin)(const Decimal& level);
    std::optional<Decimal> (*compared)(const Observed& seen);
};

// The kinds, the first whose form a value has taking it.
const KindRow Kinds[] = {
    {AlertKind::Percent,
     [](std::string_view value) { return !value.empty() && value.back() == '%'; },
     [](std::string_view value) -> std::optional<Decimal> {
         if (value.size() < 3 || (value.front() != '+' && value.front() != '-'))
             return std::nullopt;
         const auto level = ReadPlainDecimal(value.substr(1, value.size() - 2));
         return level && value.front() == '-' ? -*level : level;
     },
     [](const Decimal&) {
         static const Decimal points = *Decimal::Read("0.2");
         return points;
     },
     [](const Observed& seen) -> std::optional<Decimal> { return seen.change; }},
    {AlertKind::Price,
     [](std::string_view) { return true; },
     [](std::string_view value) -> std::optional<Decimal> {
         const auto level = ReadPlainDecimal(value);
         return level && level->Sign() > 0 ? level : std::nullopt; // no price reaches zero or below
     },
     [](const Decimal& level) {
         static const Decimal share = *Decimal::Read("0.002");
         return level.Abs() * share;
     },
     [](const Observed& seen) -> std::optional<Decimal> { return seen.price; }},
};

const KindRow& RowOf(AlertKind kind)
{
    for (const KindRow& row : Kinds)
        if (row.kind == kind)
            return row;
    throw EngineError("No row for an alert kind");
}

AlertLine ReadRule(int number, std::string_view line)
{
    AlertLine read{number, std::nullopt, AlertFault::None, {}};
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
    };
    const auto fault = [&](AlertFault kind, std::string_view token) {
        read.fault = kind;
        read.token = std::string(token);
        return read;
    };
    // "≥" and "≤", as the notification writes them (UTF-8), stand for ">=" and "<=".
    constexpr std::string_view AtLeastSign = "\xE2\x89\xA5";
    constexpr std::string_view AtMostSign = "\xE2\x89\xA4";
    const auto signAt = [&](size_t at) {
        const std::string_view three = line.substr(at, 3);
        return three == AtLeastSign || three == AtMostSign;
    };
    // The code: up to the operator or a blank.
    const size_t codeStart = i;
    while (i < line.size() && !IsBlank(line[i]) && line[i] != '>' && line[i] != '<' && !signAt(i))
        ++i;
    const std::string_view code = line.substr(codeStart, i - codeStart);
    if (!IsMarketCode(code))
        return fault(AlertFault::Code, code);
    skipBlanks();
    std::string_view op = line.substr(i, 2);
    size_t opLength = 2;
    if (signAt(i)) {
        op = line.substr(i, 3) == AtLeastSign ? ">=" : "<=";
        opLength = 3;
    }
    if (op != ">=" && op != "<=") {
        size_t end = i;
        while (end < line.size() && !IsBlank(line[end]) && !IsAsciiDigit(line[end]) && line[end] != '+' && line[end] != '-')
            ++end;
        return fault(AlertFault::Operator, line.substr(i, end - i));
    }
    i += opLength;
    skipBlanks();
    const size_t valueStart = i;
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    const std::string_view value = line.substr(valueStart, i - valueStart);
    skipBlanks();
    if (i < line.size())
        return fault(AlertFault::Extra, line.substr(i));

    AlertRule rule;
    rule.code = WrittenCode(code);
    rule.atLeast = op == ">=";
    rule.value = std::string(value);
    const KindRow& row = *std::find_if(std::begin(Kinds), std::end(Kinds), [&](const KindRow& each) {
        return each.writes(value);
    });
    rule.kind = row.kind;
    const std::optional<Decimal> level = row.level(value);
    if (!level)
        return fault(AlertFault::Value, value);
    rule.level = *level;
    read.item = std::move(rule);
    return read;
}

} // namespace

std::string AlertRule::Summary() const
{
    return code + (atLeast ? " \xE2\x89\xA5 " : " \xE2\x89\xA4 ") + value; // ≥ ≤ in UTF-8
}

std::string AlertRule::Written() const
{
    return code + (atLeast ? " >= " : " <= ") + value;
}

std::vector<AlertLine> ReadAlertLines(std::string_view text)
{
    std::vector<AlertLine> lines;
    ForEachRuleLine(text, [&](int number, std::string_view line) {
        lines.push_back(line.empty() ? AlertLine{number, std::nullopt, AlertFault::None, {}} : ReadRule(number, line));
    });
    return lines;
}

void AlertWatch::SetRules(std::vector<AlertRule> rules)
{
    // The old rules by what they are, so that matching costs the same for any number of them.
    std::unordered_map<Identity, std::vector<size_t>, IdentityHash> old;
    old.reserve(m_rules.size());
    for (size_t j = m_rules.size(); j-- > 0;)
        old[Identity(m_rules[j])].push_back(j);
    std::vector<bool> armed(rules.size(), true);
    for (size_t i = 0; i < rules.size(); ++i) {
        const auto same = old.find(Identity(rules[i]));
        if (same == old.end() || same->second.empty())
            continue;
        armed[i] = m_armed[same->second.back()]; // the first unmatched of the same rule
        same->second.pop_back();
    }
    m_rules = std::move(rules);
    m_armed = std::move(armed);
    // How far back past its level a rule's value must come to re-arm it.
    m_margins.clear();
    m_margins.reserve(m_rules.size());
    for (const AlertRule& rule : m_rules)
        m_margins.push_back(RowOf(rule.kind).margin(rule.level));
    m_checkedIn.assign(m_rules.size(), 0);
    m_rulesByCode.clear();
    for (size_t i = 0; i < m_rules.size(); ++i)
        m_rulesByCode[CodeNumber(m_rules[i].code)].push_back(i);
}

std::vector<AlertFiring> AlertWatch::Check(const std::vector<QuoteLine>& lines, const std::vector<std::string>& listedCodes,
                                           char decimalSeparator, const std::tm& localTime,
                                           std::optional<market::Instant> now)
{
    std::vector<AlertFiring> fired;
    if (m_rules.empty())
        return fired;
    m_listed.clear();
    for (const auto& code : listedCodes)
        m_listed.push_back(CodeNumber(code));
    std::sort(m_listed.begin(), m_listed.end());
    ++m_check; // a code listed twice is checked once
    for (const QuoteLine& line : lines) {
        const uint64_t code = CodeNumber(line.code);
        const auto found = m_rulesByCode.find(code);
        if (found == m_rulesByCode.end() || !std::binary_search(m_listed.begin(), m_listed.end(), code))
            continue;
        // Zero quotes before the opening, or a line without a price: never a reason.
        // As the refresh read them; a record made elsewhere is read here.
        const auto exactOr = [&](Figure figure) {
            const FigureValue& value = line[figure];
            return value.exact ? value.exact : Decimal::Read(value.text, decimalSeparator);
        };
        auto price = exactOr(Figure::Price);
        auto close = exactOr(Figure::PreviousClose);
        auto figure = AlertFiring::Compared::Price;
        std::string shownPrice = line.Text(Figure::Price);
        // A fund's NAV without the NAV before it: the percent the service gives, as shown.
        std::optional<Decimal> givenChange;
        if (line.fund) {
            if (line.fund->moneyMarket)
                continue;
            figure = AlertFiring::Compared::Nav;
            if (const auto estimate = now ? FundEstimateOf(line, *now) : std::nullopt) {
                figure = AlertFiring::Compared::Estimate;
                close = price;
                price = Decimal::Read(estimate->price);
                shownPrice = estimate->price;
            } else if (!close || close->IsZero()) {
                givenChange = Decimal::Read(line.percent, decimalSeparator);
                close = givenChange ? price : std::nullopt;
            }
        }
        if (line.state != QuoteLine::State::Traded || !price || !close || price->Sign() <= 0 || close->IsZero())
            continue;
        Decimal change;
        try {
            change = givenChange ? *givenChange : Decimal::PercentChange(*price, *close);
        } catch (const EngineError&) {
            continue; // beyond any price
        }
        for (const size_t index : found->second) {
            if (m_checkedIn[index] == m_check)
                continue;
            m_checkedIn[index] = m_check;
            const AlertRule& rule = m_rules[index];
            const std::optional<Decimal> compared = RowOf(rule.kind).compared(Observed{line, *price, change});
            if (!compared)
                continue;
            const Decimal value = *compared;
            const Decimal margin = m_margins[index];
            const bool holds = rule.atLeast ? value >= rule.level : value <= rule.level;
            const bool back = rule.atLeast ? value < rule.level - margin : value > rule.level + margin;
            if (m_armed[index] && holds) {
                m_armed[index] = false;
                std::string percent = change.Format(2, decimalSeparator);
                if (change.Sign() > 0)
                    percent = "+" + percent;
                char clock[16];
                std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
                fired.push_back({index, rule.code, rule.Summary(), shownPrice + " (" + percent + "%) " + clock,
                                 std::string(Trim(GbkToUtf8(line.name))), std::string(Trim(GbkToUtf8(line.englishName))),
                                 figure});
            } else if (!m_armed[index] && back) {
                m_armed[index] = true;
            }
        }
    }
    std::sort(fired.begin(), fired.end(), [](const AlertFiring& a, const AlertFiring& b) { return a.rule < b.rule; });
    return fired;
}

std::string AlertWatch::FiredText() const
{
    std::string text;
    for (size_t i = 0; i < m_rules.size(); ++i)
        if (!m_armed[i])
            text += m_rules[i].Written() + "\r\n";
    return text;
}

void AlertWatch::KeepFired(std::string_view text)
{
    // The armed rules by their written form, the first place last.
    std::unordered_map<std::string, std::vector<size_t>> armed;
    for (size_t i = m_rules.size(); i-- > 0;)
        if (m_armed[i])
            armed[m_rules[i].Written()].push_back(i);
    for (const AlertLine& line : ReadAlertLines(text)) {
        if (!line.item)
            continue;
        const auto found = armed.find(line.item->Written());
        if (found == armed.end() || found->second.empty())
            continue;
        m_armed[found->second.back()] = false;
        found->second.pop_back();
    }
}

} // namespace varnex::engine
