#pragma once
// Template body of UpdateHistoryFromReply, so the test oracle runs the very same steps.

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/Text.h"

namespace varnex::engine {

namespace detail {
inline const std::string& Token(const std::vector<std::string>& tokens, size_t index)
{
    if (index >= tokens.size())
        throw ListIndexError(static_cast<long long>(index));
    return tokens[index];
}
} // namespace detail

template <class History>
std::string UpdateHistoryFromReply(History& history, std::string_view body, char decimalSeparator)
{
    std::string tickerText;
    for (const auto& rawLine : SplitLines(body)) {
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            continue;
        const auto tokens = SplitQuoteLine(line);
        const std::string& key = detail::Token(tokens, 1);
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

} // namespace varnex::engine
