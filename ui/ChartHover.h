#pragma once

#include "engine/MarketClock.h"
#include "engine/QuoteRecord.h"
#include "ui/PriceChart.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

namespace varnex::ui {

class TickerWindow;

// The digits' hover tip: over a line with a price, that stock's chart above the tooltip's text;
// over any other, the text alone. It follows the pointer from line to line, and goes with a
// click, a leave or a hidden ticker.
class ChartHover : public QObject
{
    Q_OBJECT
public:
    // Where a line's chart comes from: its recorded prices and previous close.
    using ChartSource = std::function<ChartSeries(const engine::QuoteLine& line)>;
    // The digits' state in words (since when they are current, and why not), under the stock's.
    using StateText = std::function<QString()>;
    using Clock = std::function<engine::market::Instant()>;

    ChartHover(TickerWindow& ticker, ChartSource source, StateText state, Clock clock, QObject* parent = nullptr);
    ~ChartHover() override;

    // The chart showing now, if any.
    const ChartTip* Shown() const;
    // More about a line's stock under its name (what a holding made); empty: nothing.
    using LineNote = std::function<QString(const engine::QuoteLine& line)>;
    void SetLineNote(LineNote note) { m_note = std::move(note); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAt(const QPoint& pos, const QPoint& globalPos);
    void Hide();
    int LineAt(const QPoint& pos) const;

    TickerWindow& m_ticker;
    ChartSource m_source;
    StateText m_state;
    Clock m_clock;
    LineNote m_note;
    std::unique_ptr<ChartTip> m_tip;
    int m_line = -1; // the line whose chart shows
};

} // namespace varnex::ui
