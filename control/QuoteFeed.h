#pragma once

#include "control/BackgroundGet.h"
#include "engine/DataFiles.h"
#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnex::control {

class HistoryKeeper;

// A quote service as this run asks it: its row, and the prefix of its requests ("http://host/q=").
struct QuoteSource
{
    const engine::QuoteService* service = nullptr;
    std::string baseUrl;
};

// The quotes: the code list makes the request, the reply goes into the history, and the outcome
// (the ticker text with its line records, or why there is none) comes back. At most one request
// is in flight; the GET runs on a thread of its own.
//
// With two sources the first is asked, and when it fails for a reason of its own (the network, its
// status, a reply that does not read) the second is asked at once, in the same refresh. While the
// first fails, refreshes go to the second; the first is asked again once FirstRetry has passed
// since it was last asked (in a refresh nobody waits for), and used again as soon as it answers. A code the service does not know
// is the list's fault, not the service's: there is no switch for it.
class QuoteFeed : public QObject
{
    Q_OBJECT
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::minutes FirstRetry{4};

    // baseUrl: the request's prefix, "http://host/list="; an empty get: a client of its own.
    QuoteFeed(engine::DataFiles files, std::string baseUrl, BlockingGet get, HistoryKeeper& history,
              QObject* parent = nullptr);
    // The sources in the order they are asked; one source: no switching.
    QuoteFeed(engine::DataFiles files, std::vector<QuoteSource> sources, BlockingGet get, HistoryKeeper& history,
              QObject* parent = nullptr);

    bool Busy() const { return m_inFlight; }
    void SetDecimalSeparator(char separator) { m_decimalSeparator = separator; }
    char DecimalSeparator() const { return m_decimalSeparator; }
    // Which of two sources a refresh may ask; with one source there is nothing to choose.
    void SetChoice(engine::QuoteSourceChoice choice) { m_choice = choice; }
    // The clock the retry of the first source goes by (tests); the steady clock by default.
    void SetClock(SteadyClock clock) { m_now = std::move(clock); }
    // The codes of the last request made, trimmed, in order.
    const std::vector<std::string>& Codes() const { return m_codes; }
    // Reads the code list (throws when it cannot: no request then), announces its line count and
    // asks for the quotes; Finished follows. Does nothing while a request is in flight. timed: a
    // refresh nobody waits for, in which the first source is tried again while it fails; one that
    // a person asked for goes straight to the second, unless the first has not been tried for
    // twice FirstRetry.
    void Refresh(bool timed = true);
    // Abandons the request in flight at once and takes no more; its outcome never comes.
    void Stop();

signals:
    // The code list's line count, blank lines included, at the start of each refresh.
    void CodeLinesRead(int codeLines);
    void Finished(const engine::RefreshOutcome& outcome);

private:
    // Asks the source at this place in m_order.
    void Ask(size_t place);
    void OnFetched(bool succeeded, const QByteArray& body, const GetFailure& failure);
    // The outcome of the source asked: handed on, or the next source asked instead.
    void Ended(engine::RefreshOutcome outcome);
    void LogOutcome(const engine::RefreshOutcome& outcome);

    engine::DataFiles m_files;
    std::vector<QuoteSource> m_sources;
    HistoryKeeper& m_history;
    char m_decimalSeparator = '.';
    engine::QuoteSourceChoice m_choice = engine::QuoteSourceChoice::Auto;
    SteadyClock m_now = [] { return std::chrono::steady_clock::now(); };
    std::vector<std::string> m_codes;
    bool m_failing = false; // the last refresh failed: the failure is logged already
    bool m_inFlight = false;
    bool m_stopped = false;
    // This refresh: the sources to ask in turn, the one asked, its requests left and its reply so far.
    std::vector<size_t> m_order;
    size_t m_place = 0;
    std::vector<std::string> m_urls;
    size_t m_nextUrl = 0;
    std::string m_body;
    std::vector<engine::RefreshOutcome::PassedOver> m_passedOver;
    // Why the first source failed last, and when it was last asked.
    std::optional<engine::RefreshOutcome::PassedOver> m_firstFailure;
    std::chrono::steady_clock::time_point m_firstAsked{};
    BackgroundGet m_fetch;
};

} // namespace varnex::control
