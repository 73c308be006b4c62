#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;

namespace varnex::ui {

// What a chart shows: a stock's recorded prices, oldest first, and the previous close.
struct ChartSeries
{
    std::vector<double> prices;
    double previousClose = 0; // 0: none known
    // Each price as the ticker shows it (as received), for the labels; none: worked out.
    std::vector<std::string> texts = {};
};

// A small line chart of recorded prices: above the previous close in the up colour, below it in
// the down colour, the previous close as a dashed level line, the highest and lowest prices
// labelled, the last point marked.
class PriceChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 240;
    static constexpr int MinimumHeight = 80;

    explicit PriceChart(QWidget* parent = nullptr);

    void SetSeries(ChartSeries series, const QColor& up, const QColor& down);

    // Where the parts were drawn, for whoever checks them.
    struct Drawn
    {
        int levelY = -1;        // the level line's row; -1: no previous close
        QRect highLabel;
        QString highText;
        QRect lowLabel;
        QString lowText;
        QPoint lastPoint;
    };
    Drawn Layout() const;

    QSize sizeHint() const override { return {MinimumWidth, MinimumHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartSeries m_series;
    QColor m_up;
    QColor m_down;
};

// The digits' hover tip for a line with prices: its chart, then the tooltip's text.
class ChartTip : public QFrame
{
    Q_OBJECT
public:
    ChartTip();

    void Show(const QPoint& globalPos, ChartSeries series, const QColor& up, const QColor& down, const QString& text);

private:
    PriceChart* m_chart;
    QLabel* m_text;
};

} // namespace varnex::ui
