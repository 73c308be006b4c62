#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnex::engine {

// The price history: groups of price entries (oldest first), each closed by its stock's key line.
// Nothing is ever removed; the whole list is "price.txt".
//
// It only grows, to millions of entries, so it is kept close to its file's size and in a shape
// where a refresh costs the same at any size. The loaded file stays one buffer and nothing is
// kept per line: a walk only ever goes upwards from a key, and the line above is found by looking
// back for its break. Keys of new stocks are appended after the file. Entries inserted at run time
// always go right before an existing entry, nearly always a key, so they are kept as runs attached
// to that entry, each run one growing block of bytes in the file's own form (entry, CR LF). A hash
// index finds the first entry equal to a key among the entries that cannot read as numbers; keys
// that look like numbers fall back to a scan from the top. The observable list is exactly the plain
// list of lines.
class PriceHistory
{
public:
    // Where an entry is. base: the byte offset of a line of the loaded file, or AppendedBase + n
    // for the n-th appended entry. run: -1 for that entry itself, else the byte offset of an entry
    // in the run inserted before it.
    struct Pos
    {
        uint64_t base = 0;
        int64_t run = -1;
        bool operator==(const Pos&) const = default;
    };
    static constexpr uint64_t AppendedBase = uint64_t(1) << 62;

    PriceHistory() = default;
    PriceHistory(PriceHistory&&) noexcept = default;
    PriceHistory& operator=(PriceHistory&&) noexcept = default;
    PriceHistory(const PriceHistory&) = delete;
    PriceHistory& operator=(const PriceHistory&) = delete;

    long long Count() const
    {
        return m_fileLines + static_cast<long long>(m_appended.size()) + m_insertedCount;
    }

    // First entry equal to key, ignoring letter case.
    std::optional<Pos> Find(std::string_view key) const;
    // The earliest entry that starts with prefix, ignoring letter case, among the entries that
    // cannot be numbers (the keys): each distinct key is looked at once.
    std::optional<Pos> FindStartingWith(std::string_view prefix) const;
    Pos Append(std::string_view entry);
    // Inserts before the entry at pos; returns the new entry's place.
    Pos InsertBefore(Pos pos, std::string_view entry);
    // The entry just above, if any.
    std::optional<Pos> Prev(Pos pos) const;
    std::string_view Entry(Pos pos) const;
    // Calls each(entry) for the entry at pos, then for the entries above it, upwards, for as long
    // as each returns true. The same as Entry and Prev in a loop, without looking a run up each time.
    template <typename Each>
    void WalkUp(Pos pos, Each each) const;

    // Replaces the list with the lines of a text (the buffer is kept, not copied).
    void Load(std::string text);
    // The list as a text, every line followed by CR LF, in pieces.
    void Write(const std::function<void(std::string_view)>& sink) const;
    std::string Text() const;
    std::vector<std::string> Entries() const;

private:
    // A run's bytes; its capacity grows by half at a time, not by doubling.
    using RunBytes = std::vector<char>;

    // Folded key text, found from unfolded text without building a folded copy.
    struct FoldedHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const;
    };
    struct FoldedEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using FoldedIndex = std::unordered_map<std::string, Pos, FoldedHash, FoldedEqual>;

    bool IsEarlier(Pos a, Pos b) const;
    void IndexIfFirst(std::string_view entry, Pos pos);
    std::optional<Pos> ScanFromTop(std::string_view key) const;
    std::optional<uint64_t> BaseAbove(uint64_t base) const;
    std::string_view BaseEntry(uint64_t base) const;
    void WriteFileLines(size_t begin, size_t end, const std::function<void(std::string_view)>& sink) const;

    std::string m_file;       // the loaded text, cut at its first NUL
    bool m_fileClean = true;  // every line of m_file ends in CR LF
    long long m_fileLines = 0;
    std::vector<std::string> m_appended;
    std::unordered_map<uint64_t, RunBytes> m_runs; // by the base entry they stand before
    long long m_insertedCount = 0;
    FoldedIndex m_index; // folded text -> first entry, for entries that cannot be numbers
};

template <typename Each>
void PriceHistory::WalkUp(Pos pos, Each each) const
{
    // The list reads: ... [run before B-1] B-1 [run before B] B ... Going up from a run's top
    // leads to the base entry above, then into the run before that one.
    uint64_t base = pos.base;
    auto run = m_runs.find(base);
    size_t end = 0; // entries of the run before `end` are still to come
    if (pos.run >= 0) {
        const RunBytes& bytes = run->second;
        const char* at = bytes.data() + pos.run;
        size_t length = 0;
        while (at[length] != '\r')
            ++length;
        if (!each(std::string_view(at, length)))
            return;
        end = static_cast<size_t>(pos.run);
    } else {
        if (!each(BaseEntry(base)))
            return;
        end = run == m_runs.end() ? 0 : run->second.size();
    }
    for (;;) {
        if (end > 0) {
            const RunBytes& bytes = run->second;
            while (end > 0) {
                size_t start = end - 2;
                while (start > 0 && bytes[start - 1] != '\n')
                    --start;
                if (!each(std::string_view(bytes.data() + start, end - 2 - start)))
                    return;
                end = start;
            }
        }
        const auto above = BaseAbove(base);
        if (!above)
            return;
        base = *above;
        if (!each(BaseEntry(base)))
            return;
        run = m_runs.find(base);
        end = run == m_runs.end() ? 0 : run->second.size();
    }
}

// True when the text is empty or starts like a number (a digit, a sign, '.', ',' or a blank).
// Such entries, the prices, stay out of the hash index; a key of that shape is searched by a scan.
// Letter case never changes the answer, so entries that compare equal are always treated alike.
bool LooksNumeric(std::string_view text);

} // namespace varnex::engine
