#include "ui/ChartHover.h"

#include "ui/Colours.h"
#include "ui/StatusText.h"
#include "ui/TickerWindow.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace varnex::ui {

ChartHover::ChartHover(TickerWindow& ticker, ChartSource source, StateText state, Clock clock, QObject* parent)
    : QObject(parent)
    , m_ticker(ticker)
    , m_source(std::move(source))
    , m_state(std::move(state))
    , m_clock(std::move(clock))
{
    m_ticker.setMouseTracking(true); // a chart that shows follows the pointer from line to line
    m_ticker.installEventFilter(this);
    // New lines under a pointer at rest: the chart of the stock that is there now.
    connect(&m_ticker, &TickerWindow::LinesChanged, this, [this] {
        if (!Shown())
            return;
        // From the window's own place: the toolkit's mapping of a top-level window can lag
        // behind a window manager's move.
        const QPoint global = QCursor::pos();
        ShowAt(global - m_ticker.geometry().topLeft(), global);
    });
}

ChartHover::~ChartHover() = default;

const ChartTip* ChartHover::Shown() const
{
    return m_tip && m_tip->isVisible() ? m_tip.get() : nullptr;
}

int ChartHover::LineAt(const QPoint& pos) const
{
    const int lineHeight = m_ticker.LineSpacing();
    return lineHeight > 0 && pos.y() >= 0 ? pos.y() / lineHeight : -1;
}

void ChartHover::Hide()
{
    if (m_tip)
        m_tip->hide();
    m_line = -1;
}

void ChartHover::ShowAt(const QPoint& pos, const QPoint& globalPos)
{
    const int line = LineAt(pos);
    const auto& lines = m_ticker.Lines();
    ChartSeries series;
    QString text = m_state();
    if (line >= 0 && line < int(lines.size())) {
        const engine::QuoteLine& record = lines[size_t(line)];
        if (record.Traded())
            series = m_source(record);
        // Which stock: its name and code, or why it shows no trade, which names it too.
        const engine::market::Instant now = m_clock();
        QString stock = LineStockText(record, now);
        if (m_note)
            if (const QString note = m_note(record); !note.isEmpty())
                stock += QLatin1Char('\n') + note;
        text = stock + QLatin1Char('\n') + text;
    }
    if (series.prices.empty()) {
        Hide();
        QToolTip::showText(globalPos, text, &m_ticker);
        return;
    }
    const SchemeColours& colours = ColoursOf(m_ticker.Settings().colour);
    if (!m_tip)
        m_tip = std::make_unique<ChartTip>();
    QToolTip::hideText();
    m_tip->Show(globalPos, std::move(series), colours.chartUp, colours.chartDown, text);
    m_line = line;
}

bool ChartHover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_ticker)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowAt(help->pos(), help->globalPos());
        return true;
    }
    case QEvent::MouseMove: {
        // Another line while a chart shows: its chart, at once.
        const auto* move = static_cast<QMouseEvent*>(event);
        if (Shown() && LineAt(move->position().toPoint()) != m_line)
            ShowAt(move->position().toPoint(), move->globalPosition().toPoint());
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
        Hide();
        break;
    default:
        break;
    }
    return false;
}

} // namespace varnex::ui
