// Number reading and two-decimal output on any bytes: the quick price test agrees with reading,
// and what is printed reads back to the value within half a cent (and the 18-digit rounding).
#include "engine/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace varnex::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {'.', ','}) {
        const auto value = ReadNumber(text, separator);
        if (IsPriceOtherThanMinusOne(text, separator) != (value.value_or(-1.0L) != -1.0L))
            std::abort();
        if (!value)
            continue;
        const std::string printed = FormatTwoDecimals(*value, separator);
        const auto back = ReadNumber(printed, separator);
        if (!back)
            std::abort();
        // Half a cent, and half a unit of the 18th significant digit that the printing rounds
        // to first: from 10^11 on, that second rounding is more than a rounding error.
        const long double magnitude = std::fabs(*value);
        const long double eighteenth = magnitude > 0 ? std::pow(10.0L, std::floor(std::log10(magnitude)) - 17) : 0.0L;
        if (magnitude < 1e12L && std::fabs(*back - *value) > 0.005L + eighteenth / 2 + 1e-7L)
            std::abort();
    }
    return 0;
}
