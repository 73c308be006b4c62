/*
 * Runs HttpClient against a loopback server in the same process and checks what really crosses the
 * socket: raw request bytes, returned bodies, connection counts and errors. A test queues its
 * replies with Play before calling Get, because the server's handler takes the next one from the
 * queue as each request comes in. Afterwards the test reads the recorded requests back to see what
 * was sent and how often. Failures are expected as HttpError, and a second reply is often queued
 * only to show whether the client went back for it. The last suite needs no server and checks
 * which host and port texts are accepted.
 */
#include "loopback/LoopbackServer.h"
#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

using namespace varnex::net;
using varnex::tools::HttpResponse;
using varnex::tools::LoopbackReply;
using varnex::tools::LoopbackRequest;
using varnex::tools::LoopbackServer;
using namespace std::chrono_literals;

namespace {

// A loopback server that plays the replies it is given, one per request, in order.
class ScriptedServer
{
public:
    // The handler captures this, so the object must stay where it was built; the mutex member
    // already rules out copying and moving. With the default port 0, Url and Port ask the server
    // for the port it really has.
    explicit ScriptedServer(uint16_t port = 0)
        : m_server(std::make_unique<LoopbackServer>([this](const LoopbackRequest&) { return Next(); }, port))
    {
    }
    void Play(LoopbackReply reply)
    {
        std::lock_guard lock(m_mutex);
        m_script.push_back(std::move(reply));
    }
    void Play(const std::string& bytes, bool close = false) { Play(LoopbackReply{bytes, close}); }
    std::string Url(const std::string& target) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server->Port()) + target;
    }
    uint16_t Port() const { return m_server->Port(); }
    LoopbackServer& Server() { return *m_server; }

private:
    // Runs as the server's handler while the test thread is blocked in Get or still queueing,
    // hence the lock shared with Play.
    LoopbackReply Next()
    {
        std::lock_guard lock(m_mutex);
        // An unplanned request gets a 500, which the client reports as HttpError, so one request
        // too many shows up in the test instead of hanging it.
        if (m_script.empty())
            return {HttpResponse("500 Internal Server Error", "unscripted")};
        LoopbackReply reply = m_script.front();
        m_script.pop_front();
        return reply;
    }

    std::mutex m_mutex;
    std::deque<LoopbackReply> m_script;
    // Declared last so that it is built after the mutex and the script and destroyed before them:
    // its handler uses both for as long as the server lives.
    std::unique_ptr<LoopbackServer> m_server;
};

// Spells out the whole request, header order included, since the tests compare it byte for byte.
// The optional header comes after User-Agent and Cookie comes last; an empty argument leaves its
// line out altogether.
std::string ExpectedRequest(const std::string& target, const std::string& host, const std::string& cookie = "",
                            const std::string& extraHeader = "")
{
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!extraHeader.empty())
        request += extraHeader + "\r\n";
    if (!cookie.empty())
        request += "Cookie: " + cookie + "\r\n";
    // The extra line break makes the empty line that ends the header block.
    return request + "\r\n";
}

TEST(HttpClientTest, RequestBytesAreExact)
{
    ScriptedServer server;
    server.Play(HttpResponse("200 OK", "body"));
    HttpClient client;
    EXPECT_EQ(client.Get(server.Url("/list=sh000001,sz399001")), "body");
    const auto requests = server.Server().Requests();
    // Must be an ASSERT: with no recorded request, indexing the list below would be undefined
    // behaviour.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, ExpectedRequest("/list=sh000001,sz399001", "127.0.0.1:" + std::to_string(server.Port())));
}

TEST(HttpClientTest, DefaultPortIsLeftOutOfTheHostHeader)
{
    // Declared outside the try so that the server outlives it. Binding port 80 often needs
    // privileges or finds the port taken, and then the test is skipped rather than failed.
    std::unique_ptr<ScriptedServer> server;
    try {
        server = std::make_unique<ScriptedServer>(80);
    } catch (const std::exception&) {
        GTEST_SKIP() << "port 80 is not available here";
    }
    server->Play(HttpResponse("200 OK", "ok"));
    server->Play(HttpResponse("200 OK", "ok"));
    HttpClient client;
    EXPECT_EQ(client.Get("http://127.0.0.1/checkvarsion.htm?v=1.0"), "ok");
    // Writing the default port out changes nothing: the Host header expected below has no port
    // here either.
    EXPECT_EQ(client.Get("http://127.0.0.1:80/"), "ok");
    const auto requests = server->Server().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].raw, ExpectedRequest("/checkvarsion.htm?v=1.0", "127.0.0.1"));
    EXPECT_EQ(requests[1].raw, ExpectedRequest("/", "127.0.0.1"));
}

struct ConnectionCase
{
    const char* name;
    // GoogleTest finds this through argument-dependent lookup and prints the case's name instead
    // of dumping its bytes.
    friend void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.name; }
    LoopbackReply first;
    // 1 when the second request reuses the first connection, 2 when it has to open another.
    int connectionsAfterTwo;
};

class HttpConnectionTest : public testing::TestWithParam<ConnectionCase>
{
};

TEST_P(HttpConnectionTest, ConnectionIsKeptUnlessTheServerEndsIt)
{
    ScriptedServer server;
    server.Play(GetParam().first);
    server.Play(HttpResponse("200 OK", "second"));
    HttpClient client;
    EXPECT_EQ(client.Get(server.Url("/a")), "first");
    // The next refresh comes seconds later, long after a closing server's FIN has arrived.
    if (GetParam().first.close) {
        // Without this wait the second Get could go out on a connection that is just closing, and
        // a request dropped that way fails instead of being sent again.
        ASSERT_TRUE(server.Server().WaitAllClosed(std::chrono::seconds(5)));
    }
    EXPECT_EQ(client.Get(server.Url("/b")), "second");
    EXPECT_EQ(server.Server().ConnectionCount(), GetParam().connectionsAfterTwo);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpConnectionTest,
    testing::Values(
        ConnectionCase{"KeptAlive", {HttpResponse("200 OK", "first")}, 1},
        ConnectionCase{"ConnectionClose", {HttpResponse("200 OK", "first", {"Connection: close"}), true}, 2},
        ConnectionCase{"ServerClosed", {HttpResponse("200 OK", "first"), true}, 2},
        ConnectionCase{"CloseDelimited", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst", true}, 2}),
    [](const auto& info) { return info.param.name; });

struct BodyCase
{
    const char* name;
    friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }
    LoopbackReply reply;
    std::string body;
};

class HttpBodyTest : public testing::TestWithParam<BodyCase>
{
};

// The reply is sent as scripted and the result compared as bytes, so any charset conversion or
// content decoding in the client would show.
TEST_P(HttpBodyTest, BodyIsReturnedAsRawBytes)
{
    ScriptedServer server;
    server.Play(GetParam().reply);
    HttpClient client;
    EXPECT_EQ(client.Get(server.Url("/list=x")), GetParam().body);
}

// These bytes are not valid UTF-8, so a client that treated the body as text could not return them
// unchanged.
const std::string GbkLine = "var quote_sh000001=\"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD,1,2,3\";\n";

// Each case ends its body in a different way. In the chunked one, sizes 5 and 6 give "hello" and "
// world", 11 bytes, and size 0 ends it. The 204 has no body at all, so the client must return
// after the headers although the connection stays open. The gzip case is only labelled so;
// decoding it would fail.
INSTANTIATE_TEST_SUITE_P(
    Framings, HttpBodyTest,
    testing::Values(
        BodyCase{"ContentLength", {HttpResponse("200 OK", GbkLine, {"Content-Type: text/html; charset=GBK"})}, GbkLine},
        BodyCase{"Chunked",
                 {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"},
                 "hello world"},
        BodyCase{"CloseDelimited", {"HTTP/1.1 200 OK\r\n\r\nuntil close", true}, "until close"},
        BodyCase{"GzipLabelledIsNotDecoded", {HttpResponse("200 OK", "\x1f\x8b raw", {"Content-Encoding: gzip"})},
                 "\x1f\x8b raw"},
        BodyCase{"NoContent", {"HTTP/1.1 204 No Content\r\n\r\n"}, ""},
        BodyCase{"EmptyBody", {HttpResponse("200 OK", "")}, ""}),
    [](const auto& info) { return info.param.name; });

struct FailureCase
{
    const char* name;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
    LoopbackReply reply;
};

class HttpFailureTest : public testing::TestWithParam<FailureCase>
{
};

TEST_P(HttpFailureTest, FailsWithoutFollowingOrRetrying)
{
    ScriptedServer server;
    server.Play(GetParam().reply);
    // Bait: a client that followed the redirect or tried again would get this 200, so Get would
    // not throw and the request count would be 2.
    server.Play(HttpResponse("200 OK", "must not be fetched"));
    // Short limits keep the silent and the dripping server from holding up the run, and the 4096
    // cap is half the size of the oversized bodies.
    HttpClient client(HttpLimits{1000ms, 1000ms, 4096});
    EXPECT_THROW(client.Get(server.Url("/list=x")), HttpError);
    EXPECT_EQ(server.Server().Requests().size(), 1u);
}

// The cap has to hold however the body is framed. In the chunked case each size is hexadecimal
// 1000, which is 4096 bytes: the first chunk just fills the cap and the second takes the total to
// 8192. The dripping reply is a valid 200 well under the cap, so only the time limits can fail it.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpFailureTest,
    testing::Values(
        FailureCase{"Redirect", {HttpResponse("301 Moved Permanently", "", {"Location: /elsewhere"})}},
        FailureCase{"NotFound", {HttpResponse("404 Not Found", "no")}},
        FailureCase{"ServerError", {HttpResponse("500 Internal Server Error", "no")}},
        FailureCase{"Garbage", {"this is not http\r\n\r\n", true}},
        FailureCase{"ClosedWithoutReply", {"", true}},
        FailureCase{"NeverAnswers", {"", false, true}},
        FailureCase{"Drips", {HttpResponse("200 OK", std::string(100, 'x')), false, false, 50ms}},
        FailureCase{"BodyOverTheCap", {HttpResponse("200 OK", std::string(8192, 'x'))}},
        FailureCase{"CloseDelimitedOverTheCap", {"HTTP/1.1 200 OK\r\n\r\n" + std::string(8192, 'x'), true}},
        FailureCase{"ChunkedOverTheCap",
                    {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n" + std::string(4096, 'x')
                     + "\r\n1000\r\n" + std::string(4096, 'x') + "\r\n0\r\n\r\n"}}),
    [](const auto& info) { return info.param.name; });

TEST(HttpClientTest, RefusedConnectionFails)
{
    uint16_t port = 0;
    {
        // Started only to obtain a port number; leaving the block destroys the server, so nothing
        // listens there when the client connects.
        LoopbackServer closed([](const LoopbackRequest&) { return LoopbackReply{}; });
        port = closed.Port();
    }
    HttpClient client;
    EXPECT_THROW(client.Get("http://127.0.0.1:" + std::to_string(port) + "/"), HttpError);
}

TEST(HttpClientTest, ClientRecoversAfterAFailure)
{
    ScriptedServer server;
    server.Play(LoopbackReply{"", true});
    server.Play(HttpResponse("200 OK", "back"));
    HttpClient client;
    // The failed exchange must leave nothing behind in the client that spoils the next Get.
    EXPECT_THROW(client.Get(server.Url("/")), HttpError);
    EXPECT_EQ(client.Get(server.Url("/")), "back");
}

TEST(HttpClientTest, AbortFromAnotherThreadEndsAHangingRequest)
{
    ScriptedServer server;
    server.Play(LoopbackReply{"", false, true}); // never answers
    server.Play(HttpResponse("200 OK", "after"));
    // Limits far beyond the test's patience: only the abort can end the first request.
    HttpClient client(HttpLimits{60000ms, 60000ms, 4096});
    // Waits until the server has recorded the request, so that Abort arrives while Get is waiting
    // for the reply and not before it has started.
    std::thread aborter([&] {
        while (server.Server().Requests().empty())
            std::this_thread::sleep_for(5ms);
        client.Abort();
    });
    try {
        client.Get(server.Url("/hang"));
        // Records the failure without leaving the function. A fatal assertion would return before
        // the join, and destroying a thread that is still joinable ends the whole program.
        ADD_FAILURE() << "the hanging request returned";
    } catch (const HttpError& e) {
        EXPECT_STREQ(e.what(), "request abandoned");
    }
    // Joined before the next Get, so that the abort is over and cannot hit the second request.
    aborter.join();
    // The client stays usable, on a fresh connection.
    EXPECT_EQ(client.Get(server.Url("/")), "after");
    // The abandoned connection is not used again: one for the hanging request, one for the next.
    EXPECT_EQ(server.Server().ConnectionCount(), 2);
}

// In order: a scheme other than http, an empty host, a space that would split the request line, a
// line break that would start a header of its own, and a port above 65535.
TEST(HttpClientTest, UrlsThatCannotGoOnTheWireAreRefused)
{
    HttpClient client;
    for (const std::string url : {"ftp://127.0.0.1/", "http:///x", "http://127.0.0.1/list=a b",
                                  "http://127.0.0.1/x\r\nX-Injected: 1", "http://127.0.0.1:99999/"})
        EXPECT_THROW(client.Get(url), HttpError) << url;
}

TEST(HttpClientTest, CookiesAreKeptPerClientAndSentBackLast)
{
    ScriptedServer server;
    server.Play(HttpResponse("200 OK", "", {"Set-Cookie: session=abc; Path=/", "Set-Cookie: lang=zh"}));
    // Max-Age=0 deletes the lang cookie set by the first reply, and the cookie for a foreign
    // domain must not be stored. So the second request still carries session and lang, and the
    // third only session.
    server.Play(HttpResponse("200 OK", "", {"Set-Cookie: lang=x; Max-Age=0", "Set-Cookie: evil=1; Domain=example.com"}));
    server.Play(HttpResponse("200 OK", ""));
    server.Play(HttpResponse("200 OK", ""));
    HttpClient client;
    // Talks to the same host after the first client has its cookies, and must send none of them.
    HttpClient other;
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    client.Get(server.Url("/list=a"));
    client.Get(server.Url("/list=b"));
    client.Get(server.Url("/list=c"));
    other.Get(server.Url("/list=d"));
    const auto requests = server.Server().Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].raw, ExpectedRequest("/list=b", host, "session=abc; lang=zh"));
    EXPECT_EQ(requests[2].raw, ExpectedRequest("/list=c", host, "session=abc"));
    EXPECT_EQ(requests[3].raw, ExpectedRequest("/list=d", host));
}

// A header for one host goes to that host only (its name in any case), after User-Agent and
// before Cookie; every other host's request stays byte for byte as it was.
TEST(HttpClientTest, HostHeadersGoToTheirHostOnly)
{
    ScriptedServer server;
    server.Play(HttpResponse("200 OK", "", {"Set-Cookie: session=abc"}));
    server.Play(HttpResponse("200 OK", ""));
    server.Play(HttpResponse("200 OK", ""));
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    // The entry is matched by host name without the port, since the URLs here carry one. The first
    // entry names another host, so X-Other must not appear in any request.
    HttpClient client({}, {{"quotes.example", "X-Other: 1"}, {"127.0.0.1", "Referer: https://quotes.example/"}});
    HttpClient other({}, {{"quotes.example", "Referer: https://quotes.example/"}});
    client.Get(server.Url("/list=a"));
    client.Get(server.Url("/list=b"));
    other.Get(server.Url("/list=c"));
    const auto requests = server.Server().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].raw, ExpectedRequest("/list=a", host, "", "Referer: https://quotes.example/"));
    EXPECT_EQ(requests[1].raw, ExpectedRequest("/list=b", host, "session=abc", "Referer: https://quotes.example/"));
    EXPECT_EQ(requests[2].raw, ExpectedRequest("/list=c", host));

    // Refused by the constructor, before any request: a line without a colon, one with an empty
    // name, and one whose line break would smuggle in a second header.
    for (const std::string line : {"Referer https://x/", ": x", "Referer: x\r\nX-Injected: 1"})
        EXPECT_THROW(HttpClient({}, {{"127.0.0.1", line}}), HttpError) << line;
}

TEST(HttpClientTest, ProxySettingsOfTheEnvironmentAreIgnored)
{
    ScriptedServer server;
    server.Play(HttpResponse("200 OK", "direct"));
    ::setenv("http_proxy", "http://127.0.0.1:9/", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:9/", 1);
    // Built after the variables are set, so they would be seen whether a client reads them on
    // construction or on each request.
    HttpClient client;
    const std::string body = client.Get(server.Url("/"));
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_EQ(body, "direct");
}

} // namespace

namespace {

// The first reply leaves the connection open, and the server drops it only after reading the
// second request. HTTP libraries commonly resend in that situation; here the error must reach the
// caller, so the server sees two requests and not three.
TEST(HttpClientTest, ReusedConnectionDroppedMidRequestIsNotRetried)
{
    ScriptedServer server;
    server.Play(HttpResponse("200 OK", "first"));
    server.Play(LoopbackReply{"", true});
    server.Play(HttpResponse("200 OK", "would be a silent second try"));
    HttpClient client;
    EXPECT_EQ(client.Get(server.Url("/a")), "first");
    EXPECT_THROW(client.Get(server.Url("/b")), HttpError);
    EXPECT_EQ(server.Server().Requests().size(), 2u);
}

} // namespace

namespace {

struct HostCase
{
    const char* text;
    bool valid;
    // The quotes keep the empty text visible in a failure message.
    friend void PrintTo(const HostCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class HostAndPortTest : public testing::TestWithParam<HostCase>
{
};

// Checks only whether the text is accepted, not the host and port read from it.
TEST_P(HostAndPortTest, CheckedLikeTheBuildSetting)
{
    EXPECT_EQ(ReadHostAndPort(GetParam().text).has_value(), GetParam().valid) << GetParam().text;
}

// A port, if given, is all digits from 1 to 65535, so 0, 65536 and "12a" fail. An IPv6 address
// needs closed brackets around hexadecimal groups, with nothing but a port after them; without
// brackets a second colon is refused. There is no name generator because these texts hold
// characters that GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostAndPortTest,
    testing::Values(HostCase{"127.0.0.1:8770", true}, HostCase{"quotes.example.com", true},
                    HostCase{"my_host-1:80", true}, HostCase{"[::1]:8080", true}, HostCase{"[fe80::1]", true},
                    HostCase{"host:65535", true}, HostCase{"", false}, HostCase{":80", false},
                    HostCase{"host:", false}, HostCase{"host:0", false}, HostCase{"host:65536", false},
                    HostCase{"host:12a", false}, HostCase{"host/path", false}, HostCase{"user@host", false},
                    HostCase{"host name", false}, HostCase{"[::1", false}, HostCase{"[]", false},
                    HostCase{"[::1]x", false}, HostCase{"[::g]", false}, HostCase{"a:1:2", false}));

} // namespace
