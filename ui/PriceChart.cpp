#include "ui/PriceChart.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace varnex::ui {

namespace {

constexpr int Margin = 4;

// Two decimals, or three for prices that have them (indexes).
QString PriceText(double price)
{
    const double cents = price * 100;
    return QString::number(price, 'f', std::fabs(cents - std::round(cents)) > 1e-6 ? 3 : 2);
}

// The prices' and the close's range, never empty.
std::pair<double, double> Range(const ChartSeries& series)
{
    double low = *std::min_element(series.prices.begin(), series.prices.end());
    double high = *std::max_element(series.prices.begin(), series.prices.end());
    if (series.previousClose > 0) {
        low = std::min(low, series.previousClose);
        high = std::max(high, series.previousClose);
    }
    if (high - low < 1e-9) {
        low -= 0.01;
        high += 0.01;
    }
    return {low, high};
}

} // namespace

PriceChart::PriceChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("priceChart"));
    setMinimumSize(MinimumWidth, MinimumHeight);
}

void PriceChart::SetSeries(ChartSeries series, const QColor& up, const QColor& down)
{
    m_series = std::move(series);
    m_up = up;
    m_down = down;
    update();
}

PriceChart::Drawn PriceChart::Layout() const
{
    Drawn drawn;
    if (m_series.prices.empty())
        return drawn;
    const QFontMetrics metrics(font());
    const auto [low, high] = Range(m_series);
    const QRect plot = rect().adjusted(Margin, Margin + metrics.height(), -Margin, -Margin - metrics.height());
    const auto yOf = [&](double price) {
        return plot.bottom() - static_cast<int>(std::lround((price - low) / (high - low) * plot.height()));
    };
    const auto xOf = [&](size_t i) {
        const size_t n = m_series.prices.size();
        return n == 1 ? plot.right() : plot.left() + static_cast<int>(std::lround(double(i) * plot.width() / double(n - 1)));
    };
    if (m_series.previousClose > 0)
        drawn.levelY = yOf(m_series.previousClose);
    const auto highest = std::max_element(m_series.prices.begin(), m_series.prices.end());
    const auto lowest = std::min_element(m_series.prices.begin(), m_series.prices.end());
    // As the ticker shows them: the text received, when known.
    const auto textOf = [&](std::vector<double>::const_iterator at) {
        const size_t i = size_t(at - m_series.prices.begin());
        return i < m_series.texts.size() ? QString::fromStdString(m_series.texts[i]) : PriceText(*at);
    };
    drawn.highText = textOf(highest);
    drawn.lowText = textOf(lowest);
    // Each label beside its point, above the highest and below the lowest, kept inside the chart.
    const auto labelAt = [&](const QString& text, int x, int y) {
        QRect box = metrics.boundingRect(text).adjusted(-1, 0, 1, 0);
        box.moveTopLeft(QPoint(std::clamp(x - box.width() / 2, 0, width() - box.width()), std::clamp(y, 0, height() - box.height())));
        return box;
    };
    // A label the dashed level line would run through goes past the line, or else to the
    // point's other side.
    const auto clearOfTheLevel = [&](QRect box, int pointY, bool below) {
        if (drawn.levelY < box.top() || drawn.levelY > box.bottom())
            return box;
        const int past = below ? drawn.levelY + 2 : drawn.levelY - box.height() - 1;
        const int other = below ? pointY - box.height() - 2 : pointY + 2;
        box.moveTop(past >= 0 && past + box.height() <= height() ? past : std::clamp(other, 0, height() - box.height()));
        return box;
    };
    drawn.highLabel = clearOfTheLevel(
        labelAt(drawn.highText, xOf(size_t(highest - m_series.prices.begin())), yOf(*highest) - metrics.height() - 2),
        yOf(*highest), false);
    if (*lowest == *highest) {
        drawn.lowText.clear(); // one price all day: one label
    } else {
        drawn.lowLabel = clearOfTheLevel(labelAt(drawn.lowText, xOf(size_t(lowest - m_series.prices.begin())), yOf(*lowest) + 2),
                                         yOf(*lowest), true);
    }
    drawn.lastPoint = QPoint(xOf(m_series.prices.size() - 1), yOf(m_series.prices.back()));
    return drawn;
}

void PriceChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_series.prices.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const Drawn drawn = Layout();
    const QFontMetrics metrics(font());
    const auto [low, high] = Range(m_series);
    const QRect plot = rect().adjusted(Margin, Margin + metrics.height(), -Margin, -Margin - metrics.height());
    const size_t n = m_series.prices.size();
    const auto pointAt = [&](size_t i) {
        const double x = n == 1 ? plot.right() : plot.left() + double(i) * plot.width() / double(n - 1);
        return QPointF(x, plot.bottom() - (m_series.prices[i] - low) / (high - low) * plot.height());
    };

    if (drawn.levelY >= 0) {
        painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), drawn.levelY + 0.5), QPointF(plot.right(), drawn.levelY + 0.5));
    }
    // Each stretch in the colour of its side of the close; without a close, all in the up colour.
    const auto colourOf = [&](double price) { return m_series.previousClose > 0 && price < m_series.previousClose ? m_down : m_up; };
    for (size_t i = 1; i < n; ++i) {
        painter.setPen(QPen(colourOf((m_series.prices[i - 1] + m_series.prices[i]) / 2), 1.5));
        painter.drawLine(pointAt(i - 1), pointAt(i));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colourOf(m_series.prices.back()));
    painter.drawEllipse(pointAt(n - 1), 3, 3);

    painter.setPen(QColor(60, 60, 60));
    painter.drawText(drawn.highLabel, Qt::AlignCenter, drawn.highText);
    if (!drawn.lowText.isEmpty())
        painter.drawText(drawn.lowLabel, Qt::AlignCenter, drawn.lowText);
}

ChartTip::ChartTip()
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_chart(new PriceChart(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("chartTip"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setStyleSheet(QStringLiteral("ui--ChartTip { background: white; border: 1px solid #767676; } QLabel { color: black; }"));
    m_text->setObjectName(QStringLiteral("chartTipText"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_chart);
    layout->addWidget(m_text);
}

void ChartTip::Show(const QPoint& globalPos, ChartSeries series, const QColor& up, const QColor& down, const QString& text)
{
    m_chart->SetSeries(std::move(series), up, down);
    m_text->setText(text);
    adjustSize();
    // Below and right of the pointer, as tooltips go, inside the screen.
    QPoint place = globalPos + QPoint(12, 18);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        if (place.x() + width() > area.right())
            place.setX(std::max(area.left(), globalPos.x() - width() - 4));
        if (place.y() + height() > area.bottom())
            place.setY(std::max(area.top(), globalPos.y() - height() - 4));
    }
    move(place);
    show();
    raise();
}

} // namespace varnex::ui
