#pragma once

#include "engine/Figures.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

// How a market's clock differs from UTC: a standard offset, and the daylight-saving rule, if any.
enum class DaylightRule {
    None,
    // An hour ahead from the second Sunday of March, 02:00, to the first Sunday of November, 02:00.
    UnitedStates,
};

struct ZoneRule
{
    std::chrono::minutes standardOffset;
    DaylightRule daylight = DaylightRule::None;
};

// A trading session, in the market's own time of day.
struct SessionHours
{
    std::chrono::minutes open;  // first minute of trading
    std::chrono::minutes close; // first minute after it
};

// How the fields of a market's reply line are cut.
enum class ReplyLayout {
    // Cut at commas, quotes and blanks alike, the line's first reading: token 0 is "var", token 1
    // the variable and the start of the quoted value; fields are counted in tokens, and the whole of
    // token 1 is the history key.
    Tokens,
    // Cut at the commas inside the quotes only, so a blank in a name shifts nothing; fields are
    // counted from the first one inside the quotes, and the variable's name is the history key.
    Quoted,
};

// How a line's trade date is written.
enum class DateForm {
    Dashed,        // "YYYY-MM-DD", the market's own date; the field is found by its form
    Slashed,       // "YYYY/MM/DD", the market's own date
    ChinaDateTime, // "YYYY-MM-DD HH:MM:SS", the time in China, whatever the market's own clock
    // The date and the time together, on the market's own clock:
    Compact,       // "YYYYMMDDHHMMSS"
    SlashedTime,   // "YYYY/MM/DD HH:MM:SS"
    DashedTime,    // "YYYY-MM-DD HH:MM:SS"
};

// One market the quote service serves: everything that differs from one market to another.
struct Market
{
    std::string_view id; // "cn", "hk", "us": how logs and tests name it
    // The codes it serves, as alternatives cut by '|'. Letters and '_' stand for themselves in
    // either case; '#' is a digit; '+' is one or more upper-case letters, at most 8; '*' is one or
    // more letters of either case, digits, '.', '-' or '$', at most 7.
    std::string_view codePattern;
    ReplyLayout layout;
    int nameField;          // Quoted only: the name's field; -1 when the key carries it
    int englishNameField = -1; // Quoted only: the field of a name in English, where the line has one
    FigureFields figures;   // the first service's: in tokens for Tokens, in fields for Quoted
    int dateField; // Quoted only
    int timeField; // Quoted only: the "HH:MM[:SS]" field; -1 when the date carries the time
    DateForm dateForm;
    ZoneRule zone;
    std::array<SessionHours, 2> sessions; // a second session with open == close is none
    // By when, in the market's time, a trading day has a price: before it a zero price means
    // nothing traded yet, after it the day's trade date has reached the replies.
    std::chrono::minutes pricedBy;
    std::string_view currency;  // ISO 4217
    // Its codes may be written in any case and the service knows them in lower case only: they are
    // asked for and saved so ("gb_AAPL" as "gb_aapl").
    bool lowerCaseCodes = false;
    // The service answers a symbol it does not know with a placeholder row whose previous close is
    // zero: such a line is an unknown code, not a quote.
    bool unknownByZeroClose = false;
    // It trades before its opening and after its close too (pre-market, after hours).
    bool extendedHours = false;
    // Open-end funds: no trades, a NAV a trading day, published in the evening; the readers read
    // their lines by their own forms.
    bool funds = false;
};

// The markets, in the order the hint names them. The first is the one a line of an unknown code
// is read as, the line's first reading.
std::span<const Market> Markets();
// A code in the form its service knows: lower case for a market of lowerCaseCodes, else as written.
std::string ServiceCode(std::string_view code);
// A code as the program writes it in its own files and words: its letters in lower case, but a
// Hong Kong index name as written ("RT_HK00700" as "rt_hk00700", "HKHSI" as "hkHSI").
std::string WrittenCode(std::string_view code);
// The code as a stock's history key names it: its service form, with a US class letter after '.'
// however it was written ("gb_brk$b" and "gb_BRK.B" as "gb_brk.b"), so one stock keeps one trail.
std::string KeyCode(std::string_view code);
const Market& ChinaMarket();
// The row of open-end funds ("of110022").
const Market& FundMarket();

// The market a code belongs to, or nothing. Matching is by the whole code.
const Market* MarketOfCode(std::string_view code);

// The markets of a list of codes, each once, in the table's order. A code no row knows counts as
// the first row's, as its line is read; no codes at all: the first row.
std::vector<const Market*> MarketsOfCodes(const std::vector<std::string>& codes);

// A code, in any letter case, as one number for quick matching: six bits a byte, so up to ten
// bytes (every market's codes fit); 0 for anything longer or with a byte no code has.
uint64_t CodeNumber(std::string_view code);

// Whether the code matches one alternative of the pattern.
bool MatchesCodePattern(std::string_view pattern, std::string_view code);

} // namespace varnex::engine
