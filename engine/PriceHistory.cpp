#include "engine/PriceHistory.h"

#include "engine/Errors.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace varnex::engine {

bool LooksNumeric(std::string_view text)
{
    if (text.empty())
        return true;
    const char c = text.front();
    return IsAsciiDigit(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
}

namespace {

constexpr std::string_view LineBreak = "\r\n";

inline bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// One byte of FoldCase's result, walking a text from its start; trail carries the GBK state.
inline unsigned char FoldedByte(char ch, bool& trail)
{
    const auto c = static_cast<unsigned char>(ch);
    if (trail) {
        trail = false;
        return c;
    }
    if (c >= 0x81 && c <= 0xFE)
        trail = true;
    else if (IsAsciiLower(char(c)))
        return static_cast<unsigned char>(c - 'a' + 'A');
    return c;
}

// Start of the entry that ends (with its CR LF) right before offset `end` of a run.
size_t RunEntryStartBefore(const std::vector<char>& run, size_t end)
{
    size_t start = end - LineBreak.size();
    while (start > 0 && run[start - 1] != '\n')
        --start;
    return start;
}

} // namespace

size_t PriceHistory::FoldedHash::operator()(std::string_view text) const
{
    uint64_t hash = 14695981039346656037ull;
    bool trail = false;
    for (const char c : text)
        hash = (hash ^ FoldedByte(c, trail)) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

bool PriceHistory::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    // Folding keeps the length, and folding a folded text changes nothing.
    if (a.size() != b.size())
        return false;
    bool trailA = false;
    bool trailB = false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldedByte(a[i], trailA) != FoldedByte(b[i], trailB))
            return false;
    return true;
}

void PriceHistory::Load(std::string text)
{
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        text.resize(static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
        text.shrink_to_fit();
    }
    if (text.size() >= AppendedBase)
        throw EngineError("The price history is too large");

    *this = PriceHistory();
    m_file = std::move(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_file.data());
    const size_t size = m_file.size();

    // Lines split at CR LF, lone LF or lone CR. Bytes above CR are never breaks, which keeps the
    // scan of a large file to one comparison per byte. Only lines that cannot be prices are kept
    // track of (in the index); for the rest the count is all there is.
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && bytes[end] > '\r')
            ++end;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
            while (end < size && bytes[end] > '\r')
                ++end;
        }
        ++m_fileLines;
        const std::string_view line(m_file.data() + start, end - start);
        if (!LooksNumeric(line))
            IndexIfFirst(line, Pos{start, -1});
        if (end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n') {
            start = end + 2;
        } else {
            m_fileClean = false; // LF, CR or no break at the end: the text is rewritten line by line
            start = end + 1;
        }
    }
}

void PriceHistory::IndexIfFirst(std::string_view entry, Pos pos)
{
    const auto found = m_index.find(entry);
    if (found == m_index.end())
        m_index.emplace(FoldCase(entry), pos);
    else if (IsEarlier(pos, found->second))
        found->second = pos;
}

bool PriceHistory::IsEarlier(Pos a, Pos b) const
{
    // A run inserted before a base entry comes after the base entry above and before this one.
    if (a.base != b.base)
        return a.base < b.base;
    const int64_t orderA = a.run < 0 ? std::numeric_limits<int64_t>::max() : a.run;
    const int64_t orderB = b.run < 0 ? std::numeric_limits<int64_t>::max() : b.run;
    return orderA < orderB;
}

std::string_view PriceHistory::BaseEntry(uint64_t base) const
{
    if (base >= AppendedBase)
        return m_appended[base - AppendedBase];
    const char* data = m_file.data();
    size_t end = base;
    while (end < m_file.size() && !IsBreak(data[end]))
        ++end;
    return {data + base, end - base};
}

std::string_view PriceHistory::Entry(Pos pos) const
{
    if (pos.run < 0)
        return BaseEntry(pos.base);
    const RunBytes& run = m_runs.at(pos.base);
    const char* begin = run.data() + pos.run;
    const char* end = static_cast<const char*>(std::memchr(begin, '\r', run.size() - static_cast<size_t>(pos.run)));
    return {begin, static_cast<size_t>(end - begin)};
}

std::optional<uint64_t> PriceHistory::BaseAbove(uint64_t base) const
{
    if (base >= AppendedBase) {
        if (base > AppendedBase)
            return base - 1;
        if (m_fileLines == 0)
            return std::nullopt;
        base = m_file.size(); // the last line of the file, found like any line above
        const char* data = m_file.data();
        // A file whose last line has no break: that line starts after the last break.
        if (base > 0 && !IsBreak(data[base - 1])) {
            size_t start = base;
            while (start > 0 && !IsBreak(data[start - 1]))
                --start;
            return start;
        }
    }
    if (base == 0)
        return std::nullopt;
    const char* data = m_file.data();
    // The break that ends the line above: CR LF, or a lone LF or CR.
    size_t end = base - 1;
    if (data[end] == '\n' && end > 0 && data[end - 1] == '\r')
        --end;
    size_t start = end;
    while (start > 0 && !IsBreak(data[start - 1]))
        --start;
    return start;
}

std::optional<PriceHistory::Pos> PriceHistory::Prev(Pos pos) const
{
    if (pos.run > 0)
        return Pos{pos.base, static_cast<int64_t>(RunEntryStartBefore(m_runs.at(pos.base), static_cast<size_t>(pos.run)))};
    if (pos.run < 0) {
        if (const auto run = m_runs.find(pos.base); run != m_runs.end() && !run->second.empty())
            return Pos{pos.base, static_cast<int64_t>(RunEntryStartBefore(run->second, run->second.size()))};
    }
    const auto above = BaseAbove(pos.base);
    if (!above)
        return std::nullopt;
    return Pos{*above, -1};
}

std::optional<PriceHistory::Pos> PriceHistory::Find(std::string_view key) const
{
    if (LooksNumeric(key))
        return ScanFromTop(key);
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    return found->second;
}

std::optional<PriceHistory::Pos> PriceHistory::FindStartingWith(std::string_view prefix) const
{
    std::optional<Pos> earliest;
    for (const auto& [text, pos] : m_index)
        if (text.size() >= prefix.size() && FoldedEqual()(std::string_view(text).substr(0, prefix.size()), prefix)
            && (!earliest || IsEarlier(pos, *earliest)))
            earliest = pos;
    return earliest;
}

std::optional<PriceHistory::Pos> PriceHistory::ScanFromTop(std::string_view key) const
{
    const auto inRun = [&](uint64_t base) -> std::optional<Pos> {
        const auto run = m_runs.find(base);
        if (run == m_runs.end())
            return std::nullopt;
        for (size_t at = 0; at < run->second.size();) {
            const Pos pos{base, static_cast<int64_t>(at)};
            const std::string_view entry = Entry(pos);
            if (SameText(entry, key))
                return pos;
            at += entry.size() + LineBreak.size();
        }
        return std::nullopt;
    };
    const char* data = m_file.data();
    const size_t size = m_file.size();
    size_t start = 0;
    for (long long line = 0; line < m_fileLines; ++line) {
        if (const auto pos = inRun(start))
            return pos;
        size_t end = start;
        while (end < size && !IsBreak(data[end]))
            ++end;
        if (SameText(std::string_view(data + start, end - start), key))
            return Pos{start, -1};
        start = (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ? end + 2 : end + 1;
    }
    for (size_t i = 0; i < m_appended.size(); ++i) {
        if (const auto pos = inRun(AppendedBase + i))
            return pos;
        if (SameText(m_appended[i], key))
            return Pos{AppendedBase + i, -1};
    }
    return std::nullopt;
}

PriceHistory::Pos PriceHistory::Append(std::string_view entry)
{
    const Pos pos{AppendedBase + m_appended.size(), -1};
    m_appended.emplace_back(entry);
    if (!LooksNumeric(entry))
        IndexIfFirst(entry, pos);
    return pos;
}

PriceHistory::Pos PriceHistory::InsertBefore(Pos pos, std::string_view entry)
{
    RunBytes& run = m_runs[pos.base];
    const size_t need = entry.size() + LineBreak.size();
    if (run.size() + need > run.capacity())
        run.reserve(run.size() + need + std::max<size_t>(run.size() / 2, 64));
    // The usual case is before the base entry itself, at the end of its run.
    const size_t at = pos.run < 0 ? run.size() : static_cast<size_t>(pos.run);
    run.resize(run.size() + need);
    char* place = run.data() + at;
    std::memmove(place + need, place, run.size() - need - at);
    if (!entry.empty())
        std::memcpy(place, entry.data(), entry.size());
    std::memcpy(place + entry.size(), LineBreak.data(), LineBreak.size());
    if (pos.run >= 0) {
        // Before an entry that was itself inserted: the entries after it in the run move down.
        for (auto& [folded, first] : m_index)
            if (first.base == pos.base && first.run >= pos.run)
                first.run += static_cast<int64_t>(need);
    }
    ++m_insertedCount;
    const Pos inserted{pos.base, static_cast<int64_t>(at)};
    if (!LooksNumeric(entry))
        IndexIfFirst(entry, inserted);
    return inserted;
}

void PriceHistory::WriteFileLines(size_t begin, size_t end, const std::function<void(std::string_view)>& sink) const
{
    if (begin >= end)
        return;
    // Lines of a clean file are already in the stored form: hand them over in one piece.
    if (m_fileClean) {
        sink(std::string_view(m_file.data() + begin, end - begin));
        return;
    }
    const char* data = m_file.data();
    for (size_t start = begin; start < end;) {
        size_t stop = start;
        while (stop < m_file.size() && !IsBreak(data[stop]))
            ++stop;
        sink(std::string_view(data + start, stop - start));
        sink(LineBreak);
        start = (stop + 1 < m_file.size() && data[stop] == '\r' && data[stop + 1] == '\n') ? stop + 2 : stop + 1;
    }
}

void PriceHistory::Write(const std::function<void(std::string_view)>& sink) const
{
    std::vector<uint64_t> fileRuns;
    fileRuns.reserve(m_runs.size());
    for (const auto& [base, run] : m_runs)
        if (base < AppendedBase && !run.empty())
            fileRuns.push_back(base);
    std::sort(fileRuns.begin(), fileRuns.end());
    size_t next = 0; // the first file byte not yet written
    for (const uint64_t base : fileRuns) {
        WriteFileLines(next, base, sink);
        next = base;
        const RunBytes& run = m_runs.at(base);
        sink(std::string_view(run.data(), run.size()));
    }
    WriteFileLines(next, m_file.size(), sink);
    for (size_t i = 0; i < m_appended.size(); ++i) {
        if (const auto run = m_runs.find(AppendedBase + i); run != m_runs.end())
            sink(std::string_view(run->second.data(), run->second.size()));
        sink(m_appended[i]);
        sink(LineBreak);
    }
}

std::string PriceHistory::Text() const
{
    std::string text;
    Write([&text](std::string_view piece) { text += piece; });
    return text;
}

std::vector<std::string> PriceHistory::Entries() const
{
    return SplitLines(Text());
}

} // namespace varnex::engine
