#pragma once

#include "engine/Markets.h"
#include "engine/QuoteRecord.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The variable each reply line of the first service sets starts with this, then the code as
// asked: "hq_str_sh600000". Every stock's history key starts so, whichever service answered.
inline constexpr std::string_view QuoteVariablePrefix = "hq_str_";

struct QuoteService;

// How one service writes its codes and its reply lines: each service brings its reader, and no
// code outside the readers asks which service answered.
class ServiceReader
{
public:
    // The code as the service knows it, or nothing when it has no form for it.
    virtual std::optional<std::string> CodeFor(std::string_view listCode) const = 0;
    // The other way: the list's code that a code of the service's form stands for.
    virtual std::string ListCodeFor(std::string_view serviceCode) const = 0;
    // The code a line of the reply answers, as the service writes it; empty for a line that sets
    // no variable of the service's.
    virtual std::string_view AnsweredCode(const QuoteService& service, std::string_view line) const = 0;
    // One trimmed, non-empty reply line read into record (a fresh one); false with the fault when
    // the line cannot be taken. See ReadReplyLine.
    virtual bool ReadLine(const QuoteService& service, std::string_view line, std::string_view askedCode, int lineNumber,
                          bool full, QuoteLine& record, std::optional<ReplyError>& fault) const = 0;
    // The trade date a line carries, read even from a line that cannot be taken otherwise.
    virtual std::optional<MarketDate> TradeDateOf(const QuoteService& service, std::string_view line) const = 0;
    // A second code asked in the same request for a code of the list, whose line adds to the
    // record of the first (a fund's estimate beside its NAV); nothing for most.
    virtual std::optional<std::string> CompanionCodeFor(std::string_view) const { return std::nullopt; }
    // That second line, trimmed, read into the record its first line made.
    virtual void ReadCompanion(const QuoteService&, std::string_view, QuoteLine&) const {}

protected:
    constexpr ServiceReader() = default;
    ~ServiceReader() = default;
};

// One public quote service: how a request is made from the code list and how its reply is read.
// Its extra header lines are in the header table above, by host.
struct QuoteService
{
    std::string_view id;          // "first", "second": how logs and tests name it
    std::string_view defaultHost; // host[:port] asked unless the run names another (a build setting)
    std::string_view path;        // the request's path up to the codes: "/list="
    char separator;               // between two codes in the path
    size_t mostCodes;             // at most this many codes a request; 0: any number
    const ServiceReader* reader;
    std::string_view variablePrefix; // each reply line's variable starts so, then the code as asked
    // The code of the line by which the service says it knows a code asked for by none; empty:
    // it answers such a code with an empty quote under the code's own variable.
    std::string_view noMatchCode;
    // Where its reader needs them: how each market's line writes its date and time, by the market's id.
    std::span<const std::pair<std::string_view, DateForm>> stamps;
    // Its US lines carry the latest trade outside the regular session.
    bool extendedHours = false;
    // While it fails, refreshes pass it by for this long before asking it again.
    std::chrono::minutes retryAfter{4};
};

// The services, the one asked first first.
std::span<const QuoteService> QuoteServices();
const QuoteService& FirstService();
const QuoteService& SecondService();

// The quote hosts a run names, each as its service's base URL ("http://host/list="). A service the
// run does not name is asked at its default host, or not at all when the run is held to the ones it
// names.
struct NamedHosts
{
    std::vector<std::pair<const QuoteService*, std::string>> baseUrls;
    bool heldToNamed = false;

    const std::string* BaseUrlOf(const QuoteService& service) const
    {
        for (const auto& [named, url] : baseUrls)
            if (named == &service)
                return &url;
        return nullptr;
    }
};

// The code as the service knows it, or nothing when the service has no form for it (a code of no
// market). The first service: lower case for a market of lowerCaseCodes, else as written, a US
// class letter after '$' ("gb_brk.b" as "gb_brk$b"). The second: "sh600000" as it is (letters lower-cased), "hk00700", "rt_hk00700" and "hkHSI" as
// "r_hk00700" and "r_hkHSI" (its index names keep their case), "gb_brk.b" and "gb_brk$b" as
// "usBRK.B".
std::optional<std::string> ServiceCodeFor(const QuoteService& service, std::string_view code);

// The other way: the code of the list that the service's form stands for, "r_hk00700" as
// "hk00700", "usBRK.B" as "gb_brk.b". ("rt_hk00700" has the same form; only the request knows which
// was listed.) The first service's codes are the list's.
std::string ListCodeFor(const QuoteService& service, std::string_view serviceCode);

} // namespace varnex::engine
