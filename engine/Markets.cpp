#include "engine/Markets.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstring>

namespace varnex::engine {

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr minutes At(int hour, int minute)
{
    return hours(hour) + std::chrono::minutes(minute);
}

constexpr SessionHours NoSession{0min, 0min};

// Positions are counted from 0: in tokens for the first row, inside the quotes for the others.
// The figures in the order of Figure: price, close, open, high, low, volume, extended price, its time.
constexpr std::array<Market, 4> MarketTable = {{
    {.id = "cn",
     .codePattern = "sh######|sz######|bj######",
     .layout = ReplyLayout::Tokens,
     .nameField = -1,
     // open, close, price, high, low, then bid, ask, and the volume in shares
     .figures = {4, 3, 2, 5, 6, 9, -1, -1},
     .dateField = -1,
     .timeField = -1,
     .dateForm = DateForm::Dashed,
     .zone = {8h},
     .sessions = {{{At(9, 15), At(11, 30)}, {At(13, 0), At(15, 0)}}},
     .pricedBy = At(9, 30),
     .currency = "CNY"},
    {.id = "hk",
     .codePattern = "hk#####|rt_hk#####|hk+|rt_hk+",
     .layout = ReplyLayout::Quoted,
     .nameField = 1,
     .englishNameField = 0,
     // the English name, the name, open, close, high, low, price, ..., the volume in shares at 12
     .figures = {6, 3, 2, 4, 5, 12, -1, -1},
     .dateField = 17,
     .timeField = 18,
     .dateForm = DateForm::Slashed,
     .zone = {8h},
     .sessions = {{{At(9, 30), At(12, 0)}, {At(13, 0), At(16, 0)}}},
     .pricedBy = At(9, 30),
     .currency = "HKD"},
    {.id = "us",
     .codePattern = "gb_*",
     .layout = ReplyLayout::Quoted,
     .nameField = 0,
     // the name, price, ..., open, high, low at 5-7, the volume at 10, the latest trade outside the
     // regular session at 21 and its time at 24, the close at 26
     .figures = {1, 26, 5, 6, 7, 10, 21, 24},
     .dateField = 3,
     .timeField = -1,
     .dateForm = DateForm::ChinaDateTime,
     .zone = {-5h, DaylightRule::UnitedStates},
     .sessions = {{{At(9, 30), At(16, 0)}, NoSession}},
     .pricedBy = At(9, 30),
     .currency = "USD",
     .lowerCaseCodes = true,
     .unknownByZeroClose = true,
     .extendedHours = true},
    // Open-end funds: the readers place the figures by each service's fund forms; a line's NAV date
    // says nothing of the exchange's calendar, so no date field.
    {.id = "fund",
     .codePattern = "of######",
     .layout = ReplyLayout::Quoted,
     .nameField = 0,
     .figures = {1, 3, -1, -1, -1, -1, -1, -1},
     .dateField = -1,
     .timeField = -1,
     .dateForm = DateForm::Dashed,
     .zone = {8h},
     .sessions = {{{At(9, 30), At(11, 30)}, {At(13, 0), At(15, 0)}}},
     // The estimates' first of the day come some minutes after the opening.
     .pricedBy = At(10, 0),
     .currency = "CNY",
     .funds = true},
}};

bool IsSymbolChar(char c)
{
    return IsAsciiLetterOrDigit(c) || c == '.' || c == '-' || c == '$';
}

// One alternative of a pattern against the whole code.
bool MatchesAlternative(std::string_view pattern, std::string_view code)
{
    size_t at = 0;
    for (const char p : pattern) {
        if (p == '+' || p == '*') {
            const auto fits = p == '+' ? IsAsciiUpper : IsSymbolChar;
            const size_t most = p == '+' ? 8 : 7;
            size_t run = 0;
            while (at + run < code.size() && fits(code[at + run]))
                ++run;
            if (run == 0 || run > most)
                return false;
            at += run;
            continue;
        }
        if (at >= code.size())
            return false;
        const char c = code[at++];
        if (p == '#' ? !IsAsciiDigit(c) : ToAsciiLower(c) != p)
            return false;
    }
    return at == code.size();
}

} // namespace

std::span<const Market> Markets()
{
    return MarketTable;
}

std::string ServiceCode(std::string_view code)
{
    std::string form(code);
    if (const Market* market = MarketOfCode(code); market && market->lowerCaseCodes)
        for (char& c : form)
            c = ToAsciiLower(c);
    return form;
}

std::string WrittenCode(std::string_view code)
{
    std::string written = LowerAscii(code);
    const Market* market = MarketOfCode(code);
    if (!market)
        return written;
    // The letters of an index name ('+') are the name: "hkHSI" is not "hkhsi" to the services.
    for (size_t start = 0;;) {
        const size_t bar = market->codePattern.find('|', start);
        const std::string_view alternative = market->codePattern.substr(start, bar - start);
        const size_t name = alternative.find('+');
        if (name != std::string_view::npos && MatchesAlternative(alternative, code)) {
            written.replace(name, std::string_view::npos, code.substr(name));
            return written;
        }
        if (bar == std::string_view::npos)
            return written;
        start = bar + 1;
    }
}

std::string KeyCode(std::string_view code)
{
    std::string form = ServiceCode(code);
    if (const Market* market = MarketOfCode(code); market && market->lowerCaseCodes)
        std::replace(form.begin(), form.end(), '$', '.');
    return form;
}

const Market& ChinaMarket()
{
    return MarketTable.front();
}

const Market& FundMarket()
{
    return MarketTable[3];
}

bool MatchesCodePattern(std::string_view pattern, std::string_view code)
{
    for (size_t start = 0;;) {
        const size_t bar = pattern.find('|', start);
        if (MatchesAlternative(pattern.substr(start, bar - start), code))
            return true;
        if (bar == std::string_view::npos)
            return false;
        start = bar + 1;
    }
}

uint64_t CodeNumber(std::string_view code)
{
    if (code.empty() || code.size() > 10)
        return 0;
    uint64_t number = 0;
    for (const char c : code) {
        int digit = 0;
        if (IsAsciiLower(c))
            digit = c - 'a' + 1;
        else if (IsAsciiUpper(c))
            digit = c - 'A' + 1;
        else if (IsAsciiDigit(c))
            digit = c - '0' + 27;
        else if (const char* mark = std::strchr("_.-$", c); mark && c != '\0')
            digit = static_cast<int>(mark - "_.-$") + 37;
        else
            return 0;
        number = number << 6 | static_cast<uint64_t>(digit);
    }
    return number;
}

const Market* MarketOfCode(std::string_view code)
{
    // Every reply line asks: the alternatives are cut once, and most are passed over on their
    // first letter.
    struct Alternative
    {
        std::string_view pattern;
        const Market* market;
    };
    static const std::vector<Alternative> alternatives = [] {
        std::vector<Alternative> cut;
        for (const Market& market : MarketTable)
            for (size_t start = 0;;) {
                const size_t bar = market.codePattern.find('|', start);
                cut.push_back({market.codePattern.substr(start, bar - start), &market});
                if (bar == std::string_view::npos)
                    break;
                start = bar + 1;
            }
        return cut;
    }();
    if (code.empty())
        return nullptr;
    const char first = ToAsciiLower(code.front());
    for (const Alternative& alternative : alternatives)
        if (alternative.pattern.front() == first && MatchesAlternative(alternative.pattern, code))
            return alternative.market;
    return nullptr;
}

std::vector<const Market*> MarketsOfCodes(const std::vector<std::string>& codes)
{
    std::array<bool, MarketTable.size()> listed{};
    listed[0] = codes.empty();
    for (const std::string& code : codes) {
        const Market* market = MarketOfCode(code);
        listed[market ? static_cast<size_t>(market - MarketTable.data()) : 0] = true;
    }
    std::vector<const Market*> markets;
    for (size_t i = 0; i < MarketTable.size(); ++i)
        if (listed[i])
            markets.push_back(&MarketTable[i]);
    return markets;
}

} // namespace varnex::engine
