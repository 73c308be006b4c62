#include "engine/QuoteRefresh.h"

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/PriceHistory.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace varnex::engine {

namespace {

constexpr int MostPricesShown = 6;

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

// A line of fewer than five fields: an empty quoted value is a code the service does not know.
ReplyError ShortLineError(int lineNumber, const LeadingTokens& tokens)
{
    const std::string message = "List index out of bounds (" + std::to_string(tokens.count < 2 ? 1 : 4) + ")";
    if (tokens.count == 2) {
        const std::string_view key = tokens.At(1);
        const size_t equals = key.find('=');
        if (equals != std::string_view::npos && key.substr(equals).rfind("=\"\"", 0) == 0)
            return ReplyError(message, {RefreshFailure::Kind::NoQuote, 0, lineNumber, std::string(CodeOfKey(key))});
    }
    return ReplyError(message, {RefreshFailure::Kind::TooFewFields, 0, lineNumber, {}});
}

// The first field of the line that is a date, "YYYY-MM-DD", bounded by a comma, a quote or a blank.
std::string_view TradeDateIn(std::string_view line)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isEdge = [](char c) { return c == ',' || c == '"' || IsBlankOrControl(static_cast<unsigned char>(c)); };
    for (size_t dash = line.find('-', 4); dash != std::string_view::npos; dash = line.find('-', dash + 1)) {
        if (dash + 6 > line.size() || line[dash + 3] != '-')
            continue;
        const size_t start = dash - 4;
        const std::string_view field = line.substr(start, 10);
        bool date = (start == 0 || isEdge(line[start - 1])) && (start + 10 == line.size() || isEdge(line[start + 10]));
        for (size_t i = 0; date && i < field.size(); ++i)
            date = i == 4 || i == 7 || isDigit(field[i]);
        if (date)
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
        if (i == 2 || i == 5 ? field[i] != ':' : field[i] < '0' || field[i] > '9')
            return {};
    if (start + 8 < line.size() && line[start + 8] != ',' && line[start + 8] != '"')
        return {};
    return field;
}

// The percent change of a price against the previous close token, and that close as read.
// Throws ReplyError when the close is not a number or is zero.
std::pair<long double, long double> PercentChange(long double price, std::string_view closeToken, int lineNumber,
                                                  char decimalSeparator)
{
    const auto previousClose = ReadNumber(closeToken, decimalSeparator);
    const RefreshFailure invalidClose{RefreshFailure::Kind::PreviousCloseInvalid, 0, lineNumber, {}};
    if (!previousClose)
        throw ReplyError("'" + std::string(closeToken) + "' is not a valid floating point value", invalidClose);
    try {
        return {CheckedMultiply(CheckedDivide(CheckedSubtract(price, *previousClose), *previousClose), 100.0L),
                *previousClose};
    } catch (const EngineError& e) {
        throw ReplyError(e.what(), invalidClose);
    }
}

} // namespace

std::string_view CodeOfKey(std::string_view key)
{
    key = key.substr(0, key.find('='));
    if (const auto underscore = key.rfind('_'); underscore != std::string_view::npos)
        key.remove_prefix(underscore + 1);
    return key;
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
                                   HistoryChanges* changes, std::vector<QuoteLine>* lines)
{
    std::string tickerText;
    tickerText.reserve(body.size() / 2);
    // One record per reply line at the most, so neither list grows while it is filled.
    const auto replyLines = static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1;
    if (changes)
        changes->reserve(changes->size() + replyLines);
    if (lines)
        lines->reserve(lines->size() + replyLines);
    int lineNumber = 0;
    ForEachLine(body, [&](std::string_view rawLine) {
        ++lineNumber;
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            return;
        const LeadingTokens tokens(line);
        if (tokens.count < 5) {
            // Keys of stocks not seen before are kept all the same, as the failing line leaves them.
            if (tokens.count >= 2 && !history.Find(tokens.At(1))) {
                history.Append(tokens.At(1));
                if (changes)
                    changes->push_back({std::string(tokens.At(1)), std::nullopt});
            }
            throw ShortLineError(lineNumber, tokens);
        }
        const std::string_view key = tokens.At(1);
        const std::string_view price = tokens.At(4);
        QuoteLine* record = nullptr;
        if (lines) {
            record = &lines->emplace_back(QuoteLine{std::string(key), std::string(tokens.At(3)), std::string(price), {}, 0, {}});
            record->shown.reserve(MostPricesShown);
            const std::string_view date = TradeDateIn(line);
            record->tradeDate = date;
            record->tradeTime = TradeTimeAfter(line, date);
        }
        const size_t lineStart = tickerText.size();
        int shown = 0;
        // The prices shown after the percent: up to six, newest first, until an entry that is not a
        // price (or is -1).
        const auto showPrice = [&](std::string_view entry) {
            tickerText += entry;
            tickerText += ',';
            if (record)
                record->shown.emplace_back(entry);
            return ++shown < MostPricesShown;
        };
        const auto readPrice = ReadNumber(price, decimalSeparator);
        if (readPrice && *readPrice == 0) {
            // Nothing traded: the history stays as it is. A previous close that cannot be one is
            // the reply's fault all the same.
            PercentChange(*readPrice, tokens.At(3), lineNumber, decimalSeparator);
            tickerText += FormatTwoDecimals(0, decimalSeparator);
            if (record) {
                record->traded = false;
                record->percent.assign(tickerText, lineStart, std::string::npos);
            }
            tickerText += " | ";
            std::optional<PriceHistory::Pos> newest;
            if (const auto keyPos = history.Find(key))
                newest = history.Prev(*keyPos);
            if (newest)
                history.WalkUp(*newest, [&](std::string_view entry) {
                    return IsPriceOtherThanMinusOne(entry, decimalSeparator) && showPrice(entry);
                });
            if (shown == 0)
                showPrice(tokens.At(3)); // nothing recorded yet: the close it will open against
            tickerText += "\r\n";
            return;
        }

        auto keyPos = history.Find(key);
        if (!keyPos)
            keyPos = history.Append(key);
        // The newest price goes right above the key that closes the stock's group.
        const PriceHistory::Pos pos = history.InsertBefore(*keyPos, price);
        if (changes)
            changes->push_back({std::string(key), std::string(price)});

        history.WalkUp(pos, [&](std::string_view entry) {
            if (shown == 0) {
                const auto price = ReadNumber(entry, decimalSeparator);
                if (!price || *price == -1.0L)
                    return false;
                const auto [change, previousClose] = PercentChange(*price, tokens.At(3), lineNumber, decimalSeparator);
                tickerText += FormatTwoDecimals(change, decimalSeparator);
                if (record) {
                    record->priceValue = *price;
                    record->previousCloseValue = previousClose;
                    record->exactPrice = Decimal::Read(entry, decimalSeparator);
                    record->exactPreviousClose = Decimal::Read(tokens.At(3), decimalSeparator);
                    record->percent.assign(tickerText, lineStart, std::string::npos);
                    // As shown: a change that rounds to 0.00 has no direction.
                    const bool zero = record->percent.find_first_of("123456789") == std::string::npos;
                    record->direction = zero ? 0 : change < 0 ? -1 : 1;
                }
                tickerText += " | ";
            } else if (!IsPriceOtherThanMinusOne(entry, decimalSeparator)) {
                return false;
            }
            return showPrice(entry);
        });
        tickerText += "\r\n";
    });
    return tickerText;
}

bool IsHostAndPort(std::string_view text)
{
    std::string_view host = text;
    std::string_view port;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1)
            return false;
        for (char c : text.substr(1, close - 1))
            if (!(isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return false;
        host = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            port = rest.substr(1);
            if (port.empty())
                return false;
        }
    } else {
        const size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty())
                return false;
        }
        if (host.empty())
            return false;
        for (char c : host)
            if (!(isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-'))
                return false;
    }
    if (!port.empty()) {
        if (port.size() > 5)
            return false;
        long value = 0;
        for (char c : port) {
            if (!isDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535)
            return false;
    }
    return true;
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
        parameter += code;
        request.codes.emplace_back(code);
    }
    if (!parameter.empty())
        request.url = std::string(baseUrl) + parameter;
    return request;
}

bool NotTradedYet(const QuoteLine& line, market::Instant now)
{
    if (!line.tradeTime.empty())
        return line.tradeTime < "09:30:00";
    const auto chinaSeconds = (now.time_since_epoch() + std::chrono::hours(8)) % std::chrono::days(1);
    return chinaSeconds < std::chrono::hours(9) + std::chrono::minutes(30);
}

std::string AwaitingQuotesText(const std::vector<std::string>& codes)
{
    std::string text;
    for (const auto& code : codes)
        text += code + " --\r\n";
    return text;
}

std::vector<std::string> TradeDatesIn(std::string_view body)
{
    std::vector<std::string> dates;
    ForEachLine(body, [&dates](std::string_view line) {
        if (const std::string_view date = TradeDateIn(Trim(line)); !date.empty())
            dates.emplace_back(date);
    });
    return dates;
}

RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator)
{
    RefreshOutcome outcome;
    outcome.decimalSeparator = decimalSeparator;
    try {
        outcome.text = UpdateHistoryFromReply(history, body, decimalSeparator, &outcome.changes, &outcome.lines);
        outcome.status = RefreshOutcome::Status::Updated;
        for (const auto& line : outcome.lines)
            if (!line.tradeDate.empty())
                outcome.tradeDates.push_back(line.tradeDate);
        return outcome;
    } catch (const ReplyError& e) {
        outcome.lines.clear();
        // The reply is outside our control: the text stays, the next refresh tries again.
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = e.what();
        outcome.failure = e.Failure();
    } catch (const std::exception& e) {
        outcome.lines.clear();
        outcome.status = RefreshOutcome::Status::ReplyRejected;
        outcome.reason = e.what();
        outcome.failure.kind = RefreshFailure::Kind::Reply;
    }
    outcome.tradeDates = TradeDatesIn(body);
    return outcome;
}

} // namespace varnex::engine
