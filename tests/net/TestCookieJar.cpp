#include "net/CookieJar.h"

#include <gtest/gtest.h>

using varnex::net::CookieJar;

namespace {

constexpr std::time_t Now = 1'700'000'000;

// Set-Cookie headers received in order, each for a host and request path, then one request.
struct Received
{
    std::string setCookie;
    std::string host = "quotes.test";
    std::string path = "/list=sh000001";
    std::time_t at = Now;
};

struct JarCase
{
    const char* name;
    std::vector<Received> received;
    std::string host;
    std::string path;
    std::time_t at;
    std::string header;
    friend void PrintTo(const JarCase& c, std::ostream* os) { *os << c.name; }
};

class CookieJarTest : public testing::TestWithParam<JarCase>
{
};

TEST_P(CookieJarTest, HeaderForTheNextRequest)
{
    const JarCase& c = GetParam();
    CookieJar jar;
    for (const Received& r : c.received)
        jar.Take(r.setCookie, r.host, r.path, r.at);
    EXPECT_EQ(jar.HeaderFor(c.host, c.path, c.at), c.header);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieJarTest,
    testing::Values(
        JarCase{"SentBackToTheSameHost", {{"a=1"}}, "quotes.test", "/list=x", Now, "a=1"},
        JarCase{"HostNameCaseIgnored", {{"a=1", "Quotes.TEST"}}, "quotes.test", "/", Now, "a=1"},
        JarCase{"NotToAnotherHost", {{"a=1"}}, "other.test", "/", Now, ""},
        JarCase{"HostOnlyNotToASubdomain", {{"a=1"}}, "www.quotes.test", "/", Now, ""},
        JarCase{"NoNameValueIgnored", {{"novalue"}, {"=x"}}, "quotes.test", "/", Now, ""},
        JarCase{"BlanksTrimmed", {{"  a = 1 ; Path=/"}}, "quotes.test", "/", Now, "a=1"},
        // Path scoping: the default path is the request's directory; Path narrows it.
        JarCase{"DefaultPathIsTheDirectory", {{"a=1", "quotes.test", "/dir/page?q=1"}}, "quotes.test", "/other", Now, ""},
        JarCase{"DefaultPathMatchesBelow", {{"a=1", "quotes.test", "/dir/page"}}, "quotes.test", "/dir/x", Now, "a=1"},
        JarCase{"PathPrefixMustEndAtASlash", {{"a=1; Path=/li"}}, "quotes.test", "/list=x", Now, ""},
        JarCase{"PathMatchesItselfAndBelow", {{"a=1; Path=/api"}}, "quotes.test", "/api/v1", Now, "a=1"},
        JarCase{"QueryIsNotPartOfThePath", {{"a=1; Path=/list"}}, "quotes.test", "/list?x=/y", Now, "a=1"},
        // Domain: the host or a domain above it, then sent to its subdomains too.
        JarCase{"DomainReachesSubdomains", {{"a=1; Domain=.example.com", "www.example.com"}}, "api.example.com", "/", Now, "a=1"},
        JarCase{"DomainOfAnotherSiteRefused", {{"a=1; Domain=evil.test", "quotes.test"}}, "evil.test", "/", Now, ""},
        JarCase{"DomainBelowTheHostRefused", {{"a=1; Domain=sub.quotes.test"}}, "sub.quotes.test", "/", Now, ""},
        JarCase{"SuffixWithoutADotIsNoDomainMatch", {{"a=1; Domain=example.com", "example.com"}}, "badexample.com", "/", Now, ""},
        // Expires and Max-Age; Max-Age wins over Expires, whatever their order.
        JarCase{"MaxAgeKeepsItUntilThen", {{"a=1; Max-Age=60"}}, "quotes.test", "/", Now + 59, "a=1"},
        JarCase{"MaxAgeRunsOut", {{"a=1; Max-Age=60"}}, "quotes.test", "/", Now + 60, ""},
        JarCase{"MaxAgeZeroDeletes", {{"a=1"}, {"a=2; Max-Age=0"}}, "quotes.test", "/", Now, ""},
        JarCase{"MaxAgeBeatsExpires", {{"a=1; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}}, "quotes.test", "/", Now, "a=1"},
        JarCase{"ExpiresInThePastDeletes", {{"a=1"}, {"a=2; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}}, "quotes.test", "/", Now, ""},
        JarCase{"ExpiresInTheFutureKeeps", {{"a=1; Expires=Wed, 01 Jan 2059 00:00:00 GMT"}}, "quotes.test", "/", Now, "a=1"},
        JarCase{"BadMaxAgeIgnored", {{"a=1; Max-Age=soon"}}, "quotes.test", "/", Now + 1'000'000, "a=1"},
        // Replacement: same name, domain and path replace the value and keep the place.
        JarCase{"SameNameReplaces", {{"a=1"}, {"b=2"}, {"a=3"}}, "quotes.test", "/", Now, "a=3; b=2"},
        JarCase{"OtherPathIsAnotherCookie", {{"a=1"}, {"a=2; Path=/list=sh000001"}}, "quotes.test", "/list=sh000001", Now, "a=2; a=1"},
        // Order: longer paths first, then the order they were first set in.
        JarCase{"SetOrderKept", {{"b=2"}, {"a=1"}, {"c=3"}}, "quotes.test", "/", Now, "b=2; a=1; c=3"},
        JarCase{"LongerPathFirst", {{"a=1; Path=/"}, {"b=2; Path=/api"}}, "quotes.test", "/api/x", Now, "b=2; a=1"}),
    [](const testing::TestParamInfo<JarCase>& info) { return info.param.name; });

} // namespace
