#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

// Calls each(line) for every line of the text, as SplitLines cuts them, without copying.
template <typename Each>
void ForEachLine(std::string_view text, Each each)
{
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    size_t start = 0;
    const size_t size = text.size();
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        each(text.substr(start, end - start));
        if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n')
            end += 2;
        else if (end < size)
            ++end;
        start = end;
    }
}

// Splits at CR LF, lone LF or lone CR; a final break adds no empty line; a NUL byte ends the text.
std::vector<std::string> SplitLines(std::string_view text);

// Every line, the last one included, followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// Removes bytes 0x00..0x20 at both ends; bytes of 0x80 and above stay.
std::string_view Trim(std::string_view text);

// Case-blind comparison as the target systems do it for Chinese text: ASCII letters fold,
// the two bytes of a GBK double-byte character (lead 0x81..0xFE and the byte after it) compare exactly.
bool SameText(std::string_view a, std::string_view b);

// The text in the form SameText compares: ASCII letters in upper case, GBK characters untouched.
std::string FoldCase(std::string_view text);

// Calls each(number, line) for every line of a file of rules, one a line ("alert.txt",
// "holding.txt"): the line trimmed, or an empty view for a blank line or a '#' comment.
// The text without the UTF-8 byte-order mark that editors of other systems put first.
inline std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

// Full-width ASCII forms (U+FF01 to U+FF5E in UTF-8, as a Chinese input method types letters,
// digits and signs) as their ASCII, and the ideographic space (U+3000) as a blank; every other
// byte as it is.
std::string NarrowWidth(std::string_view text);
// Whether the text holds any of those forms.
inline bool HasWideForms(std::string_view text)
{
    for (size_t at = text.find_first_of("\xEF\xE3"); at != std::string_view::npos && at + 2 < text.size();
         at = text.find_first_of("\xEF\xE3", at + 1)) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if (text[at] == '\xEF' ? (second == 0xBC && third >= 0x81) || (second == 0xBD && third <= 0x9E)
                                : second == 0x80 && third == 0x80)
            return true;
    }
    return false;
}

// Each line of a file of one item a line, trimmed, with its number; empty for a blank line or a
// comment. Full-width forms read as their ASCII.
template <typename Each>
void ForEachRuleLine(std::string_view text, Each each)
{
    int number = 0;
    std::string narrowed;
    ForEachLine(WithoutByteOrderMark(text), [&](std::string_view line) {
        if (HasWideForms(line)) {
            narrowed = NarrowWidth(line);
            line = narrowed;
        }
        const std::string_view trimmed = Trim(line);
        each(++number, trimmed.empty() || trimmed.front() == '#' ? std::string_view() : trimmed);
    });
}

// One line of a file of one item a line: the item it holds, or nothing (a blank line, a comment
// starting with '#', or a fault). Fault is the file's own enumeration of what can be wrong, with None.
template <typename Item, typename Fault>
struct ItemLine
{
    int number = 0; // 1-based
    std::optional<Item> item;
    Fault fault = Fault::None;
    std::string token; // the token at fault, as written (empty when it is missing)
};

// A blank between the tokens of a rule: space or tab.
inline bool IsRuleBlank(char c)
{
    return c == ' ' || c == '\t';
}

// East Asian wide and full-width forms take two columns of a terminal or a name column; the
// half-width ones are narrow.
inline bool IsWideCharacter(char32_t c)
{
    return c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFFDC) && !(c >= 0x2000 && c < 0x2E80);
}

// ASCII character classes, whatever the locale: files, codes and replies are read byte by byte,
// and a GBK byte is never a letter or a digit.
inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

inline bool IsAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

inline bool IsAsciiLetterOrDigit(char c)
{
    return IsAsciiDigit(c) || IsAsciiUpper(c) || IsAsciiLower(c);
}

inline char ToAsciiLower(char c)
{
    return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char ToAsciiUpper(char c)
{
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// ASCII letters in lower case, other bytes as they are.
std::string LowerAscii(std::string_view text);

// GBK bytes, as the quote service sends names, in UTF-8. A byte sequence that is not GBK becomes
// U+FFFD and the decoding goes on after its first byte.
std::string GbkToUtf8(std::string_view gbk);

// An ordered list of byte strings with indexed access that fails like the platform's list does.
class LineList
{
public:
    LineList() = default;
    explicit LineList(std::vector<std::string> lines)
        : m_lines(std::move(lines))
    {
    }

    static LineList FromText(std::string_view text) { return LineList(SplitLines(text)); }
    std::string Text() const { return JoinLines(m_lines); }

    long long Count() const { return static_cast<long long>(m_lines.size()); }
    const std::string& At(long long index) const;
    void Append(std::string line) { m_lines.push_back(std::move(line)); }
    void Insert(long long index, std::string line);
    // Index of the first line equal to text under SameText, or -1.
    long long IndexOf(std::string_view text) const;

    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

} // namespace varnex::engine
