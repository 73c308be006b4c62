#pragma once

#include "engine/Funds.h"
#include "engine/MarketClock.h"
#include "engine/QuoteRecord.h"

#include <QString>

namespace varnex::ui {

// A fund's line, for its tooltip: whether the figure shown is the day's estimate or a NAV, its
// time, the newest NAV with its date, and when that NAV is late; a money-market fund's yield and
// income.
QString FundText(const engine::QuoteLine& line, engine::market::Instant now);
// What the ticker's line adds after a fund's NAVs: the estimate, marked as one ("估 0.5486"), and
// the NAV's date when it is late ("净值日 09-18"); a money-market fund's whole line.
QString FundMarks(const engine::QuoteLine& line, engine::market::Instant now);
QString MoneyFundLine(const engine::QuoteLine& line);

} // namespace varnex::ui
