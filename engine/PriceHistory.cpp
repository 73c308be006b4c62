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
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
}

// Append-only storage for entries added at run time: length-prefixed texts in large blocks.
struct PriceHistory::Arena
{
    static constexpr size_t BlockSize = size_t(1) << 20;

    uint64_t Add(std::string_view text)
    {
        const size_t need = sizeof(uint32_t) + text.size();
        if (blocks.empty() || used + need > capacity) {
            capacity = std::max(BlockSize, need);
            blocks.push_back(std::make_unique<char[]>(capacity));
            used = 0;
        }
        char* at = blocks.back().get() + used;
        const auto length = static_cast<uint32_t>(text.size());
        std::memcpy(at, &length, sizeof length);
        std::memcpy(at + sizeof length, text.data(), text.size());
        const uint64_t ref = (uint64_t(blocks.size() - 1) << 32) | used;
        used += need;
        return ref;
    }

    std::string_view Get(uint64_t ref) const
    {
        const char* at = blocks[ref >> 32].get() + (ref & 0xFFFFFFFFu);
        uint32_t length = 0;
        std::memcpy(&length, at, sizeof length);
        return {at + sizeof length, length};
    }

    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = 0;
    size_t capacity = 0;
};

PriceHistory::PriceHistory()
    : m_arena(std::make_unique<Arena>())
{
}

PriceHistory::~PriceHistory() = default;
PriceHistory::PriceHistory(PriceHistory&&) noexcept = default;
PriceHistory& PriceHistory::operator=(PriceHistory&&) noexcept = default;

void PriceHistory::Load(std::string text)
{
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text.resize(static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        throw EngineError("The price history is larger than 4 GiB");

    *this = PriceHistory();
    m_file = std::move(text);
    const char* data = m_file.data();
    const size_t size = m_file.size();
    // Room for lines of five bytes and more; pages of the part left unused are never touched.
    m_base.reserve(size / 5 + 16);

    // Lines split at CR LF, lone LF or lone CR. Bytes above CR are never breaks, which keeps the
    // scan of a large file to one comparison per byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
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
        AddFileLine(start, end);
        if (end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n') {
            start = end + 2;
        } else {
            m_fileClean = false; // LF, CR or no break at the end: the text is rewritten line by line
            start = end + 1;
        }
    }
    m_fileCount = static_cast<uint32_t>(m_base.size());
}

void PriceHistory::AddFileLine(size_t start, size_t end)
{
    const auto index = static_cast<uint32_t>(m_base.size());
    m_base.push_back(static_cast<uint32_t>(start));
    const std::string_view line(m_file.data() + start, end - start);
    if (!LooksNumeric(line))
        IndexIfFirst(line, Pos{index, -1});
}

void PriceHistory::IndexIfFirst(std::string_view entry, Pos pos)
{
    const auto [it, inserted] = m_index.try_emplace(FoldCase(entry), pos);
    if (!inserted && IsEarlier(pos, it->second))
        it->second = pos;
}

bool PriceHistory::IsEarlier(Pos a, Pos b) const
{
    // A run inserted before base entry n comes after base entry n-1 and before base entry n.
    if (a.base != b.base)
        return a.base < b.base;
    const int64_t orderA = a.run < 0 ? std::numeric_limits<int64_t>::max() : a.run;
    const int64_t orderB = b.run < 0 ? std::numeric_limits<int64_t>::max() : b.run;
    return orderA < orderB;
}

std::string_view PriceHistory::Entry(Pos pos) const
{
    if (pos.run >= 0)
        return m_arena->Get(m_before.at(pos.base)[static_cast<size_t>(pos.run)]);
    if (pos.base >= m_fileCount)
        return m_appended[pos.base - m_fileCount];
    const char* data = m_file.data();
    const size_t size = m_file.size();
    size_t end = m_base[pos.base];
    while (end < size && data[end] != '\r' && data[end] != '\n')
        ++end;
    return {data + m_base[pos.base], end - m_base[pos.base]};
}

std::optional<PriceHistory::Pos> PriceHistory::Find(std::string_view key) const
{
    if (LooksNumeric(key))
        return ScanFromTop(key);
    const auto found = m_index.find(FoldCase(key));
    if (found == m_index.end())
        return std::nullopt;
    return found->second;
}

std::optional<PriceHistory::Pos> PriceHistory::ScanFromTop(std::string_view key) const
{
    for (uint32_t b = 0; b < m_base.size(); ++b) {
        if (const auto run = m_before.find(b); run != m_before.end()) {
            for (size_t r = 0; r < run->second.size(); ++r)
                if (SameText(m_arena->Get(run->second[r]), key))
                    return Pos{b, static_cast<int64_t>(r)};
        }
        if (SameText(Entry(Pos{b, -1}), key))
            return Pos{b, -1};
    }
    return std::nullopt;
}

PriceHistory::Pos PriceHistory::Append(std::string_view entry)
{
    if (m_base.size() >= std::numeric_limits<uint32_t>::max())
        throw EngineError("The price history is full");
    const Pos pos{static_cast<uint32_t>(m_base.size()), -1};
    m_base.push_back(static_cast<uint32_t>(m_appended.size()));
    m_appended.emplace_back(entry);
    if (!LooksNumeric(entry))
        IndexIfFirst(entry, pos);
    return pos;
}

PriceHistory::Pos PriceHistory::InsertBefore(Pos pos, std::string_view entry)
{
    auto& run = m_before[pos.base];
    const uint64_t ref = m_arena->Add(entry);
    Pos inserted{pos.base, 0};
    if (pos.run < 0) {
        // The usual case: before a key, at the end of the run that precedes it.
        run.push_back(ref);
        inserted.run = static_cast<int64_t>(run.size() - 1);
    } else {
        // Before an entry that was itself inserted: the entries after it in the run move down one.
        run.insert(run.begin() + pos.run, ref);
        inserted.run = pos.run;
        for (auto& [folded, first] : m_index)
            if (first.base == pos.base && first.run >= pos.run)
                ++first.run;
    }
    ++m_insertedCount;
    if (!LooksNumeric(entry))
        IndexIfFirst(entry, inserted);
    return inserted;
}

std::optional<PriceHistory::Pos> PriceHistory::Prev(Pos pos) const
{
    if (pos.run > 0)
        return Pos{pos.base, pos.run - 1};
    if (pos.run < 0) {
        if (const auto run = m_before.find(pos.base); run != m_before.end() && !run->second.empty())
            return Pos{pos.base, static_cast<int64_t>(run->second.size() - 1)};
    }
    if (pos.base == 0)
        return std::nullopt;
    return Pos{pos.base - 1, -1};
}

void PriceHistory::AppendBaseRun(uint32_t first, uint32_t last,
                                 const std::function<void(std::string_view)>& sink) const
{
    // Lines of a clean file are already in the stored form: hand them over in one piece.
    const uint32_t fileLast = std::min(last, m_fileCount);
    if (m_fileClean && first < fileLast) {
        const size_t begin = m_base[first];
        const size_t end = fileLast < m_fileCount ? m_base[fileLast] : m_file.size();
        sink(std::string_view(m_file.data() + begin, end - begin));
        first = fileLast;
    }
    for (uint32_t b = first; b < last; ++b) {
        sink(Entry(Pos{b, -1}));
        sink("\r\n");
    }
}

void PriceHistory::Write(const std::function<void(std::string_view)>& sink) const
{
    std::vector<uint32_t> runs;
    runs.reserve(m_before.size());
    for (const auto& [base, run] : m_before)
        if (!run.empty())
            runs.push_back(base);
    std::sort(runs.begin(), runs.end());
    uint32_t next = 0;
    for (const uint32_t base : runs) {
        AppendBaseRun(next, base, sink);
        for (const uint64_t ref : m_before.at(base)) {
            sink(m_arena->Get(ref));
            sink("\r\n");
        }
        next = base;
    }
    AppendBaseRun(next, static_cast<uint32_t>(m_base.size()), sink);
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
