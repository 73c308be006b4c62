#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnex::engine {

// The price history: groups of price entries (oldest first), each closed by its stock's key line.
// Nothing is ever removed; the whole list is "price.txt".
//
// It only grows, to millions of entries, so it is kept in a shape where a refresh costs the same
// at any size. The loaded file stays one buffer with an offset per line ("base" entries; keys of
// new stocks are appended to the base). Entries inserted at run time always go right before an
// existing entry, so they are kept as runs attached to that entry. A hash index finds the first
// entry equal to a key among the entries that cannot read as numbers; keys that look like numbers
// fall back to a scan from the top. The observable list is exactly the plain list of lines.
class PriceHistory
{
public:
    // Where an entry is: a base entry (run < 0) or entry `run` of the run inserted before base entry `base`.
    struct Pos
    {
        uint32_t base = 0;
        int64_t run = -1;
        bool operator==(const Pos&) const = default;
    };

    PriceHistory();
    ~PriceHistory();
    PriceHistory(PriceHistory&&) noexcept;
    PriceHistory& operator=(PriceHistory&&) noexcept;
    PriceHistory(const PriceHistory&) = delete;
    PriceHistory& operator=(const PriceHistory&) = delete;

    long long Count() const { return static_cast<long long>(m_base.size()) + m_insertedCount; }

    // First entry equal to key, ignoring letter case.
    std::optional<Pos> Find(std::string_view key) const;
    Pos Append(std::string_view entry);
    // Inserts before the entry at pos; returns the new entry's place.
    Pos InsertBefore(Pos pos, std::string_view entry);
    // The entry just above, if any.
    std::optional<Pos> Prev(Pos pos) const;
    std::string_view Entry(Pos pos) const;

    // Replaces the list with the lines of a text (the buffer is kept, not copied).
    void Load(std::string text);
    // The list as a text, every line followed by CR LF, in pieces.
    void Write(const std::function<void(std::string_view)>& sink) const;
    std::string Text() const;
    std::vector<std::string> Entries() const;

private:
    struct Arena;
    using FoldedIndex = std::unordered_map<std::string, Pos>;

    bool IsEarlier(Pos a, Pos b) const;
    void IndexIfFirst(std::string_view entry, Pos pos);
    void AddFileLine(size_t start, size_t end);
    std::optional<Pos> ScanFromTop(std::string_view key) const;
    void AppendBaseRun(uint32_t first, uint32_t last, const std::function<void(std::string_view)>& sink) const;

    std::string m_file;                 // the loaded text, cut at its first NUL
    bool m_fileClean = true;            // every line of m_file ends in CR LF
    uint32_t m_fileCount = 0;           // base entries that live in m_file
    std::vector<uint32_t> m_base;       // offsets into m_file, then indexes into m_appended
    std::vector<std::string> m_appended;
    std::unordered_map<uint32_t, std::vector<uint64_t>> m_before; // runs, as arena references
    std::unique_ptr<Arena> m_arena;
    long long m_insertedCount = 0;
    FoldedIndex m_index;                // folded text -> first entry, for entries that cannot be numbers
};

// True when the text is empty or starts like a number (a digit, a sign, '.', ',' or a blank).
// Such entries, the prices, stay out of the hash index; a key of that shape is searched by a scan.
// Letter case never changes the answer, so entries that compare equal are always treated alike.
bool LooksNumeric(std::string_view text);

} // namespace varnex::engine
