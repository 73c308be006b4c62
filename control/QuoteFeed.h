#pragma once

#include "control/BackgroundGet.h"
#include "control/SourcePlan.h"
#include "engine/DataFiles.h"
#include "engine/QuoteRecord.h"
#include "engine/Settings.h"
#include "engine/Text.h"

#include <QObject>

#include <string>
#include <vector>

namespace varnex::engine {
struct QuoteRequest;
}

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
// is in flight; the GET runs on a thread of its own. The sources of a refresh, and when to go to
// the next, are the plan's (SourcePlan); a long list is asked in several requests, one after
// another, and read as one reply.
class QuoteFeed : public QObject
{
    Q_OBJECT
public:
    // The sources in the order they are asked; one source: no switching. An empty get: a client
    // of its own; an empty clock: the steady clock (see SourcePlan).
    QuoteFeed(engine::DataFiles files, std::vector<QuoteSource> sources, BlockingGet get, HistoryKeeper& history,
              SourcePlan::SteadyClock clock = {}, QObject* parent = nullptr);

    bool Busy() const { return m_inFlight; }
    void SetDecimalSeparator(char separator) { m_decimalSeparator = separator; }
    char DecimalSeparator() const { return m_decimalSeparator; }
    // See SourcePlan.
    void SetChoice(engine::QuoteSourceChoice choice) { m_plan.SetChoice(choice); }
    // The codes of the last request made, trimmed, in order.
    const std::vector<std::string>& Codes() const { return m_codes; }
    // Reads the code list (throws when it cannot: no request then), announces its line count and
    // asks for the quotes; Finished follows. Does nothing while a request is in flight. timed: a
    // refresh nobody waits for (see SourcePlan).
    void Refresh(bool timed = true);
    // Abandons the request in flight at once and takes no more; its outcome never comes.
    void Stop();

signals:
    // The code list's line count, blank lines included, at the start of each refresh.
    void CodeLinesRead(int codeLines);
    void Finished(const engine::RefreshOutcome& outcome);

private:
    // The request of the code list as last read to this source.
    engine::QuoteRequest RequestOf(size_t source) const;
    // Asks the source at this place in m_order, by these requests.
    void Ask(size_t place, std::vector<std::string> urls);
    void OnFetched(bool succeeded, const QByteArray& body, const GetFailure& failure);
    // The outcome of the source asked: handed on, or the next source asked instead.
    void Ended(engine::RefreshOutcome outcome);
    void LogOutcome(const engine::RefreshOutcome& outcome);

    engine::DataFiles m_files;
    std::vector<QuoteSource> m_sources;
    HistoryKeeper& m_history;
    char m_decimalSeparator = '.';
    SourcePlan m_plan;
    engine::LineList m_codeList;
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
    BackgroundGet m_fetch;
};

} // namespace varnex::control
