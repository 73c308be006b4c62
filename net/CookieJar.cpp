/*
 * Keeps the cookies that servers set and builds the Cookie header value for later requests. Take
 * parses one Set-Cookie value into a cookie, then adds, replaces or deletes an entry in m_cookies;
 * HeaderFor picks the entries that fit a host and path and joins them. Both use the same domain
 * test and lower-case the host first. The caller passes the time in, so expiry is judged against
 * that value and not a clock read here.
 */
#include "net/CookieJar.h"

#include <algorithm>
#include <curl/curl.h>

namespace varnex::net {

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// Expects both names in lower case. The dot check keeps matches on label borders: "a.b.c" matches
// "b.c", but "ab.c" does not.
bool DomainMatches(const std::string& host, const std::string& domain)
{
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0
        && host[host.size() - domain.size() - 1] == '.';
}

// A cookie path of "/shop" covers "/shop" and "/shop/cart" but not "/shopping". cookiePath must
// not be empty because back() is called on it; Take ensures this by storing only paths that start
// with '/'.
bool PathMatches(const std::string& requestPath, const std::string& cookiePath)
{
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The directory of the request, used when no valid Path attribute is given: "/a/b?x=1" gives "/a",
// while "/a" gives "/".
std::string DefaultPath(const std::string& requestPath)
{
    const auto query = requestPath.find('?');
    const std::string path = requestPath.substr(0, query);
    const auto slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == 0 || slash == std::string::npos)
        return "/";
    return path.substr(0, slash);
}

} // namespace

void CookieJar::Take(std::string_view setCookie, const std::string& host, const std::string& requestPath,
                     std::time_t now)
{
    Cookie cookie;
    cookie.domain = Lower(host);
    cookie.path = DefaultPath(requestPath);
    bool haveMaxAge = false;

    size_t start = 0;
    bool first = true;
    // The first part must be name=value, or the whole cookie is dropped; later parts are
    // attributes, and unknown ones are passed over. When an attribute is repeated, the last
    // accepted value generally stands.
    while (start <= setCookie.size()) {
        size_t end = setCookie.find(';', start);
        if (end == std::string_view::npos)
            end = setCookie.size();
        const std::string_view part = TrimBlanks(setCookie.substr(start, end - start));
        start = end + 1;
        const auto equals = part.find('=');
        const std::string_view name = TrimBlanks(part.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : TrimBlanks(part.substr(equals + 1));
        if (first) {
            if (equals == std::string_view::npos || name.empty())
                return;
            cookie.name = name;
            cookie.value = value;
            first = false;
            continue;
        }
        const std::string attribute = Lower(name);
        if (attribute == "path" && !value.empty() && value[0] == '/') {
            cookie.path = value;
        } else if (attribute == "domain" && !value.empty()) {
            // The leading dot is dropped so that ".b.c" and "b.c" are stored as the same domain
            // and replace each other.
            std::string domain = Lower(value);
            if (domain[0] == '.')
                domain.erase(0, 1);
            // A server may only set cookies for its own host or a domain above it.
            if (!DomainMatches(Lower(host), domain))
                return;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (attribute == "max-age") {
            char* endPtr = nullptr;
            const std::string text(value);
            const long long seconds = std::strtoll(text.c_str(), &endPtr, 10);
            // Trailing characters make the attribute ignored. The empty check is needed because
            // strtoll also leaves endPtr at the terminator for empty text, which would otherwise
            // read as 0 and expire the cookie.
            if (!text.empty() && *endPtr == '\0') {
                haveMaxAge = true;
                cookie.persistent = true;
                // Zero or less gives time 0, which counts as expired below, so the server can
                // delete a cookie this way.
                cookie.expires = seconds <= 0 ? 0 : now + seconds;
            }
        } else if (attribute == "expires" && !haveMaxAge) {
            const std::string text(value);
            const std::time_t when = curl_getdate(text.c_str(), nullptr);
            if (when != -1) {
                cookie.persistent = true;
                cookie.expires = when;
            }
        }
        if (end == setCookie.size())
            break;
    }
    if (first)
        return;

    // Name, domain and path together identify a cookie, so the same name under two paths makes two
    // entries.
    const auto same = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    const bool expired = cookie.persistent && cookie.expires <= now;
    if (same != m_cookies.end()) {
        // The replacement inherits the old sequence number, so a renewed value keeps its place in
        // the header.
        cookie.created = same->created;
        if (expired)
            m_cookies.erase(same);
        else
            *same = std::move(cookie);
        return;
    }
    if (!expired) {
        cookie.created = ++m_sequence;
        m_cookies.push_back(std::move(cookie));
    }
}

std::string CookieJar::HeaderFor(const std::string& host, const std::string& requestPath, std::time_t now) const
{
    const std::string lowerHost = Lower(host);
    const std::string path = requestPath.substr(0, requestPath.find('?'));
    std::vector<const Cookie*> matching;
    for (const auto& cookie : m_cookies) {
        // Expired entries are only skipped, since this method is const; they stay stored until
        // Take replaces or erases them.
        if (cookie.persistent && cookie.expires <= now)
            continue;
        // With hostOnly set the host must be equal; a Domain attribute clears it and lets
        // subdomains match too.
        const bool domainOk = cookie.hostOnly ? lowerHost == cookie.domain : DomainMatches(lowerHost, cookie.domain);
        if (domainOk && PathMatches(path, cookie.path))
            matching.push_back(&cookie);
    }
    // Longer paths first, then the order they were set in.
    std::stable_sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->created < b->created;
    });
    std::string header;
    for (const Cookie* cookie : matching) {
        if (!header.empty())
            header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

} // namespace varnex::net
