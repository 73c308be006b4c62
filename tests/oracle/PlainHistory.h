#pragma once
// The price history as a plain list of lines, and the refresh's update step on it written with
// list indexes, step for step as the behaviour is described. Kept as the oracle that the compact
// history must match, and as the baseline of the benchmarks.

#include "engine/Errors.h" // the error types that the differential tests compare, and nothing else

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Nothing of the engine's own helpers is used here: the lines, the tokens, the numbers and their
// formatting are worked out again below, plainly and slowly, so that the differential tests and
// the fuzzer check those helpers too.
namespace varnex::oracle {

using engine::EngineError;
using engine::ListIndexError;

namespace plain {

// The lines of a text: cut at CR LF, a lone LF or a lone CR; a break at the end adds no empty
// line; a NUL byte ends the text.
inline std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            current += c;
            open = true;
            continue;
        }
        lines.push_back(current);
        current.clear();
        open = false;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    if (open)
        lines.push_back(current);
    return lines;
}

// Bytes 0x00 to 0x20 off both ends.
inline std::string_view Trim(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    return text;
}

// Keys compare with ASCII letters folded; a GBK character (a lead byte 0x81 to 0xFE and the byte
// after it) compares as it is.
inline std::string Folded(std::string_view text)
{
    std::string folded;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE) {
            folded += text[i];
            if (i + 1 < text.size())
                folded += text[++i];
        } else {
            folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
    }
    return folded;
}

inline bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
}

// The tokens of a reply line as the first reading sees them: blanks and one comma part tokens; a
// token in quotes runs to the next lone quote (or the end), a doubled quote in it standing for
// one; a comma that ends the line leaves one more, empty token.
inline std::vector<std::string> Tokens(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsBlank(line[i]))
        ++i;
    while (i < n) {
        std::string token;
        if (line[i] == '"') {
            for (++i; i < n; ++i) {
                if (line[i] == '"' && !(i + 1 < n && line[i + 1] == '"'))
                    break;
                token += line[i];
                if (line[i] == '"')
                    ++i; // the second of a doubled quote
            }
            if (i < n)
                ++i;
        } else {
            while (i < n && line[i] != ',' && !IsBlank(line[i]))
                token += line[i++];
        }
        tokens.push_back(token);
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i < n && line[i] == ',') {
            ++i;
            if (i == n)
                tokens.emplace_back();
            while (i < n && IsBlank(line[i]))
                ++i;
        }
    }
    return tokens;
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as the replies and the history write it: blanks (spaces) around, a sign, digits with
// one decimal separator (digits on at least one side, or the separator alone), an exponent
// "e"/"E" with a sign and digits. Its value is the nearest one; out of range it is no number,
// unless a negative exponent made it too small, which reads as zero.
inline std::optional<long double> Number(std::string_view text, char separator)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string c; // the same number as the C library reads it
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        c += text[i++];
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
        c += text[i++];
        digits = true;
    }
    bool point = false;
    if (i < text.size() && text[i] == separator) {
        point = true;
        c += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            c += text[i++];
            digits = true;
        }
    }
    if (!digits && !point)
        return std::nullopt;
    if (!digits)
        c += '0'; // the separator alone is zero
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            c += text[i++];
        }
        if (i == text.size() || !IsDigit(text[i]))
            return std::nullopt;
        while (i < text.size() && IsDigit(text[i]))
            c += text[i++];
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    errno = 0;
    const long double value = strtold_l(c.c_str(), nullptr, cLocale);
    if (errno == ERANGE)
        return negativeExponent ? std::optional<long double>(c[0] == '-' ? -0.0L : 0.0L) : std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Two decimals of a value, rounded half away from zero from its 18 significant digits; no sign
// on zero.
inline std::string TwoDecimals(long double value, char separator)
{
    if (!std::isfinite(value))
        throw EngineError("Invalid floating point operation");
    char printed[80];
    std::snprintf(printed, sizeof printed, "%.17Le", value); // d.ddddddddddddddddde+x
    const std::string form = printed;
    const size_t e = form.find('e');
    std::string digits;
    for (size_t k = 0; k < e; ++k)
        if (IsDigit(form[k]))
            digits += form[k];
    const long long integerDigits = std::atoll(form.c_str() + e + 1) + 1;
    std::string whole, fraction;
    if (integerDigits <= 0) {
        whole = "0";
        fraction = std::string(static_cast<size_t>(-integerDigits), '0') + digits;
    } else if (integerDigits >= static_cast<long long>(digits.size())) {
        whole = digits + std::string(static_cast<size_t>(integerDigits) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<size_t>(integerDigits));
        fraction = digits.substr(static_cast<size_t>(integerDigits));
    }
    fraction += "000";
    std::string cents = whole + fraction.substr(0, 2); // the value in cents, as digits
    if (fraction[2] >= '5') {
        size_t k = cents.size();
        while (k > 0 && cents[k - 1] == '9')
            cents[--k] = '0';
        if (k == 0)
            cents.insert(cents.begin(), '1');
        else
            ++cents[k - 1];
    }
    while (cents.size() > 3 && cents.front() == '0')
        cents.erase(cents.begin());
    const bool zero = cents.find_first_not_of('0') == std::string::npos;
    return (printed[0] == '-' && !zero ? "-" : "") + cents.substr(0, cents.size() - 2) + separator + cents.substr(cents.size() - 2);
}

// The percent change of a price against a close, or nothing where the refresh's arithmetic
// fails: no infinities, no NaN, no division by zero.
inline std::optional<long double> PercentChange(long double price, long double close)
{
    const long double difference = price - close;
    if (!std::isfinite(difference) || close == 0)
        return std::nullopt;
    const long double ratio = difference / close;
    if (!std::isfinite(ratio) || !std::isfinite(ratio * 100.0L))
        return std::nullopt;
    return ratio * 100.0L;
}

} // namespace plain

class PlainPriceHistory
{
public:
    long long Count() const { return static_cast<long long>(m_lines.size()); }
    const std::string& At(long long index) const
    {
        if (index < 0 || index >= Count())
            throw ListIndexError(index);
        return m_lines[static_cast<size_t>(index)];
    }
    long long IndexOf(std::string_view key) const
    {
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].size() == key.size() && plain::Folded(m_lines[i]) == plain::Folded(key))
                return static_cast<long long>(i);
        return -1;
    }
    void Append(std::string entry) { m_lines.push_back(std::move(entry)); }
    void Insert(long long index, std::string entry)
    {
        if (index < 0 || index > Count())
            throw ListIndexError(index);
        m_lines.insert(m_lines.begin() + index, std::move(entry));
    }
    void Load(std::string_view text) { m_lines = plain::Lines(text); }
    std::string Text() const
    {
        std::string text;
        for (const auto& line : m_lines)
            text += line + "\r\n";
        return text;
    }
    const std::vector<std::string>& Entries() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

namespace detail {
// The markets whose lines are cut at the commas inside the quotes, as the rules are written:
// Hong Kong "hk" or "rt_hk" + 5 digits or 1 to 8 capitals; the US "gb_" + 1 to 7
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
inline bool IsSymbolChar(char c) { return (c >= 'a' && c <= 'z') || IsCapital(c) || IsDigitChar(c) || c == '.' || c == '-' || c == '$'; }

// 0: Shanghai/Shenzhen/Beijing, 1: Hong Kong, 2: US, -1: none.
inline int MarketOf(std::string_view code)
{
    if ((PrefixIs(code, "sh") || PrefixIs(code, "sz") || PrefixIs(code, "bj")) && AllOf(code.substr(2), 6, 6, IsDigitChar))
        return 0;
    if (PrefixIs(code, "hk") && (AllOf(code.substr(2), 5, 5, IsDigitChar) || AllOf(code.substr(2), 1, 8, IsCapital)))
        return 1;
    if (PrefixIs(code, "rt_hk") && (AllOf(code.substr(5), 5, 5, IsDigitChar) || AllOf(code.substr(5), 1, 8, IsCapital)))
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
        name = plain::Trim(name.substr(3));
    name = plain::Trim(name);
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

// The code a line's variable names: its longest part after a '_' (or the whole) that is a code,
// else what follows its last '_'.
inline std::string CodeOfVariable(std::string_view name)
{
    for (size_t from = 0; from <= name.size(); ++from) {
        if (from > 0 && name[from - 1] != '_')
            continue;
        if (MarketOf(name.substr(from)) >= 0)
            return std::string(name.substr(from));
    }
    const size_t underscore = name.rfind('_');
    return std::string(underscore == std::string_view::npos ? name : name.substr(underscore + 1));
}

// "0", "0.0000": a zero as the service writes one.
inline bool IsZeroText(std::string_view text)
{
    int zeros = 0;
    int points = 0;
    for (const char c : text) {
        if (c == '0')
            ++zeros;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return zeros > 0 && points <= 1;
}

// The fields of a quoted line, read a character at a time: what follows the first '"' after the
// '=' up to the line's last '"' (to its end when no other follows), split at every comma.
inline std::vector<std::string> QuotedFields(std::string_view line)
{
    std::string inside;
    bool equalsSeen = false;
    bool opened = false;
    for (const char c : line) {
        if (opened)
            inside += c;
        else if (equalsSeen && c == '"')
            opened = true;
        else if (c == '=')
            equalsSeen = true;
    }
    for (size_t i = inside.size(); i-- > 0;)
        if (inside[i] == '"') { // the line's last quote ends the value
            inside.resize(i);
            break;
        }
    std::vector<std::string> fields;
    if (inside.empty())
        return fields;
    fields.emplace_back();
    for (const char c : inside) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}
} // namespace detail

// The refresh's update: the ticker text, or nothing for a refused reply. A line that cannot be
// read (short of its fields, an empty quote, a placeholder of an unknown US symbol, a price or a
// close that is not a number or a close of zero) shows "CODE --" and records nothing; a reply in
// which no line reads, and one at least for another reason than an unknown code, is refused.
inline std::optional<std::string> RefreshedText(PlainPriceHistory& history, std::string_view body, char decimalSeparator)
{
    std::string tickerText;
    bool anyRead = false;
    bool refusing = false;
    for (const auto& rawLine : plain::Lines(body)) {
        const std::string_view line = plain::Trim(rawLine);
        if (line.empty())
            continue;
        std::string variable;
        const auto market = detail::QuotedMarketOf(line, variable);
        {
            // The variable as the line names it, for its code.
            const size_t equals = line.find('=');
            std::string_view name = equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
            if (name.size() > 3 && name.substr(0, 3) == "var" && static_cast<unsigned char>(name[3]) >= 1
                && static_cast<unsigned char>(name[3]) <= 32)
                name = plain::Trim(name.substr(3));
            variable = std::string(plain::Trim(name));
        }
        const std::string code = detail::CodeOfVariable(variable);
        const auto faulty = [&](bool unknownCode) {
            refusing = refusing || !unknownCode;
            tickerText += code + " --\r\n";
        };
        std::vector<std::string> tokens;
        if (market) {
            // Read as the first reading would see it: the key, then the close at 3 and the price at 4.
            const auto fields = detail::QuotedFields(line);
            if (fields.size() <= market->needed) {
                faulty(fields.empty());
                continue;
            }
            std::string key = variable;
            if (market->price == 1) // the US: a class letter after '.'
                for (char& c : key)
                    if (c == '$')
                        c = '.';
            tokens = {"var", key, "", std::string(plain::Trim(fields[market->previousClose])), std::string(plain::Trim(fields[market->price]))};
            if (market->price == 1 && detail::IsZeroText(tokens[3])) {
                faulty(true);
                continue;
            }
        } else {
            tokens = plain::Tokens(line);
            if (tokens.size() < 5) {
                const size_t equals = tokens.size() == 2 ? tokens[1].find('=') : std::string::npos;
                faulty(equals != std::string::npos && tokens[1].compare(equals, 3, "=\"\"") == 0);
                continue;
            }
        }
        const std::string& key = tokens[1];
        const auto price = plain::Number(tokens[4], decimalSeparator);
        // A price is a number of at most 20 digits after its leading zeros (an exponent's not
        // counted).
        int digits = 0;
        bool leading = true;
        for (const char c : tokens[4]) {
            if (c == 'e' || c == 'E')
                break;
            if (c >= '1' && c <= '9')
                leading = false;
            if (c >= '0' && c <= '9' && !leading)
                ++digits;
        }
        if (!price || digits > 20) {
            faulty(false);
            continue;
        }
        const auto previousClose = plain::Number(tokens[3], decimalSeparator);
        // No trade may come with a close of zero (a halted stock); a trade needs a close to go by.
        const bool noClose = *price == 0 && previousClose && *previousClose == 0;
        const auto change = previousClose ? plain::PercentChange(*price, *previousClose) : std::nullopt;
        if (*price != -1.0L && !noClose && !change) {
            faulty(false);
            continue;
        }
        anyRead = true;
        long long p = history.IndexOf(key);
        const bool numberLike = key.empty() || std::string_view("0123456789+-., ").find(key.front()) != std::string_view::npos;
        if (const size_t quote = key.find('"');
            p < 0 && !market && quote != std::string::npos && !numberLike && detail::MarketOf(code) == 0) {
            // A Shanghai, Shenzhen or Beijing stock worded otherwise: the first key of its code (a key
            // that could be read as a number only as itself).
            const std::string prefix = plain::Folded(key.substr(0, quote + 1));
            for (long long i = 0; i < history.Count() && p < 0; ++i)
                if (history.At(i).size() >= prefix.size() && plain::Folded(history.At(i).substr(0, prefix.size())) == prefix)
                    p = i;
        }
        if (*price == 0) {
            // No trade: nothing recorded; 0.00, then the prices above the key, else the close, else
            // (a close of zero) the code and a dash.
            std::string shownPrices;
            int shown = 0;
            for (long long k = p - 1; k >= 0 && shown < 6; --k, ++shown) {
                const long double recorded = plain::Number(history.At(k), decimalSeparator).value_or(-1.0L);
                if (recorded == -1.0L)
                    break;
                shownPrices += history.At(k) + ",";
            }
            if (shown == 0 && noClose)
                tickerText += code + " --\r\n";
            else
                tickerText += plain::TwoDecimals(0, decimalSeparator) + " | " + (shown == 0 ? tokens[3] + "," : shownPrices) + "\r\n";
            continue;
        }
        if (p < 0) {
            history.Append(key);
            p = history.Count() - 1;
        }
        history.Insert(p, tokens[4]);
        for (long long k = p; *price != -1.0L; --k) {
            const std::string& entry = history.At(k);
            if (plain::Number(entry, decimalSeparator).value_or(-1.0L) == -1.0L)
                break;
            if (k == p) {
                tickerText += plain::TwoDecimals(*change, decimalSeparator);
                tickerText += " | ";
            }
            tickerText += entry;
            tickerText += ',';
            if (p - k >= 5 || k - 1 < 0)
                break;
        }
        tickerText += "\r\n";
    }
    if (!anyRead && refusing)
        return std::nullopt;
    return tickerText;
}

// The same, a refused reply thrown.
inline std::string UpdateHistoryFromReply(PlainPriceHistory& history, std::string_view body, char decimalSeparator)
{
    std::optional<std::string> text = RefreshedText(history, body, decimalSeparator);
    if (!text)
        throw EngineError("The reply is refused");
    return std::move(*text);
}

} // namespace varnex::oracle
