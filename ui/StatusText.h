#pragma once

#include "control/TickerStatus.h"
#include "engine/ExtendedHours.h"
#include "engine/QuoteService.h"

#include <QString>

namespace varnex::ui {

// One line saying why a refresh left the text as it was, for a person.
QString RefreshFailureText(const control::FailedRefresh& failed);

// The codes each market takes, as the hints word them, one market after another; by default
// separated as a sentence's parts are.
QString CodeKindsText(const QString& separator = QString());

// A time on the market's own clock, whatever the machine's zone.
QString MarketTime(const engine::Market& market, engine::market::Instant instant, const QString& format);

// The stock's name as the reply gives it, decoded from GBK; empty when it has none. In English, its
// English name where the reply has one (Hong Kong's lines).
QString StockName(const engine::QuoteLine& line);
// The stock, for a person: its name and its code, or its code alone.
QString StockTitle(const engine::QuoteLine& line);
// The name as the line shows it: at most four Chinese characters wide, a Latin letter or digit
// counting half of one.
QString NameOnLine(const QString& name);

// For a line that shows no trade: why, for a person.
QString NoTradeText(const engine::QuoteLine& line, engine::market::Instant now);

// A line of recorded prices, before any reply: which stock, and that its prices are recorded ones.
QString RecordedLineText(const engine::QuoteLine& line, engine::market::Instant now);
// Why a line asked for shows "CODE --": the reply had no line for it.
QString MissingLineText(const engine::QuoteLine& line);
// What a line whose reply line was at fault says: the stock, and what is wrong with its line.
QString FaultyLineText(const engine::QuoteLine& line);
// Which stock a line is, and, by its state, why it shows no new trade when it does not; for a US
// line outside the regular session, its latest trade outside it, or that its service gives none.
QString LineStockText(const engine::QuoteLine& line, engine::market::Instant now);
// A trade outside the regular session: "盘后 115.2500 +0.18% 17:36 纽约时间".
QString ExtendedTradeText(const engine::ExtendedTrade& trade, const engine::Market& market);
// The same, short, for the ticker's line: "盘后 115.2500".
QString ExtendedTradeMark(const engine::ExtendedTrade& trade);
// The ticker's tooltip: since when (on the machine's clock, its zone named, the date when it is
// not today), why the last refresh failed, and when a market opens next.
QString ToolTipFor(const control::TickerState& state, engine::market::Instant now);

} // namespace varnex::ui
