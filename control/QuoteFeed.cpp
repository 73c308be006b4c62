#include "control/QuoteFeed.h"

#include "base/Logging.h"

#include "control/HistoryKeeper.h"
#include "engine/QuoteService.h"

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

QuoteFeed::QuoteFeed(engine::DataFiles files, std::string baseUrl, BlockingGet get, HistoryKeeper& history,
                     QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_baseUrl(std::move(baseUrl))
    , m_history(history)
    , m_fetch(std::move(get), ServiceHeaders())
{
    connect(&m_fetch, &BackgroundGet::Finished, this, &QuoteFeed::OnFetched);
}

void QuoteFeed::Refresh()
{
    if (m_fetch.Busy())
        return;
    engine::QuoteRequest request = engine::QuoteRequestFor(m_files.LoadCodeList(), m_baseUrl);
    m_codes = std::move(request.codes);
    emit CodeLinesRead(static_cast<int>(request.codeLines));
    if (request.url.empty()) {
        emit Finished({});
        return;
    }
    qCDebug(base::LogQuote).noquote() << "GET" << QString::fromStdString(request.url);
    m_fetch.Start(request.url);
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
    if (!succeeded) {
        qCDebug(base::LogQuote).noquote() << "failed:" << failure.message;
        const engine::RefreshOutcome outcome =
            engine::RefreshOutcome::RequestFailed(failure.message.toLocal8Bit().toStdString(), RefreshFailureOf(failure));
        LogOutcome(outcome);
        emit Finished(outcome);
        return;
    }
    qCDebug(base::LogQuote) << "reply of" << body.size() << "bytes";
    // Only the lines of the codes asked are read: a reply of any size costs no more than the list.
    engine::RefreshOutcome outcome =
        engine::ApplyQuoteReply(m_history.History(), std::string_view(body.constData(), static_cast<size_t>(body.size())),
                                m_decimalSeparator, m_codes);
    m_history.Record(outcome.changes);
    LogOutcome(outcome);
    emit Finished(outcome);
}

} // namespace varnex::control
