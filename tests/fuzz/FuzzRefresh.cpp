// The refresh's update on the compact history against the plain list. The input is a history
// text, then replies, separated by 0xFF bytes; the first byte picks the decimal separator.
#include "PlainHistory.h"

#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {
template <class Update>
std::pair<bool, std::string> Outcome(Update update)
{
    try {
        return {false, update()};
    } catch (const std::exception&) {
        return {true, {}};
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    varnex::engine::PriceHistory compact;
    varnex::oracle::PlainPriceHistory plain;
    compact.Load(parts[0]);
    plain.Load(parts[0]);
    for (size_t r = 1; r < parts.size(); ++r) {
        const auto expected = Outcome([&] { return varnex::oracle::UpdateHistoryFromReply(plain, parts[r], separator); });
        const auto actual = Outcome([&] { return varnex::engine::UpdateHistoryFromReply(compact, parts[r], separator); });
        if (actual != expected || compact.Entries() != plain.Entries())
            std::abort();
    }
    if (compact.Text() != plain.Text())
        std::abort();
    return 0;
}
