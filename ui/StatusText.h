#pragma once

#include "control/TickerStatus.h"

#include <QString>

namespace varnex::ui {

// One line saying why a refresh left the text as it was, for a person.
QString RefreshFailureText(const control::FailedRefresh& failed);

// For a line that shows no trade: why, for a person.
QString NoTradeText(const engine::QuoteLine& line, engine::market::Instant now);

// The digits' tooltip: since when they are current, why the last refresh failed, and when the
// market opens next while it is closed.
QString ToolTipFor(const control::TickerState& state);

} // namespace varnex::ui
