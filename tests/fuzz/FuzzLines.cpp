// Line splitting on any bytes: joining and splitting again gives the same lines, and the
// compact history holds exactly the plain list's lines.
#include "PlainHistory.h"

#include "engine/PriceHistory.h"
#include "engine/Text.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace varnex::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = SplitLines(text);
    if (SplitLines(JoinLines(lines)) != lines)
        std::abort();
    PriceHistory compact;
    compact.Load(std::string(text));
    if (compact.Entries() != lines || compact.Text() != JoinLines(lines))
        std::abort();
    return 0;
}
