// The refresh's update on the compact history against the plain list. The input is a history
// text, then replies, separated by 0xFF bytes; the first byte picks the decimal separator.
#include "PlainSide.h"

#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The parts as views into the input: the history's text, then each reply.
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = input.find('\xFF', start);
        parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Histories of this input alone: what an input allocates it frees again, so libFuzzer never
    // takes a longer history for a leak and runs the input a second time to look for one.
    varnex::engine::PriceHistory compact;
    compact.Load(std::string(parts[0]));
    varnex::fuzz::PlainSide plain(parts[0]);
    for (size_t r = 1; r < parts.size(); ++r) {
        // Both tell a refused reply by value: an exception for each of the many faulty replies cost
        // more than all the rest of the comparison.
        const std::optional<std::string> expected = plain.Refresh(parts[r], separator);
        std::optional<varnex::engine::ReplyError> fault;
        std::optional<std::string> actual = varnex::engine::UpdateHistoryFromReply(compact, parts[r], separator, fault);
        if (fault)
            actual.reset();
        // Every reply's text and the number of entries it left; the entries themselves, all of
        // them, once at the end (copying both lists at every reply cost most of the time).
        if (actual != expected || compact.Count() != plain.Count())
            std::abort();
    }
    if (compact.Text() != plain.Text())
        std::abort();
    return 0;
}
