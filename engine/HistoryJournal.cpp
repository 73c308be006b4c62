#include "engine/HistoryJournal.h"

#include "engine/PriceHistory.h"

#include <array>

namespace varnex::engine {

namespace {

constexpr std::string_view Magic = "VXJRNL01";
constexpr uint32_t MaxPayload = 64u << 20;
constexpr uint32_t NoText = 0xFFFFFFFFu;

constexpr std::array<uint32_t, 256> CrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, std::string_view text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

// Reads from the front of bytes; false when too few are left.
bool TakeU32(std::string_view& bytes, uint32_t& value)
{
    if (bytes.size() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    bytes.remove_prefix(4);
    return true;
}

bool TakeText(std::string_view& bytes, std::string& text)
{
    uint32_t length = 0;
    if (!TakeU32(bytes, length) || bytes.size() < length)
        return false;
    text.assign(bytes.substr(0, length));
    bytes.remove_prefix(length);
    return true;
}

bool TakeOptionalText(std::string_view& bytes, std::optional<std::string>& text)
{
    std::string_view peek = bytes;
    uint32_t length = 0;
    if (!TakeU32(peek, length))
        return false;
    if (length == NoText) {
        bytes = peek;
        text.reset();
        return true;
    }
    return TakeText(bytes, text.emplace());
}

std::optional<HistoryChanges> ParsePayload(std::string_view payload)
{
    uint32_t count = 0;
    if (!TakeU32(payload, count) || count > payload.size() / 8)
        return std::nullopt;
    HistoryChanges changes(count);
    for (auto& change : changes)
        if (!TakeText(payload, change.key) || !TakeOptionalText(payload, change.price))
            return std::nullopt;
    if (!payload.empty())
        return std::nullopt;
    return changes;
}

} // namespace

uint32_t Crc32(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes)
        crc = CrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void ReplayChanges(PriceHistory& history, const HistoryChanges& changes)
{
    for (const auto& change : changes) {
        auto keyPos = history.Find(change.key);
        if (!keyPos)
            keyPos = history.Append(change.key);
        if (change.price)
            history.InsertBefore(*keyPos, *change.price);
    }
}

std::string JournalHeader(std::string_view base)
{
    std::string header(Magic);
    PutText(header, base);
    PutU32(header, Crc32(header));
    return header;
}

std::string JournalRecord(const HistoryChanges& changes)
{
    std::string payload;
    PutU32(payload, static_cast<uint32_t>(changes.size()));
    for (const auto& change : changes) {
        PutText(payload, change.key);
        if (change.price)
            PutText(payload, *change.price);
        else
            PutU32(payload, NoText);
    }
    std::string record;
    record.reserve(payload.size() + 8);
    PutU32(record, static_cast<uint32_t>(payload.size()));
    PutU32(record, Crc32(payload));
    record += payload;
    return record;
}

std::optional<JournalContents> ReadJournal(std::string_view bytes)
{
    const std::string_view all = bytes;
    if (bytes.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    bytes.remove_prefix(Magic.size());
    JournalContents contents;
    uint32_t crc = 0;
    if (!TakeText(bytes, contents.base) || !TakeU32(bytes, crc)
        || crc != Crc32(all.substr(0, all.size() - bytes.size() - 4)))
        return std::nullopt;
    contents.wholeBytes = all.size() - bytes.size();

    while (!bytes.empty()) {
        std::string_view rest = bytes;
        uint32_t length = 0;
        uint32_t check = 0;
        if (!TakeU32(rest, length) || !TakeU32(rest, check) || length > MaxPayload || rest.size() < length)
            break;
        const std::string_view payload = rest.substr(0, length);
        if (Crc32(payload) != check)
            break;
        auto changes = ParsePayload(payload);
        if (!changes)
            break;
        contents.records.push_back(std::move(*changes));
        bytes = rest.substr(length);
        contents.wholeBytes = all.size() - bytes.size();
    }
    contents.damagedTail = !bytes.empty();
    return contents;
}

} // namespace varnex::engine
