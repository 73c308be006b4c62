#include "control/QuoteFeed.h"

#include "base/Logging.h"

#include "control/HistoryKeeper.h"
#include "engine/QuoteRefresh.h"
#include "engine/QuoteService.h"
#include "engine/Text.h"

namespace varnex::control {

namespace {

// The refresh failure for a failed GET.
engine::RefreshFailure RefreshFailureOf(const GetFailure& failure)
{
    using Kind = engine::RefreshFailure::Kind;
    using HttpKind = net::HttpError::Kind;
    switch (failure.kind) {
    case HttpKind::CannotConnect:
        return {Kind::CannotConnect, 0, 0, {}};
    case HttpKind::HostNotFound:
        return {Kind::HostNotFound, 0, 0, {}};
    case HttpKind::TimedOut:
        return {Kind::TimedOut, 0, 0, {}};
    case HttpKind::Status:
        return {Kind::HttpStatus, failure.status, 0, {}};
    case HttpKind::Other:
        break;
    }
    return {Kind::Network, 0, 0, {}};
}

std::vector<net::HostHeader> ServiceHeaders()
{
    std::vector<net::HostHeader> headers;
    for (const auto& header : engine::QuoteServiceHeaders)
        headers.push_back({std::string(header.host), std::string(header.line)});
    return headers;
}

} // namespace

namespace {

std::vector<std::chrono::minutes> RetriesOf(const std::vector<QuoteSource>& sources)
{
    std::vector<std::chrono::minutes> retries;
    for (const QuoteSource& source : sources)
        retries.push_back(source.service->retryAfter);
    return retries;
}

} // namespace

QuoteFeed::QuoteFeed(engine::DataFiles files, std::vector<QuoteSource> sources, BlockingGet get, HistoryKeeper& history,
                     SourcePlan::SteadyClock clock, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_sources(std::move(sources))
    , m_history(history)
    , m_plan(RetriesOf(m_sources), std::move(clock))
    , m_fetch(std::move(get), ServiceHeaders())
{
    connect(&m_fetch, &BackgroundGet::Finished, this, &QuoteFeed::OnFetched);
}

void QuoteFeed::Refresh(bool timed)
{
    if (m_inFlight || m_stopped)
        return;
    m_codeList = m_files.LoadCodeList();
    SourcePlan::Round round = m_plan.Plan(timed);
    m_order = std::move(round.order);
    m_passedOver = std::move(round.passedOver);
    engine::QuoteRequest request = RequestOf(m_order.front());
    m_codes = std::move(request.codes);
    emit CodeLinesRead(static_cast<int>(request.codeLines));
    if (m_codes.empty()) {
        emit Finished({});
        return;
    }
    m_inFlight = true;
    Ask(0, std::move(request.urls));
}

engine::QuoteRequest QuoteFeed::RequestOf(size_t source) const
{
    return engine::QuoteRequestFor(m_codeList, *m_sources[source].service, m_sources[source].baseUrl);
}

void QuoteFeed::Ask(size_t place, std::vector<std::string> urls)
{
    m_place = place;
    const size_t source = m_order[place];
    m_urls = std::move(urls);
    m_nextUrl = 0;
    m_body.clear();
    m_plan.Asking(source);
    if (m_urls.empty()) {
        // Not one code of the list has a form this service knows: it is asked nothing.
        Ended(engine::ApplyQuoteReply(m_history.History(), {}, m_decimalSeparator, m_codes, *m_sources[source].service));
        return;
    }
    qCDebug(base::LogQuote).noquote() << "GET" << QString::fromStdString(m_urls.front());
    m_fetch.Start(m_urls[m_nextUrl++]);
}

void QuoteFeed::Stop()
{
    m_stopped = true;
    m_inFlight = false;
    m_fetch.Stop();
}

void QuoteFeed::LogOutcome(const engine::RefreshOutcome& outcome)
{
    // Once an episode: the first failure, and the first success after failures.
    const bool failed = outcome.status == engine::RefreshOutcome::Status::RequestFailed
        || outcome.status == engine::RefreshOutcome::Status::ReplyRejected;
    if (failed && !m_failing)
        qCWarning(base::LogQuote).noquote() << "refresh failed:" << QString::fromLocal8Bit(outcome.reason.c_str())
                                                << "(the next failures are not logged until a refresh succeeds)";
    else if (!failed && m_failing)
        qCWarning(base::LogQuote).noquote() << "refresh succeeded again";
    m_failing = failed;
}

void QuoteFeed::OnFetched(bool succeeded, const QByteArray& body, const GetFailure& failure)
{
    if (!m_inFlight)
        return;
    const engine::QuoteService& service = *m_sources[m_order[m_place]].service;
    if (!succeeded) {
        qCDebug(base::LogQuote).noquote() << "failed:" << failure.message;
        engine::RefreshOutcome outcome =
            engine::RefreshOutcome::RequestFailed(failure.message.toLocal8Bit().toStdString(), RefreshFailureOf(failure));
        outcome.service = &service;
        outcome.codes = m_codes;
        Ended(std::move(outcome));
        return;
    }
    qCDebug(base::LogQuote) << "reply of" << body.size() << "bytes";
    // Each request's reply is a text of its own: a NUL ends that one, not the replies after it.
    const qsizetype nul = body.indexOf('\0');
    m_body.append(body.constData(), static_cast<size_t>(nul < 0 ? body.size() : nul));
    if (m_nextUrl < m_urls.size()) {
        // The rest of a long list, one request after another.
        if (!m_body.empty() && m_body.back() != '\n')
            m_body += '\n';
        qCDebug(base::LogQuote).noquote() << "GET" << QString::fromStdString(m_urls[m_nextUrl]);
        m_fetch.Start(m_urls[m_nextUrl++]);
        return;
    }
    // Only the lines of the codes asked are read: a reply of any size costs no more than the list.
    engine::RefreshOutcome outcome =
        engine::ApplyQuoteReply(m_history.History(), m_body, m_decimalSeparator, m_codes, service);
    m_body.clear();
    m_history.Record(outcome.changes);
    Ended(std::move(outcome));
}

void QuoteFeed::Ended(engine::RefreshOutcome outcome)
{
    if (m_plan.Ended(m_order[m_place], outcome) && m_place + 1 < m_order.size()) {
        const size_t next = m_order[m_place + 1];
        qCDebug(base::LogQuote).noquote() << "asking" << QString::fromUtf8(m_sources[next].service->id.data())
                                          << "instead:" << QString::fromLocal8Bit(outcome.reason.c_str());
        m_passedOver.push_back({outcome.service, outcome.failure, outcome.reason});
        Ask(m_place + 1, RequestOf(next).urls);
        return;
    }
    outcome.passedOver = m_passedOver;
    // A run held to one host names no service: there is only the one.
    if (m_sources.size() < 2)
        outcome.service = nullptr;
    m_inFlight = false;
    LogOutcome(outcome);
    emit Finished(outcome);
}

} // namespace varnex::control
