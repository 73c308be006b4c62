#include "control/SourcePlan.h"

namespace varnex::control {

SourcePlan::Round SourcePlan::Plan(bool timed) const
{
    using Choice = engine::QuoteSourceChoice;
    if (m_sources < 2 || m_choice == Choice::FirstOnly)
        return {{0}, {}};
    if (m_choice == Choice::SecondOnly)
        return {{1}, {}};
    if (m_firstFailure && m_now() - m_firstAsked < (timed ? FirstRetry : 2 * FirstRetry))
        return {{1}, {*m_firstFailure}};
    return {{0, 1}, {}};
}

void SourcePlan::Asking(size_t source)
{
    if (source == 0)
        m_firstAsked = m_now();
}

bool SourcePlan::Ended(size_t source, const engine::RefreshOutcome& outcome)
{
    using Status = engine::RefreshOutcome::Status;
    const bool servicesFault = outcome.status == Status::RequestFailed
        || (outcome.status == Status::ReplyRejected && outcome.failure.kind != engine::RefreshFailure::Kind::NoQuote);
    if (source == 0 && m_sources > 1)
        m_firstFailure = servicesFault
            ? std::optional(engine::RefreshOutcome::PassedOver{outcome.service, outcome.failure, outcome.reason})
            : std::nullopt;
    return servicesFault;
}

} // namespace varnex::control
