#pragma once

#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnex::ui {

// One line the ticker draws.
struct TickerRow
{
    QString name; // in the names' column before the text; empty: none
    QString text; // tabs expanded, no wrap
    QColor colour = Qt::black;
    // Drawn inverted: the colour as a solid block under the whole row, name included, the glyphs
    // cut out of it in the contrasting one.
    bool marked = false;
    bool operator==(const TickerRow&) const = default;
};

// What besides the records decides the rows.
struct RowState
{
    engine::TickerSettings settings;
    bool stale = false;                        // every row grey
    QList<const engine::Market*> staleMarkets; // the rows of these markets grey
    std::function<bool(const std::string& code)> marked; // a stock whose row an alert marks
    QString extraLine;                         // one more row under the stocks' (the day's P/L); empty: none
    int extraDirection = 0;                    // its colour, as a stock's direction gives one
    // When the rows are drawn: with the setting on, a US line outside its regular session shows
    // its latest trade outside it after its prices, marked. Unknown: none shows.
    std::optional<engine::market::Instant> now;
};

// The rows the ticker draws, one per record in order, then the extra row: each record's name
// (when names are shown), its digits as the engine words them, the colour of its direction in the
// scheme chosen (grey when stale, missing or of a stale market), and its mark.
std::vector<TickerRow> RowsFor(const std::vector<engine::QuoteLine>& lines, const RowState& state);

} // namespace varnex::ui
