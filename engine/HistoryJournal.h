#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

class PriceHistory;

// One price put into the history: inserted right above the first entry equal to the key (ignoring
// letter case), the key being appended first when there is none. Without a price, only that key
// was appended (a reply line that failed after it). A refresh is a list of these.
struct HistoryChange
{
    std::string key;
    std::optional<std::string> price;
    bool operator==(const HistoryChange&) const = default;
};
using HistoryChanges = std::vector<HistoryChange>;

// Applies the changes in order, exactly as the refresh that made them did.
void ReplayChanges(PriceHistory& history, const HistoryChanges& changes);

// The journal beside "price.txt" keeps every refresh's changes until "price.txt" holds them.
// It opens with a header naming the version of "price.txt" that its records follow, then holds
// one record per refresh: payload length and CRC-32 (4 bytes each, little-endian), then the
// payload: the number of changes, then each key and price, each as a 4-byte length and its bytes
// (a length of 0xFFFFFFFF for no price).
std::string JournalHeader(std::string_view base);
std::string JournalRecord(const HistoryChanges& changes);

struct JournalContents
{
    std::string base;                    // the "price.txt" version the records follow
    std::vector<HistoryChanges> records; // every whole record, in order
    uint64_t wholeBytes = 0;             // the header and the whole records
    bool damagedTail = false;            // bytes after them: a torn or corrupted record, ignored
};

// Reads a journal's bytes: the records up to the first that is torn or fails its check. Nothing
// when not even the header is whole.
std::optional<JournalContents> ReadJournal(std::string_view bytes);

uint32_t Crc32(std::string_view bytes);

} // namespace varnex::engine
