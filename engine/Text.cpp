/*
 * Cuts, joins, compares and converts text byte by byte, so no result depends on the process
 * locale. Line cutting is left to ForEachLine, and LineList's search goes through SameText, which
 * compares what FoldCase returns. The functions share no state; LineList checks its signed indexes
 * before they reach the vector.
 */
#include "engine/Text.h"

#include "engine/Errors.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace varnex::engine {

// Knows nothing of GBK pairs, so a trail byte of 0x41..0x5A would change too; FoldCase is the one
// that steps over them.
std::string LowerAscii(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = ToAsciiLower(c);
    return lowered;
}

std::string GbkToUtf8(std::string_view gbk)
{
    std::string utf8;
    if (gbk.empty())
        return utf8;
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw EngineError("GBK text cannot be decoded: this system's iconv has no GBK");
    // A two-byte character needs at most 3 bytes and a replaced byte exactly 3, so the output
    // cannot run out.
    utf8.resize(gbk.size() * 3); // at most 3 bytes of UTF-8 for each byte read
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char* out = utf8.data();
    size_t outLeft = utf8.size();
    while (inLeft > 0) {
        // On failure iconv leaves in at the first byte it could not convert, with everything
        // before it already written, so the loop resumes from there.
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen with the room above
        // Not GBK, or cut off at the end: one replacement character for the first byte.
        ++in;
        --inLeft;
        if (outLeft >= 3) {
            std::memcpy(out, "\xEF\xBF\xBD", 3);
            out += 3;
            outLeft -= 3;
        }
    }
    iconv_close(converter);
    // outLeft is the unused tail. "A" and a lone 0x81 get 6 bytes of room, use 1 + 3, and leave 2
    // to cut.
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}


std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string text;
    text.reserve(total);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The result points into the caller's buffer. The casts matter where char is signed: bytes from
// 0x80 would be negative and get trimmed.
std::string_view Trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    const size_t size = folded.size();
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        // A trail byte can have the value of a letter: in 0x81 0x61 the 0x61 must not become 0x41.
        // A lead byte at the very end just ends the loop.
        if (c >= 0x81 && c <= 0xFE)
            ++i; // the trail byte of a GBK character stays as it is, whatever it looks like
        else
            folded[i] = ToAsciiUpper(folded[i]);
    }
    return folded;
}

bool SameText(std::string_view a, std::string_view b)
{
    // Folding keeps the length, so unequal sizes settle the answer without building two strings.
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

const std::string& LineList::At(long long index) const
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    return m_lines[static_cast<size_t>(index)];
}

void LineList::Insert(long long index, std::string line)
{
    // Unlike At, an index equal to Count() is valid here and appends.
    if (index < 0 || index > Count())
        throw ListIndexError(index);
    m_lines.insert(m_lines.begin() + index, std::move(line));
}

long long LineList::IndexOf(std::string_view text) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (SameText(m_lines[i], text))
            return static_cast<long long>(i);
    return -1;
}

std::string NarrowWidth(std::string_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size()) {
            const auto first = static_cast<unsigned char>(text[i]);
            const auto second = static_cast<unsigned char>(text[i + 1]);
            const auto third = static_cast<unsigned char>(text[i + 2]);
            // The two ranges are U+FF01..U+FF3F and U+FF40..U+FF5E, which UTF-8 splits between
            // second bytes 0xBC and 0xBD.
            if (first == 0xEF && ((second == 0xBC && third >= 0x81 && third <= 0xBF) || (second == 0xBD && third >= 0x80 && third <= 0x9E))) {
                // U+FF01 + n is ASCII 0x21 + n.
                const int codePoint = ((second & 0x3F) << 6) | (third & 0x3F);
                // For EF BC A1 the low bits are 0xF21, and 0xF21 - 0xF01 + 0x21 = 0x41, "A".
                narrow += static_cast<char>(codePoint - 0xF01 + 0x21); // the low 12 bits of U+FF01
                i += 2;
                continue;
            }
            if (first == 0xE3 && second == 0x80 && third == 0x80) {
                narrow += ' ';
                i += 2;
                continue;
            }
        }
        narrow += text[i];
    }
    return narrow;
}

} // namespace varnex::engine
