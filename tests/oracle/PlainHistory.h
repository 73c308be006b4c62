#pragma once
// The price history as a plain list of lines, and the refresh's update step on it written with
// list indexes, step for step as the behaviour is described. Kept as the oracle that the compact
// history must match, and as the baseline of the benchmarks.

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/QuoteRefresh.h"
#include "engine/Text.h"

#include <cctype>
#include <optional>

namespace varnex::oracle {

using namespace varnex::engine;

class PlainPriceHistory
{
public:
    long long Count() const { return m_lines.Count(); }
    const std::string& At(long long index) const { return m_lines.At(index); }
    long long IndexOf(std::string_view key) const { return m_lines.IndexOf(key); }
    void Append(std::string entry) { m_lines.Append(std::move(entry)); }
    void Insert(long long index, std::string entry) { m_lines.Insert(index, std::move(entry)); }
    void Load(std::string_view text) { m_lines = LineList::FromText(text); }
    std::string Text() const { return m_lines.Text(); }
    const std::vector<std::string>& Entries() const { return m_lines.Lines(); }

private:
    LineList m_lines;
};

namespace detail {
inline const std::string& Token(const std::vector<std::string>& tokens, size_t index)
{
    if (index >= tokens.size())
        throw ListIndexError(static_cast<long long>(index));
    return tokens[index];
}

// The markets whose lines are cut at the commas inside the quotes, as the rules are written:
// Hong Kong "hk" + 5 digits, "rt_hk" + 5 digits or "hk" + 1 to 8 capitals; the US "gb_" + 1 to 7
// of a-z, 0-9, '.', '-', '$'. Letters of the prefixes in either case. Its previous close, price
// and the last field it needs; nothing for any other code.
struct QuotedMarket
{
    size_t previousClose;
    size_t price;
    size_t needed;
};

inline bool PrefixIs(std::string_view code, std::string_view prefix)
{
    if (code.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(code[i])) != prefix[i])
            return false;
    return true;
}

inline bool AllOf(std::string_view text, size_t least, size_t most, bool (*ok)(char))
{
    if (text.size() < least || text.size() > most)
        return false;
    for (const char c : text)
        if (!ok(c))
            return false;
    return true;
}

inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsSymbolChar(char c) { return (c >= 'a' && c <= 'z') || IsDigitChar(c) || c == '.' || c == '-' || c == '$'; }

// 0: Shanghai/Shenzhen/Beijing, 1: Hong Kong, 2: US, -1: none.
inline int MarketOf(std::string_view code)
{
    if ((PrefixIs(code, "sh") || PrefixIs(code, "sz") || PrefixIs(code, "bj")) && AllOf(code.substr(2), 6, 6, IsDigitChar))
        return 0;
    if (PrefixIs(code, "hk") && (AllOf(code.substr(2), 5, 5, IsDigitChar) || AllOf(code.substr(2), 1, 8, IsCapital)))
        return 1;
    if (PrefixIs(code, "rt_hk") && AllOf(code.substr(5), 5, 5, IsDigitChar))
        return 1;
    if (PrefixIs(code, "gb_") && AllOf(code.substr(3), 1, 7, IsSymbolChar))
        return 2;
    return -1;
}

// The variable before the '=', without "var": its longest part after a '_' that is a code.
inline std::optional<QuotedMarket> QuotedMarketOf(std::string_view line, std::string& variable)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::string_view name = line.substr(0, equals);
    if (name.size() > 3 && name.substr(0, 3) == "var" && static_cast<unsigned char>(name[3]) >= 1
        && static_cast<unsigned char>(name[3]) <= 32)
        name = Trim(name.substr(3));
    name = Trim(name);
    variable = std::string(name);
    for (size_t from = 0; from <= name.size(); ++from) {
        if (from > 0 && name[from - 1] != '_')
            continue;
        const int market = MarketOf(name.substr(from));
        if (market == 1)
            return QuotedMarket{3, 6, 6};
        if (market == 2)
            return QuotedMarket{26, 1, 26};
        if (market == 0)
            return std::nullopt;
    }
    return std::nullopt;
}

// The fields between the first quote after the '=' and the last quote, cut at commas.
inline std::vector<std::string> QuotedFields(std::string_view line)
{
    std::vector<std::string> fields;
    const size_t open = line.find('"', line.find('='));
    if (open == std::string_view::npos)
        return fields;
    size_t close = line.rfind('"');
    if (close <= open)
        close = line.size();
    std::string_view value = line.substr(open + 1, close - open - 1);
    if (value.empty())
        return fields;
    while (true) {
        const size_t comma = value.find(',');
        fields.emplace_back(value.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        value.remove_prefix(comma + 1);
    }
}
} // namespace detail

inline std::string UpdateHistoryFromReply(PlainPriceHistory& history, std::string_view body, char decimalSeparator)
{
    std::string tickerText;
    for (const auto& rawLine : SplitLines(body)) {
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            continue;
        std::string variable;
        std::vector<std::string> tokens;
        if (const auto market = detail::QuotedMarketOf(line, variable)) {
            // Read as the first reading would see it: the key, then the close at 3 and the price at 4.
            const auto fields = detail::QuotedFields(line);
            if (fields.size() <= market->needed) {
                if (history.IndexOf(variable) < 0)
                    history.Append(variable);
                throw ListIndexError(static_cast<long long>(market->needed));
            }
            tokens = {"var", variable, "", std::string(Trim(fields[market->previousClose])), std::string(Trim(fields[market->price]))};
        } else {
            tokens = SplitQuoteLine(line);
        }
        const std::string& key = detail::Token(tokens, 1);
        const auto price = tokens.size() > 4 ? ReadNumber(tokens[4], decimalSeparator) : std::nullopt;
        if (price && *price == 0) {
            // No trade: nothing recorded; 0.00, then the prices above the key, else the close.
            const auto previousClose = ReadNumber(detail::Token(tokens, 3), decimalSeparator);
            if (!previousClose)
                throw EngineError("'" + detail::Token(tokens, 3) + "' is not a valid floating point value");
            CheckedDivide(CheckedSubtract(0, *previousClose), *previousClose);
            tickerText += FormatTwoDecimals(0, decimalSeparator) + " | ";
            int shown = 0;
            for (long long k = history.IndexOf(key) - 1; k >= 0 && shown < 6; --k, ++shown) {
                const long double recorded = ReadNumber(history.At(k), decimalSeparator).value_or(-1.0L);
                if (recorded == -1.0L)
                    break;
                tickerText += history.At(k) + ",";
            }
            if (shown == 0)
                tickerText += detail::Token(tokens, 3) + ",";
            tickerText += "\r\n";
            continue;
        }
        long long p = history.IndexOf(key);
        if (p < 0) {
            history.Append(key);
            p = history.Count() - 1;
        }
        history.Insert(p, detail::Token(tokens, 4));

        for (long long k = p;; --k) {
            const std::string& entry = history.At(k);
            const long double price = ReadNumber(entry, decimalSeparator).value_or(-1.0L);
            if (price == -1.0L)
                break;
            if (k == p) {
                const auto previousClose = ReadNumber(detail::Token(tokens, 3), decimalSeparator);
                if (!previousClose)
                    throw EngineError("'" + detail::Token(tokens, 3) + "' is not a valid floating point value");
                const long double change = CheckedMultiply(
                    CheckedDivide(CheckedSubtract(price, *previousClose), *previousClose), 100.0L);
                tickerText += FormatTwoDecimals(change, decimalSeparator);
                tickerText += " | ";
            }
            tickerText += entry;
            tickerText += ',';
            if (p - k >= 5 || k - 1 < 0)
                break;
        }
        tickerText += "\r\n";
    }
    return tickerText;
}

} // namespace varnex::oracle
