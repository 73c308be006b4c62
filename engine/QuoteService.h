#pragma once

#include <string_view>

namespace varnex::engine {

// A header line that a quote service demands on every request: without it the service refuses.
struct ServiceHeader
{
    std::string_view host; // the service's host name, compared without regard to case
    std::string_view line; // "Name: value"
};

// Which quote host needs which extra header; a request to any other host goes out without one.
inline constexpr ServiceHeader QuoteServiceHeaders[] = {
    // Since 2022 it answers 403 "Kinsoku jikou desu!" to a request that does not come from its
    // finance site.
    {"hq.sinajs.cn", "Referer: https://finance.sina.com.cn/"},
};

// The variable each reply line sets starts with this, then the code as asked: "hq_str_sh600000".
inline constexpr std::string_view QuoteVariablePrefix = "hq_str_";

} // namespace varnex::engine
