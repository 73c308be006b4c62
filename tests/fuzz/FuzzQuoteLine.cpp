// SplitQuoteLine on any bytes: no crash, and an unquoted token never holds a comma or a blank.
#include "engine/QuoteReader.h"
#include "engine/QuoteRecord.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto tokens = varnex::engine::SplitQuoteLine(line);
    if (line.find('"') == std::string_view::npos) {
        for (const auto& token : tokens)
            for (const char c : token)
                if (c == ',' || (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32))
                    std::abort();
    }
    return 0;
}
