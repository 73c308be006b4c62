#include "ui/TickerRows.h"

#include "ui/Colours.h"
#include "ui/FundWords.h"
#include "ui/StatusText.h"

namespace varnex::ui {

std::vector<TickerRow> RowsFor(const std::vector<engine::QuoteLine>& lines, const RowState& state)
{
    const SchemeColours& scheme = ColoursOf(state.settings.colour);
    const auto byDirection = [&scheme](int direction) {
        return direction > 0 ? scheme.up : direction < 0 ? scheme.down : scheme.level;
    };
    std::vector<TickerRow> rows;
    rows.reserve(lines.size() + 1);
    for (const engine::QuoteLine& line : lines) {
        TickerRow& row = rows.emplace_back();
        if (state.settings.showNames) {
            // A name no record gave (a Hong Kong or US stock's recorded prices): its code.
            row.name = NameOnLine(StockName(line));
            if (row.name.isEmpty() && !line.shown.empty())
                row.name = QString::fromLatin1(line.code.data(), static_cast<qsizetype>(line.code.size()));
        }
        const std::string digits = engine::LineText(line);
        row.text = QString::fromLocal8Bit(digits.data(), static_cast<qsizetype>(digits.size()));
        if (line.fund && line.fund->moneyMarket && !line.Faulty())
            row.text = MoneyFundLine(line);
        else if (line.fund && state.now)
            row.text += FundMarks(line, *state.now);
        if (state.settings.showExtendedHours && state.now)
            if (const auto trade = engine::ExtendedTradeOf(line, *state.now))
                row.text += QStringLiteral(" ") + ExtendedTradeMark(*trade);
        // Stale digits override every choice; so do a missing line and a market that trades and
        // has not been refreshed for too long.
        const bool lineStale = line.state == engine::QuoteLine::State::Missing || line.Faulty();
        row.colour = state.stale || lineStale || state.staleMarkets.contains(line.market) ? StaleColour()
                                                                                          : byDirection(line.direction);
        row.marked = state.marked && state.marked(line.code);
    }
    if (!state.extraLine.isEmpty()) {
        TickerRow& row = rows.emplace_back();
        row.text = state.extraLine;
        row.colour = state.stale ? StaleColour() : byDirection(state.extraDirection);
    }
    return rows;
}

} // namespace varnex::ui
