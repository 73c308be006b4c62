#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::net {

// Cookies a server sets, kept in memory for one client and sent back to the same host.
class CookieJar
{
public:
    // Takes one Set-Cookie header value received for a request to host and path.
    void Take(std::string_view setCookie, const std::string& host, const std::string& requestPath, std::time_t now);
    // The Cookie header value for a request, or empty when no cookie applies.
    std::string HeaderFor(const std::string& host, const std::string& requestPath, std::time_t now) const;

private:
    struct Cookie
    {
        std::string name;
        std::string value;
        std::string domain;
        bool hostOnly = true;
        std::string path;
        bool persistent = false;
        std::time_t expires = 0;
        unsigned long long created = 0;
    };
    std::vector<Cookie> m_cookies;
    unsigned long long m_sequence = 0;
};

} // namespace varnex::net
