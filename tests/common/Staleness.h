#pragma once
// Which lines of the ticker a state draws stale, read from the state as the views take it.

#include "control/TickerStatus.h"

#include <utility>
#include <vector>

namespace varnex::testing {

// Every line, and else the lines of these markets.
using Staleness = std::pair<bool, std::vector<const engine::Market*>>;

inline Staleness StalenessOf(const control::TickerState& state)
{
    return {state.stale, state.staleMarkets};
}

inline const Staleness Fresh{false, {}};
inline const Staleness AllStale{true, {}};

} // namespace varnex::testing
