// Number reading and two-decimal output on any bytes: the quick price test agrees with reading,
// and what is printed reads back to the value within half a cent.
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
        if (std::fabs(*value) < 1e12L && std::fabs(*back - *value) > 0.0050001L)
            std::abort();
    }
    return 0;
}
