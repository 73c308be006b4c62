#include "engine/QuoteRefresh.h"

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteService.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <utility>

namespace varnex::engine {

namespace {

constexpr int MostPricesShown = 6;
// A price has at most this many significant digits; a longer number is no quote.
constexpr int MostPriceDigits = 20;

// The digits of a number's text that count: those after its leading zeros, up to an exponent.
int SignificantDigits(std::string_view text)
{
    int digits = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (!IsAsciiDigit(c))
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

inline bool IsBlankOrControl(unsigned char c)
{
    return c >= 1 && c <= 32;
}

// The tokenizer's walk. each(raw, quoted) gets every token in order: raw is the token's bytes as
// they stand in the line, without the quotes of a quoted token, in which a doubled quote still
// stands for one. Returning false from each ends the walk.
template <typename Each>
void ForEachQuoteToken(std::string_view line, Each each)
{
    const size_t n = line.size();
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlankOrControl(static_cast<unsigned char>(line[i])))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        bool more = true;
        if (line[i] == '"') {
            const size_t start = ++i;
            // Up to the next lone quote. An unclosed quote runs to the end.
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            more = each(line.substr(start, i - start), true);
            if (i < n)
                ++i; // the closing quote
        } else {
            const size_t start = i;
            while (i < n && line[i] != ',' && !IsBlankOrControl(static_cast<unsigned char>(line[i])))
                ++i;
            more = each(line.substr(start, i - start), false);
        }
        if (!more)
            return;
        skipBlanks();
        if (i < n && line[i] == ',') {
            if (i == n - 1 && !each(std::string_view(), false))
                return;
            ++i;
            skipBlanks();
        }
    }
}

void AppendToken(std::string& out, std::string_view raw, bool quoted)
{
    if (!quoted || raw.find('"') == std::string_view::npos) {
        out.append(raw);
        return;
    }
    for (size_t k = 0; k < raw.size(); ++k) {
        out += raw[k];
        if (raw[k] == '"')
            ++k; // a doubled quote stands for one
    }
}

// The first tokens of a reply line, as views; a quoted token with doubled quotes is unescaped
// into storage of its own. Built in place and never moved, so the views stay valid.
struct LeadingTokens
{
    static constexpr size_t Wanted = 5; // the key is token 1, the previous close 3, the price 4

    explicit LeadingTokens(std::string_view line)
    {
        ForEachQuoteToken(line, [this](std::string_view raw, bool quoted) {
            if (quoted && raw.find('"') != std::string_view::npos) {
                AppendToken(unescaped[count], raw, quoted);
                views[count] = unescaped[count];
            } else {
                views[count] = raw;
            }
            return ++count < Wanted;
        });
    }
    LeadingTokens(const LeadingTokens&) = delete;
    LeadingTokens& operator=(const LeadingTokens&) = delete;

    std::string_view At(size_t index) const
    {
        if (index >= count)
            throw ListIndexError(static_cast<long long>(index));
        return views[index];
    }

    std::array<std::string_view, Wanted> views;
    std::array<std::string, Wanted> unescaped;
    size_t count = 0;
};

int TwoDigits(std::string_view text, size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "YYYY?MM?DD" of digits (checked before) that names a day of the calendar.
bool IsCalendarDate(std::string_view date)
{
    using namespace std::chrono;
    const int yearNumber = TwoDigits(date, 0) * 100 + TwoDigits(date, 2);
    return year_month_day(year(yearNumber), month(static_cast<unsigned>(TwoDigits(date, 5))),
                          day(static_cast<unsigned>(TwoDigits(date, 8))))
        .ok();
}

// "HH:MM:SS" of digits (checked before) within a day; a leap second's :60 too.
bool IsClockTime(std::string_view time)
{
    return TwoDigits(time, 0) < 24 && TwoDigits(time, 3) < 60 && TwoDigits(time, 6) <= 60;
}

// The first field of the line that is a date, "YYYY-MM-DD", bounded by a comma, a quote or a blank.
std::string_view TradeDateIn(std::string_view line)
{
    const auto isEdge = [](char c) { return c == ',' || c == '"' || IsBlankOrControl(static_cast<unsigned char>(c)); };
    for (size_t dash = line.find('-', 4); dash != std::string_view::npos; dash = line.find('-', dash + 1)) {
        if (dash + 6 > line.size() || line[dash + 3] != '-')
            continue;
        const size_t start = dash - 4;
        const std::string_view field = line.substr(start, 10);
        bool date = (start == 0 || isEdge(line[start - 1])) && (start + 10 == line.size() || isEdge(line[start + 10]));
        for (size_t i = 0; date && i < field.size(); ++i)
            date = i == 4 || i == 7 || IsAsciiDigit(field[i]);
        if (date && IsCalendarDate(field))
            return field;
    }
    return {};
}

// The "HH:MM:SS" field right after the date field (a view into the line), if there is one.
std::string_view TradeTimeAfter(std::string_view line, std::string_view date)
{
    if (date.empty())
        return {};
    const size_t start = static_cast<size_t>(date.data() - line.data()) + date.size() + 1;
    if (start + 8 > line.size() || line[start - 1] != ',')
        return {};
    const std::string_view field = line.substr(start, 8);
    for (size_t i = 0; i < field.size(); ++i)
        if (i == 2 || i == 5 ? field[i] != ':' : !IsAsciiDigit(field[i]))
            return {};
    if (!IsClockTime(field))
        return {};
    if (start + 8 < line.size() && line[start + 8] != ',' && line[start + 8] != '"')
        return {};
    return field;
}

// The percent change of a price against the previous close token, and that close as read; a
// close that is not a number or is zero is the line's fault, told in fault.
std::optional<std::pair<long double, long double>> PercentChange(long double price, std::string_view closeToken,
                                                                 int lineNumber, char decimalSeparator,
                                                                 std::optional<ReplyError>& fault)
{
    const auto previousClose = ReadNumber(closeToken, decimalSeparator);
    const RefreshFailure invalidClose{RefreshFailure::Kind::PreviousCloseInvalid, 0, lineNumber, {}};
    if (!previousClose) {
        fault.emplace("'" + std::string(closeToken) + "' is not a valid floating point value", invalidClose);
        return std::nullopt;
    }
    const CheckedValue difference = TrySubtract(price, *previousClose);
    const CheckedValue ratio = difference.fault ? difference : TryDivide(difference.value, *previousClose);
    const CheckedValue percent = ratio.fault ? ratio : TryMultiply(ratio.value, 100.0L);
    if (percent.fault) {
        fault.emplace(percent.fault, invalidClose);
        return std::nullopt;
    }
    return std::pair{percent.value, *previousClose};
}

// The variable a reply line sets: "var hq_str_sh600000=..." gives "hq_str_sh600000".
std::string_view VariableOf(std::string_view line)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view variable = line.substr(0, equals);
    if (variable.size() > 3 && variable.substr(0, 3) == "var" && IsBlankOrControl(static_cast<unsigned char>(variable[3])))
        variable = Trim(variable.substr(3));
    return Trim(variable);
}

struct LineCode
{
    std::string_view code;
    const Market* market = nullptr;
};

// The code a variable names and its market: the longest part that follows a '_' (or the whole
// name) that a market's pattern knows, "gb_aapl" in "hq_str_gb_aapl". A code no row knows is
// the part after the last '_'.
LineCode CodeOfVariable(std::string_view variable)
{
    for (size_t from = 0;;) {
        const std::string_view part = variable.substr(from);
        if (const Market* market = MarketOfCode(part))
            return {part, market};
        const size_t underscore = variable.find('_', from);
        if (underscore == std::string_view::npos)
            break;
        from = underscore + 1;
    }
    const size_t underscore = variable.rfind('_');
    return {underscore == std::string_view::npos ? variable : variable.substr(underscore + 1), nullptr};
}

// The fields inside a line's quotes, cut at commas only: as many as the market reads.
std::vector<std::string_view> QuotedFields(std::string_view line, const Market& market)
{
    const size_t wanted = static_cast<size_t>(std::max({market.nameField, market.previousCloseField, market.priceField,
                                                        market.dateField, market.timeField}))
        + 1;
    std::vector<std::string_view> fields;
    const size_t open = line.find('"', line.find('='));
    if (open == std::string_view::npos)
        return fields;
    size_t close = line.rfind('"');
    if (close <= open)
        close = line.size();
    const std::string_view value = line.substr(open + 1, close - open - 1);
    if (value.empty())
        return fields;
    fields.reserve(wanted);
    for (size_t start = 0; fields.size() < wanted;) {
        const size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

struct LineDate
{
    std::string date; // "YYYY-MM-DD" on the market's clock, or empty
    std::string time; // "HH:MM:SS" on the market's clock, or empty
};

// A Quoted line's date and time, brought to the market's own clock and form.
LineDate QuotedDate(const Market& market, const std::vector<std::string_view>& fields)
{
    LineDate read;
    if (market.dateField < 0 || static_cast<size_t>(market.dateField) >= fields.size())
        return read;
    const std::string_view date = Trim(fields[static_cast<size_t>(market.dateField)]);
    const char dateMark = market.dateForm == DateForm::Slashed ? '/' : '-';
    if (date.size() < 10 || date[4] != dateMark || date[7] != dateMark || !AllDigits(date.substr(0, 4))
        || !AllDigits(date.substr(5, 2)) || !AllDigits(date.substr(8, 2)) || !IsCalendarDate(date))
        return read;
    const auto timeOf = [](std::string_view text) -> std::string {
        if (text.size() != 5 && text.size() != 8)
            return {};
        if (text[2] != ':' || !AllDigits(text.substr(0, 2)) || !AllDigits(text.substr(3, 2))
            || (text.size() == 8 && (text[5] != ':' || !AllDigits(text.substr(6, 2)))))
            return {};
        std::string time = text.size() == 8 ? std::string(text) : std::string(text) + ":00";
        return IsClockTime(time) ? time : std::string();
    };
    if (market.dateForm == DateForm::ChinaDateTime) {
        // China's date and time of the trade, as the market's own.
        if (date.size() != 19 || date[10] != ' ')
            return read;
        const std::string time = timeOf(date.substr(11));
        if (time.empty())
            return read;
        using namespace std::chrono;
        const auto number = [](std::string_view digits) { return std::stoi(std::string(digits)); };
        const year_month_day day{year(number(date.substr(0, 4))), month(static_cast<unsigned>(number(date.substr(5, 2)))),
                                 std::chrono::day(static_cast<unsigned>(number(date.substr(8, 2))))};
        if (!day.ok())
            return read;
        const market::Instant instant = market::FromLocal(ChinaMarket(), sys_days(day),
                                                          hours(number(time.substr(0, 2))) + minutes(number(time.substr(3, 2)))
                                                              + seconds(number(time.substr(6, 2))));
        read.date = market::LocalDate(market, instant);
        read.time = market::LocalTimeOfDay(market, instant) + time.substr(5);
        return read;
    }
    read.date = std::string(date.substr(0, 10));
    read.date[4] = read.date[7] = '-';
    if (date.size() != 10)
        read.date.clear();
    if (market.timeField >= 0 && static_cast<size_t>(market.timeField) < fields.size())
        read.time = timeOf(Trim(fields[static_cast<size_t>(market.timeField)]));
    return read;
}

// The date and time of any line, by its market's row.
LineDate DateOfLine(std::string_view line, LineCode* found = nullptr)
{
    const LineCode code = CodeOfVariable(VariableOf(line));
    if (found)
        *found = code;
    if (code.market && code.market->layout == ReplyLayout::Quoted)
        return QuotedDate(*code.market, QuotedFields(line, *code.market));
    const std::string_view date = TradeDateIn(line);
    return {std::string(date), std::string(TradeTimeAfter(line, date))};
}

std::string ListIndexMessage(int index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

// A reply line read by its market's row into a record: key, code, previous close, price, and
// (when asked for) name and date. A line that is too short is told in fault, after keepKey has
// seen its key when it has one; the record is then incomplete.
template <typename KeepKey>
bool ReadQuoteLine(QuoteLine& record, std::string_view line, int lineNumber, KeepKey keepKey, bool full,
                   std::optional<ReplyError>& fault)
{
    const std::string_view variable = VariableOf(line);
    const LineCode code = CodeOfVariable(variable);
    if (code.market)
        record.market = code.market;
    record.code = code.code;
    const Market& market = *record.market;
    LineDate date;
    if (market.layout == ReplyLayout::Quoted) {
        const std::vector<std::string_view> fields = QuotedFields(line, market);
        if (full)
            date = QuotedDate(market, fields);
        const std::string_view key = variable;
        const int needed = std::max({market.nameField, market.previousCloseField, market.priceField});
        if (fields.size() <= static_cast<size_t>(needed)) {
            keepKey(key);
            const auto kind = fields.empty() ? RefreshFailure::Kind::NoQuote : RefreshFailure::Kind::TooFewFields;
            fault.emplace(ListIndexMessage(needed),
                          RefreshFailure{kind, 0, lineNumber, fields.empty() ? record.code : std::string()});
            return false;
        }
        record.key = key;
        record.name = fields[static_cast<size_t>(market.nameField)];
        record.previousClose = Trim(fields[static_cast<size_t>(market.previousCloseField)]);
        record.price = Trim(fields[static_cast<size_t>(market.priceField)]);
    } else {
        if (full) {
            const std::string_view tradeDate = TradeDateIn(line);
            date = {std::string(tradeDate), std::string(TradeTimeAfter(line, tradeDate))};
        }
        const LeadingTokens tokens(line);
        if (tokens.count < 5) {
            const std::string message = ListIndexMessage(tokens.count < 2 ? 1 : 4);
            if (tokens.count < 2) {
                fault.emplace(message, RefreshFailure{RefreshFailure::Kind::TooFewFields, 0, lineNumber, {}});
                return false;
            }
            const std::string_view key = tokens.At(1);
            keepKey(key);
            // An empty quoted value is a code the service does not know.
            const size_t equals = key.find('=');
            const bool noQuote =
                tokens.count == 2 && equals != std::string_view::npos && key.substr(equals).rfind("=\"\"", 0) == 0;
            fault.emplace(message, noQuote ? RefreshFailure{RefreshFailure::Kind::NoQuote, 0, lineNumber, record.code}
                                           : RefreshFailure{RefreshFailure::Kind::TooFewFields, 0, lineNumber, {}});
            return false;
        }
        record.key = tokens.At(1);
        record.previousClose = tokens.At(static_cast<size_t>(market.previousCloseField));
        record.price = tokens.At(static_cast<size_t>(market.priceField));
        // The name: from the opening quote to the first comma, blanks and all.
        if (const size_t equals = full ? line.find('=') : std::string_view::npos; equals != std::string_view::npos) {
            std::string_view name = line.substr(equals + 1);
            if (!name.empty() && name.front() == '"')
                name.remove_prefix(1);
            record.name = name.substr(0, name.find_first_of(",\""));
        }
    }
    record.tradeDate = std::move(date.date);
    record.tradeTime = std::move(date.time);
    return true;
}

// A record read again from nothing, keeping the room its strings have (a caller that wants no
// records reuses one).
void Clear(QuoteLine& record)
{
    record.key.clear();
    record.code.clear();
    record.market = &ChinaMarket();
    record.name.clear();
    record.previousClose.clear();
    record.price.clear();
    record.percent.clear();
    record.direction = 0;
    record.shown.clear();
    record.priceValue = 0;
    record.previousCloseValue = 0;
    record.tradeDate.clear();
    record.tradeTime.clear();
    record.traded = true;
    record.exactPrice.reset();
    record.exactPreviousClose.reset();
    record.missing = false;
    record.recorded = false;
}

// A record's line of the ticker text: the percent, then the prices shown, each with its comma.
void AppendDigits(std::string& text, const QuoteLine& record)
{
    if (record.missing || (record.recorded && record.shown.empty())) {
        text += record.code;
        text += " --";
        return;
    }
    if (!record.percent.empty()) {
        text += record.percent;
        text += " | ";
    }
    for (const std::string& price : record.shown) {
        text += price;
        text += ',';
    }
}

void AppendLineText(std::string& text, const QuoteLine& record)
{
    AppendDigits(text, record);
    text += "\r\n";
}

} // namespace

std::string LineText(const QuoteLine& record)
{
    std::string text;
    AppendDigits(text, record);
    return text;
}

std::vector<std::string> SplitQuoteLine(std::string_view line)
{
    std::vector<std::string> tokens;
    ForEachQuoteToken(line, [&tokens](std::string_view raw, bool quoted) {
        AppendToken(tokens.emplace_back(), raw, quoted);
        return true;
    });
    return tokens;
}

std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   std::optional<ReplyError>& fault, HistoryChanges* changes,
                                   std::vector<QuoteLine>* lines)
{
    fault.reset();
    std::string tickerText;
    tickerText.reserve(body.size() / 2);
    // One record per reply line at the most, so neither list grows while it is filled.
    const auto replyLines = static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1;
    if (changes)
        changes->reserve(changes->size() + replyLines);
    if (lines)
        lines->reserve(lines->size() + replyLines);
    QuoteLine scratch; // the one record of a caller that wants none
    int lineNumber = 0;
    ForEachLine(body, [&](std::string_view rawLine) {
        ++lineNumber;
        const std::string_view line = Trim(rawLine);
        if (line.empty() || fault)
            return;
        // Keys of stocks not seen before are kept all the same, as a failing line leaves them.
        const auto keepKey = [&](std::string_view key) {
            if (!history.Find(key)) {
                history.Append(key);
                if (changes)
                    changes->push_back({std::string(key), std::nullopt});
            }
        };
        QuoteLine& record = lines ? lines->emplace_back() : scratch;
        if (!lines)
            Clear(record);
        if (!ReadQuoteLine(record, line, lineNumber, keepKey, lines != nullptr, fault)) // no records: no dates, no names
            return;
        record.shown.reserve(MostPricesShown);
        // The prices shown after the percent: up to six, newest first, until an entry that is not a
        // price (or is -1).
        const auto showPrice = [&](std::string_view entry) {
            record.shown.emplace_back(entry);
            return record.shown.size() < MostPricesShown;
        };
        const auto readPrice = ReadNumber(record.price, decimalSeparator);
        if (!readPrice || SignificantDigits(record.price) > MostPriceDigits) {
            // Not a price ("inf", "nan", 4000 digits): nothing of it is recorded or shown.
            fault.emplace("'" + record.price + "' is not a valid price",
                          RefreshFailure{RefreshFailure::Kind::PriceInvalid, 0, lineNumber, {}});
            return;
        }
        if (*readPrice == 0) {
            // Nothing traded: the history stays as it is. A previous close that cannot be one is
            // the reply's fault all the same.
            if (!PercentChange(*readPrice, record.previousClose, lineNumber, decimalSeparator, fault))
                return;
            record.traded = false;
            record.percent = FormatTwoDecimals(0, decimalSeparator);
            if (const auto keyPos = history.Find(record.key))
                if (const auto newest = history.Prev(*keyPos))
                    history.WalkUp(*newest, [&](std::string_view entry) {
                        return IsPriceOtherThanMinusOne(entry, decimalSeparator) && showPrice(entry);
                    });
            if (record.shown.empty())
                showPrice(record.previousClose); // nothing recorded yet: the close it will open against
            AppendLineText(tickerText, record);
            return;
        }

        auto keyPos = history.Find(record.key);
        if (!keyPos)
            keyPos = history.Append(record.key);
        // The newest price goes right above the key that closes the stock's group.
        const PriceHistory::Pos pos = history.InsertBefore(*keyPos, record.price);
        if (changes)
            changes->push_back({record.key, record.price});

        history.WalkUp(pos, [&](std::string_view entry) {
            if (record.shown.empty()) {
                const auto price = ReadNumber(entry, decimalSeparator);
                if (!price || *price == -1.0L)
                    return false;
                const auto percent = PercentChange(*price, record.previousClose, lineNumber, decimalSeparator, fault);
                if (!percent)
                    return false;
                const auto [change, previousClose] = *percent;
                record.priceValue = *price;
                record.previousCloseValue = previousClose;
                if (lines) { // what alerts and holdings reckon with
                    record.exactPrice = Decimal::Read(entry, decimalSeparator);
                    record.exactPreviousClose = Decimal::Read(record.previousClose, decimalSeparator);
                }
                record.percent = FormatTwoDecimals(change, decimalSeparator);
                // As shown: a change that rounds to 0.00 has no direction.
                const bool zero = record.percent.find_first_of("123456789") == std::string::npos;
                record.direction = zero ? 0 : change < 0 ? -1 : 1;
            } else if (!IsPriceOtherThanMinusOne(entry, decimalSeparator)) {
                return false;
            }
            return showPrice(entry);
        });
        if (!fault)
            AppendLineText(tickerText, record);
    });
    if (fault)
        tickerText.clear();
    return tickerText;
}

std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   HistoryChanges* changes, std::vector<QuoteLine>* lines)
{
    std::optional<ReplyError> fault;
    std::string text = UpdateHistoryFromReply(history, body, decimalSeparator, fault, changes, lines);
    if (fault)
        throw *fault;
    return text;
}

std::string QuoteBaseUrlFor(std::string_view hostAndPort)
{
    return "http://" + std::string(hostAndPort) + "/list=";
}

QuoteRequest QuoteRequestFor(const LineList& codes, std::string_view baseUrl)
{
    QuoteRequest request;
    request.codeLines = codes.Count();
    std::string parameter;
    for (const auto& line : codes.Lines()) {
        const std::string_view code = Trim(line);
        if (code.empty())
            continue;
        if (!parameter.empty())
            parameter += ',';
        parameter += ServiceCode(code);
        request.codes.emplace_back(code);
    }
    if (!parameter.empty())
        request.url = std::string(baseUrl) + parameter;
    return request;
}

bool NotTradedYet(const QuoteLine& line, market::Instant now)
{
    const Market& market = *line.market;
    char pricedBy[16];
    std::snprintf(pricedBy, sizeof pricedBy, "%02d:%02d:00", static_cast<int>(market.pricedBy.count() / 60),
                  static_cast<int>(market.pricedBy.count() % 60));
    if (!line.tradeTime.empty())
        return line.tradeTime < pricedBy;
    return market::LocalTimeOfDay(market, now) + ":00" < pricedBy;
}

std::string AwaitingQuotesText(const std::vector<std::string>& codes)
{
    std::string text;
    for (const auto& code : codes)
        text += code + " --\r\n";
    return text;
}

std::vector<QuoteLine> RecordedLines(const PriceHistory& history, const std::vector<std::string>& codes,
                                     char decimalSeparator, std::string* text)
{
    std::vector<QuoteLine> lines;
    lines.reserve(codes.size());
    for (const std::string& code : codes) {
        QuoteLine& line = lines.emplace_back();
        line.code = code;
        if (const Market* market = MarketOfCode(code))
            line.market = market;
        const std::string variable = std::string(QuoteVariablePrefix) + ServiceCode(code);
        auto key = history.Find(variable);
        if (!key)
            key = history.FindStartingWith(variable + "=\"");
        const auto newest = key ? history.Prev(*key) : std::nullopt;
        if (newest)
            history.WalkUp(*newest, [&](std::string_view entry) {
                if (!IsPriceOtherThanMinusOne(entry, decimalSeparator))
                    return false;
                line.shown.emplace_back(entry);
                return line.shown.size() < MostPricesShown;
            });
        line.recorded = true;
        if (!line.shown.empty()) {
            line.key = history.Entry(*key);
            line.price = line.shown.front();
            // Exact, for the holdings' figures as of this price; never for an alert, which waits
            // for a trade.
            line.exactPrice = Decimal::Read(line.price, decimalSeparator);
            if (const size_t quote = line.key.find("=\""); quote != std::string::npos)
                line.name = line.key.substr(quote + 2);
        }
        if (text)
            AppendLineText(*text, line);
    }
    return lines;
}

std::vector<MarketDate> TradeDatesIn(std::string_view body)
{
    std::vector<MarketDate> dates;
    ForEachLine(body, [&dates](std::string_view line) {
        LineCode code;
        LineDate date = DateOfLine(Trim(line), &code);
        if (!date.date.empty())
            dates.emplace_back(std::move(date.date), code.market ? code.market : &ChinaMarket());
    });
    return dates;
}

RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator)
{
    RefreshOutcome outcome;
    outcome.decimalSeparator = decimalSeparator;
    try {
        std::optional<ReplyError> fault;
        outcome.text = UpdateHistoryFromReply(history, body, decimalSeparator, fault, &outcome.changes, &outcome.lines);
        if (!fault) {
            outcome.status = RefreshOutcome::Status::Updated;
            for (const auto& line : outcome.lines)
                if (!line.tradeDate.empty())
                    outcome.tradeDates.emplace_back(line.tradeDate, line.market);
            return outcome;
        }
        outcome.lines.clear();
        // The reply is outside our control: the text stays, the next refresh tries again.
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = fault->what();
        outcome.failure = fault->Failure();
    } catch (const std::exception& e) {
        outcome.lines.clear();
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = e.what();
        outcome.failure.kind = RefreshFailure::Kind::Reply;
    }
    outcome.tradeDates = TradeDatesIn(body);
    return outcome;
}

AskedLines AskedLinesOf(std::string_view body, const std::vector<std::string>& codes)
{
    // Each asked code, folded, with the places in the list that still wait for a line.
    std::unordered_map<std::string, std::vector<size_t>> waiting;
    for (size_t i = codes.size(); i-- > 0;)
        waiting[LowerAscii(codes[i])].push_back(i); // the first place last: taken from the back
    std::vector<bool> answered(codes.size(), false);
    AskedLines asked;
    std::string folded;
    const auto answering = [&](std::string_view line) -> std::string_view {
        if (line.empty())
            return {};
        const std::string_view code = CodeOfVariable(VariableOf(line)).code;
        if (code.empty() || code.size() > 32)
            return {};
        folded.assign(code);
        for (char& c : folded)
            c = ToAsciiLower(c);
        const auto found = waiting.find(folded);
        if (found == waiting.end() || found->second.empty())
            return {};
        answered[found->second.back()] = true;
        found->second.pop_back();
        return line;
    };
    ForEachLine(body, [&](std::string_view rawLine) {
        // A line dropped leaves an empty one, so that a fault names the reply's own line number.
        asked.body += answering(Trim(rawLine));
        asked.body += '\n';
    });
    for (size_t i = 0; i < codes.size(); ++i)
        if (!answered[i])
            asked.unanswered.push_back(i);
    return asked;
}

RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                               const std::vector<std::string>& codes)
{
    const AskedLines asked = AskedLinesOf(body, codes);
    if (asked.unanswered.size() == codes.size() && !codes.empty()) {
        RefreshOutcome outcome;
        outcome.decimalSeparator = decimalSeparator;
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = body.find_first_not_of(" \t\r\n") == std::string_view::npos ? "Empty reply"
                                                                                     : "No line of an asked code";
        outcome.failure.kind = RefreshFailure::Kind::NoAskedQuotes;
        outcome.codes = codes;
        return outcome;
    }
    RefreshOutcome outcome = ApplyQuoteReply(history, asked.body, decimalSeparator);
    outcome.codes = codes;
    if (!outcome.Updated() || asked.unanswered.empty())
        return outcome;
    // Each code left without a line shows at its place in the list, stale.
    for (const size_t index : asked.unanswered) {
        QuoteLine missing;
        missing.code = codes[index];
        if (const Market* market = MarketOfCode(missing.code))
            missing.market = market;
        missing.missing = true;
        const size_t at = std::min(index, outcome.lines.size());
        outcome.lines.insert(outcome.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(missing));
    }
    outcome.text.clear();
    for (const QuoteLine& line : outcome.lines)
        AppendLineText(outcome.text, line);
    return outcome;
}

} // namespace varnex::engine
