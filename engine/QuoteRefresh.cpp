#include "engine/QuoteRefresh.h"

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/PriceHistory.h"
#include "engine/Text.h"

namespace varnex::engine {

namespace {
inline bool IsBlankOrControl(unsigned char c)
{
    return c >= 1 && c <= 32;
}
} // namespace

std::vector<std::string> SplitQuoteLine(std::string_view line)
{
    std::vector<std::string> tokens;
    const size_t n = line.size();
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlankOrControl(static_cast<unsigned char>(line[i])))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string token;
        if (line[i] == '"') {
            ++i;
            // Up to the next lone quote; a doubled quote stands for one. An unclosed quote runs to the end.
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        token += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token += line[i++];
            }
        } else {
            const size_t start = i;
            while (i < n && line[i] != ',' && !IsBlankOrControl(static_cast<unsigned char>(line[i])))
                ++i;
            token.assign(line.substr(start, i - start));
        }
        tokens.push_back(std::move(token));
        skipBlanks();
        if (i < n && line[i] == ',') {
            if (i == n - 1)
                tokens.emplace_back();
            ++i;
            skipBlanks();
        }
    }
    return tokens;
}

namespace {
const std::string& Token(const std::vector<std::string>& tokens, size_t index)
{
    if (index >= tokens.size())
        throw ListIndexError(static_cast<long long>(index));
    return tokens[index];
}
} // namespace

std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator)
{
    std::string tickerText;
    for (const auto& rawLine : SplitLines(body)) {
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            continue;
        const auto tokens = SplitQuoteLine(line);
        const std::string& key = Token(tokens, 1);
        auto keyPos = history.Find(key);
        if (!keyPos)
            keyPos = history.Append(key);
        // The newest price goes right above the key that closes the stock's group.
        PriceHistory::Pos pos = history.InsertBefore(*keyPos, Token(tokens, 4));

        // Up to six prices, newest first, until an entry that is not a price (or is -1).
        for (int shown = 0;; ++shown) {
            const std::string_view entry = history.Entry(pos);
            if (!IsPriceOtherThanMinusOne(entry, decimalSeparator))
                break;
            if (shown == 0) {
                const long double price = *ReadNumber(entry, decimalSeparator);
                const auto previousClose = ReadNumber(Token(tokens, 3), decimalSeparator);
                if (!previousClose)
                    throw EngineError("'" + Token(tokens, 3) + "' is not a valid floating point value");
                const long double change = CheckedMultiply(
                    CheckedDivide(CheckedSubtract(price, *previousClose), *previousClose), 100.0L);
                tickerText += FormatTwoDecimals(change, decimalSeparator);
                tickerText += " | ";
            }
            tickerText += entry;
            tickerText += ',';
            const auto above = history.Prev(pos);
            if (shown >= 5 || !above)
                break;
            pos = *above;
        }
        tickerText += "\r\n";
    }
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

int TickerHeight(long long codeLines, int fontPoints)
{
    return static_cast<int>(codeLines * fontPoints * 2 + 10);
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
    }
    if (!parameter.empty())
        request.url = std::string(baseUrl) + parameter;
    return request;
}

RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator)
{
    try {
        return {RefreshOutcome::Status::Updated, UpdateHistoryFromReply(history, body, decimalSeparator), {}};
    } catch (const std::exception& e) {
        // The reply is outside our control: the text stays, the next refresh tries again.
        return {RefreshOutcome::Status::ReplyRejected, {}, e.what()};
    }
}

RefreshResult RefreshQuotes(PriceHistory& history, const LineList& codes, const HttpGet& get, std::string_view baseUrl,
                            char decimalSeparator)
{
    RefreshResult result{QuoteRequestFor(codes, baseUrl), {}};
    if (result.request.url.empty())
        return result;
    std::string body;
    try {
        body = get(result.request.url);
    } catch (const std::exception& e) {
        result.outcome = RefreshOutcome::RequestFailed(e.what());
        return result;
    }
    result.outcome = ApplyQuoteReply(history, body, decimalSeparator);
    return result;
}

} // namespace varnex::engine
