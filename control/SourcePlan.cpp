#include "control/SourcePlan.h"

namespace varnex::control {

SourcePlan::Round SourcePlan::Plan(bool timed) const
{
    using Choice = engine::QuoteSourceChoice;
    const size_t count = m_states.size();
    if (count < 2 || m_choice == Choice::FirstOnly)
        return {{0}, {}};
    if (m_choice == Choice::SecondOnly)
        return {{1}, {}};
    Round round;
    const auto now = m_now();
    for (size_t source = 0; source < count; ++source) {
        const SourceState& state = m_states[source];
        const bool resting = state.failure && now - state.asked < (timed ? state.retry : 2 * state.retry);
        if (resting && source + 1 < count)
            round.passedOver.push_back(*state.failure);
        else
            round.order.push_back(source);
    }
    return round;
}

void SourcePlan::Asking(size_t source)
{
    m_states.at(source).asked = m_now();
}

bool SourcePlan::Ended(size_t source, const engine::RefreshOutcome& outcome)
{
    using Status = engine::RefreshOutcome::Status;
    const bool servicesFault = outcome.status == Status::RequestFailed
        || (outcome.status == Status::ReplyRejected && outcome.failure.kind != engine::RefreshFailure::Kind::NoQuote);
    if (m_states.size() > 1)
        m_states.at(source).failure = servicesFault
            ? std::optional(engine::RefreshOutcome::PassedOver{outcome.service, outcome.failure, outcome.reason})
            : std::nullopt;
    return servicesFault;
}

} // namespace varnex::control
