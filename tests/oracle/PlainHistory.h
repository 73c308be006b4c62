#pragma once
// The price history as a plain list of lines, and the refresh's update step on it written with
// list indexes, step for step as the behaviour is described. Kept as the oracle that the compact
// history must match, and as the baseline of the benchmarks.

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/QuoteRefresh.h"
#include "engine/Text.h"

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
} // namespace detail

inline std::string UpdateHistoryFromReply(PlainPriceHistory& history, std::string_view body, char decimalSeparator)
{
    std::string tickerText;
    for (const auto& rawLine : SplitLines(body)) {
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            continue;
        const auto tokens = SplitQuoteLine(line);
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
