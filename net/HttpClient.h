#pragma once

#include "net/CookieJar.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::net {

class HttpError : public std::runtime_error
{
public:
    // What went wrong, for a reason a person can read.
    enum class Kind { CannotConnect, HostNotFound, TimedOut, Status, Other };

    explicit HttpError(const std::string& message, Kind kind = Kind::Other, long status = 0)
        : std::runtime_error(message)
        , m_kind(kind)
        , m_status(status)
    {
    }
    Kind GetKind() const { return m_kind; }
    long Status() const { return m_status; } // the reply's status, for Kind::Status

private:
    Kind m_kind;
    long m_status;
};

// A URL's "host[:port]" as this client takes it: the host a name of letters, digits, ".", "_"
// and "-", or an IPv6 address in brackets; the port 1 to 65535. Nothing when the text is not one.
struct HostAndPort
{
    std::string host;   // as written, brackets included
    std::string name;   // without brackets: what cookies are kept for
    unsigned port = 80; // 80 when none is written
};
std::optional<HostAndPort> ReadHostAndPort(std::string_view text);

// Every request is bounded, so a broken or hostile server cannot hold the caller for long.
struct HttpLimits
{
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{10000};
    size_t maxBodyBytes = 8 * 1024 * 1024;
};

// A header line that a client adds to every request to one host: the host's name compared without
// regard to case, on any port. Services that refuse a request without a header of their own.
struct HostHeader
{
    std::string host;
    std::string line; // "Name: value", without the line break
};

// A blocking HTTP/1.1 GET client with a kept-alive connection and cookies of its own.
// One instance per role: two clients share neither connection nor cookies.
class HttpClient
{
public:
    // hostHeaders: extra header lines for some hosts, sent after User-Agent and before Cookie.
    // Throws HttpError for a line that could not go on the wire as one header.
    explicit HttpClient(HttpLimits limits = {}, std::vector<HostHeader> hostHeaders = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    // GETs an "http://host[:port]/path?query" URL and returns the body bytes of a 2xx reply.
    // Throws HttpError on every other status and on every network failure.
    std::string Get(const std::string& url);

    // Safe from any thread: the Get running now (or, when none runs, the next one) ends at once
    // with HttpError, its connection dropped. Used to abandon a transfer when the program quits.
    void Abort();

private:
    struct Curl;
    std::unique_ptr<Curl> m_curl;
    HttpLimits m_limits;
    std::vector<HostHeader> m_hostHeaders;
    CookieJar m_cookies;
};

} // namespace varnex::net
