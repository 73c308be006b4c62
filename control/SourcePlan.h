#pragma once

#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace varnex::control {

// Which quote sources a refresh asks, in turn: an ordered list of any length. The first is asked,
// and when it fails for a reason of its own (the network, its status, a reply that does not read)
// the next is asked at once, in the same refresh, and so on. While a source fails, refreshes pass
// it by; it is asked again once its retry time has passed since it was last asked (in a refresh
// nobody waits for; twice that in one a person asked for), and used again as soon as it answers.
// The last source is never passed by. A code the service does not know is the list's fault, not
// the service's: there is no switch for it.
class SourcePlan
{
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    // retries: how long each source, in order, is passed by once it failed; clock: what the
    // retries go by; empty: the steady clock.
    explicit SourcePlan(const std::vector<std::chrono::minutes>& retries, SteadyClock clock = {})
        : m_now(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); })
    {
        for (const auto retry : retries)
            m_states.push_back({{}, {}, retry});
    }

    // Which source a refresh may ask: all in turn, or the first or the second alone.
    void SetChoice(engine::QuoteSourceChoice choice) { m_choice = choice; }

    // One refresh: the sources to ask in turn, by index, and the ones left aside with why.
    struct Round
    {
        std::vector<size_t> order;
        std::vector<engine::RefreshOutcome::PassedOver> passedOver;
    };
    // timed: a refresh nobody waits for.
    Round Plan(bool timed) const;
    // The source at this index is being asked now.
    void Asking(size_t source);
    // How asking it ended: true when that was the service's own failure, so the next source of the
    // round, if any, is asked.
    bool Ended(size_t source, const engine::RefreshOutcome& outcome);

private:
    struct SourceState
    {
        // Why it failed last, if it did, and when it was last asked.
        std::optional<engine::RefreshOutcome::PassedOver> failure;
        std::chrono::steady_clock::time_point asked{};
        std::chrono::minutes retry{};
    };
    std::vector<SourceState> m_states;
    engine::QuoteSourceChoice m_choice = engine::QuoteSourceChoice::Auto;
    SteadyClock m_now;
};

} // namespace varnex::control
