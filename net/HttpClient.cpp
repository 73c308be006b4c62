#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <ctime>
#include <mutex>
#include <vector>

namespace varnex::net {

std::optional<HostAndPort> ReadHostAndPort(std::string_view text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    HostAndPort read;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1)
            return std::nullopt;
        for (const char c : text.substr(1, close - 1))
            if (!(isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return std::nullopt;
        read.host = std::string(text.substr(0, close + 1));
        read.name = std::string(text.substr(1, close - 1));
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':' || rest.size() == 1)
                return std::nullopt;
            port = rest.substr(1);
        }
    } else {
        const size_t colon = text.find(':');
        read.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) {
            port = text.substr(colon + 1);
            if (port.empty())
                return std::nullopt;
        }
        if (read.host.empty())
            return std::nullopt;
        for (const char c : read.host)
            if (!(isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-'))
                return std::nullopt;
        read.name = read.host;
    }
    if (!port.empty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit))
            return std::nullopt;
        const unsigned value = unsigned(std::stoul(std::string(port)));
        if (value < 1 || value > 65535)
            return std::nullopt;
        read.port = value;
    }
    return read;
}

namespace {

constexpr const char* UserAgent = "Mozilla/3.0 (compatible; Indy Library)";

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw HttpError("cannot initialise the HTTP library");
    });
}

struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void Append(Slist& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        throw HttpError("out of memory");
    list.release();
    list.reset(grown);
}

struct ParsedUrl
{
    std::string hostPort;   // as written in the URL
    std::string host;       // without port or brackets, for cookies
    std::string hostHeader; // host, plus ":port" only when the port is not 80
    std::string target;     // path and query, byte for byte
};

bool IsUnsafeByte(unsigned char c)
{
    return c <= 0x20 || c == 0x7F;
}

ParsedUrl ParseUrl(const std::string& url)
{
    constexpr std::string_view scheme = "http://";
    if (url.size() < scheme.size()
        || !std::equal(scheme.begin(), scheme.end(), url.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        throw HttpError("not an http URL: " + url);
    const size_t hostStart = scheme.size();
    const size_t slash = url.find('/', hostStart);
    ParsedUrl parsed;
    parsed.hostPort = url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    parsed.target = slash == std::string::npos ? "/" : url.substr(slash);
    // Bytes that would end the request line or a header cannot go on the wire unencoded.
    if (parsed.hostPort.empty() || std::any_of(url.begin(), url.end(), [](char c) { return IsUnsafeByte(c); }))
        throw HttpError("invalid URL");

    const auto authority = ReadHostAndPort(parsed.hostPort);
    if (!authority)
        throw HttpError("invalid URL");
    parsed.host = authority->name;
    parsed.hostHeader = authority->host;
    if (authority->port != 80)
        parsed.hostHeader += ":" + std::to_string(authority->port);
    return parsed;
}

bool SameHost(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct Transfer
{
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    std::vector<std::string> setCookies;
    int requestsSent = 0;
};

// Called before the request goes out on a new or reused connection. curl would silently send it
// a second time on a fresh connection when a reused one turns out dead; one request is one try.
int OnBeforeRequest(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<Transfer*>(user);
    return ++transfer->requestsSent == 1 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0; // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        transfer->setCookies.clear(); // a new reply head (after an interim reply)
        return bytes;
    }
    constexpr std::string_view name = "set-cookie:";
    if (line.size() > name.size()
        && std::equal(name.begin(), name.end(), line.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        std::string_view value = line.substr(name.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        transfer->setCookies.emplace_back(value);
    }
    return bytes;
}

} // namespace

// The transfer runs on a multi handle of its own, which also keeps the connection between
// requests; its wake-up lets another thread cut a transfer short without waiting for a timeout.
struct HttpClient::Curl
{
    CURL* handle = nullptr;
    CURLM* multi = nullptr;
    std::atomic<bool> abort{false};
    Curl()
    {
        InitCurlOnce();
        handle = curl_easy_init();
        multi = curl_multi_init();
        if (!handle || !multi) {
            curl_easy_cleanup(handle);
            curl_multi_cleanup(multi);
            throw HttpError("cannot create an HTTP session");
        }
    }
    ~Curl()
    {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(handle);
    }

    // Runs the prepared easy handle to its end; false when aborted.
    bool Perform(CURLcode& result)
    {
        if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            return true;
        }
        bool aborted = false;
        result = CURLE_OK;
        for (;;) {
            if (abort.exchange(false)) {
                aborted = true;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            if (running == 0)
                break;
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                result = message->data.result;
        // Removing a handle mid-transfer halts it and closes its connection.
        curl_multi_remove_handle(multi, handle);
        return !aborted;
    }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;
};

HttpClient::HttpClient(HttpLimits limits, std::vector<HostHeader> hostHeaders)
    : m_curl(std::make_unique<Curl>())
    , m_limits(limits)
    , m_hostHeaders(std::move(hostHeaders))
{
    for (const auto& header : m_hostHeaders) {
        const size_t colon = header.line.find(':');
        const bool nameIsToken = colon != 0 && colon != std::string::npos
            && std::all_of(header.line.begin(), header.line.begin() + static_cast<std::ptrdiff_t>(colon),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
        if (!nameIsToken
            || std::any_of(header.line.begin(), header.line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }))
            throw HttpError("invalid header line for " + header.host);
    }
}

HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::string HttpClient::Get(const std::string& url)
{
    const ParsedUrl parsed = ParseUrl(url);
    CURL* curl = m_curl->handle;
    // Options are set afresh for every request; the handle keeps only its connection.
    curl_easy_reset(curl);

    Slist headers;
    Append(headers, "Host: " + parsed.hostHeader);
    Append(headers, "Accept: text/html, */*");
    Append(headers, "Accept-Encoding: identity");
    Append(headers, std::string("User-Agent: ") + UserAgent);
    for (const auto& header : m_hostHeaders)
        if (SameHost(header.host, parsed.host))
            Append(headers, header.line);
    const std::string cookie = m_cookies.HeaderFor(parsed.host, parsed.target, std::time(nullptr));
    if (!cookie.empty())
        Append(headers, "Cookie: " + cookie);

    Transfer transfer;
    transfer.maxBody = m_limits.maxBodyBytes;
    const std::string baseUrl = "http://" + parsed.hostPort + "/";

    curl_easy_setopt(curl, CURLOPT_URL, baseUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, parsed.target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.total.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnBeforeRequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);

    CURLcode result = CURLE_OK;
    if (!m_curl->Perform(result))
        throw HttpError("request abandoned");
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Cookies count even on a reply that reports an error status.
    const std::time_t now = std::time(nullptr);
    for (const auto& setCookie : transfer.setCookies)
        m_cookies.Take(setCookie, parsed.host, parsed.target, now);

    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw HttpError("reply body larger than " + std::to_string(m_limits.maxBodyBytes) + " bytes");
    if (result != CURLE_OK) {
        const auto kind = result == CURLE_COULDNT_CONNECT ? HttpError::Kind::CannotConnect
            : result == CURLE_COULDNT_RESOLVE_HOST        ? HttpError::Kind::HostNotFound
            : result == CURLE_OPERATION_TIMEDOUT          ? HttpError::Kind::TimedOut
                                                          : HttpError::Kind::Other;
        throw HttpError(curl_easy_strerror(result), kind);
    }
    if (status < 200 || status > 299)
        throw HttpError("HTTP status " + std::to_string(status), HttpError::Kind::Status, status);
    return std::move(transfer.body);
}

void HttpClient::Abort()
{
    m_curl->abort = true;
    curl_multi_wakeup(m_curl->multi);
}

} // namespace varnex::net
