// The chart of a line's recorded prices, drawn offscreen.

#include "UiTestSupport.h"

#include "engine/PriceHistory.h"
#include "engine/RecentPrices.h"
#include "ui/PriceChart.h"

#include <QLabel>
#include <QImage>
#include <QtTest>

using namespace varnex;

namespace {

// Paints ui::PriceChart into an image and checks both the geometry that Layout() reports and the
// pixels themselves; ui::ChartTip is shown as a window and its parts are looked up. Each chart is
// first given a size, then a series through SetSeries, and after that asked for its layout, since
// the positions depend on both. The two colours for rising and falling are far enough apart for
// the pixel helpers to tell one from the other.
const QColor Up(220, 0, 0);
const QColor Down(0, 150, 0);

// The image has the widget's own size, so a position from Layout() can be used on it directly.
// render() needs no window on the screen.
QImage Drawn(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    return image;
}

// Each channel may be off by up to 39, which lets slightly blended pixels pass. Up and Down differ
// by 220 in red, so one pixel cannot match both.
bool Near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40
        && std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// Counts pixels with a grey value under 128 as a sign that text was drawn. Coloured ones count
// too, as Up and Down both come to 75. QRect's bottom() and right() are the last row and column
// inside, hence <=, and points outside the image add nothing.
int Dark(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += image.valid(x, y) && qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

} // namespace

class TestPriceChart : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheLevelTheLabelsAndTheLastPoint()
    {
        ui::PriceChart chart;
        chart.resize(ui::PriceChart::MinimumWidth, ui::PriceChart::MinimumHeight);
        // The close of 10.00 lies between the high of 10.60 and the low of 9.80, so the level line
        // crosses the chart and each label has a side of its own.
        chart.SetSeries({{10.10, 10.40, 10.60, 10.20, 9.80, 9.95}, 10.00}, Up, Down);
        const QImage image = Drawn(chart);
        const ui::PriceChart::Drawn drawn = chart.Layout();

        // The previous close: a dashed grey line, gaps and dashes along its row.
        QVERIFY(drawn.levelY > 0 && drawn.levelY < image.height());
        int dashes = 0, gaps = 0;
        // Ten pixels are left out at either end. A grey pixel under 200 is a dash and pure white
        // is a gap; the price line is neither, since its red and green differ.
        for (int x = 10; x < image.width() - 10; ++x) {
            const QRgb pixel = image.pixel(x, drawn.levelY);
            dashes += qRed(pixel) == qGreen(pixel) && qGray(pixel) < 200 ? 1 : 0;
            gaps += pixel == qRgb(255, 255, 255) ? 1 : 0;
        }
        QVERIFY2(dashes > 30 && gaps > 30, qPrintable(QStringLiteral("%1 dashes, %2 gaps").arg(dashes).arg(gaps)));

        QCOMPARE(drawn.highText, QStringLiteral("10.60"));
        QCOMPARE(drawn.lowText, QStringLiteral("9.80"));
        QVERIFY(image.rect().contains(drawn.highLabel) && image.rect().contains(drawn.lowLabel));
        QVERIFY(!drawn.highLabel.intersects(drawn.lowLabel));
        QVERIFY(Dark(image, drawn.highLabel) > 10);
        QVERIFY(Dark(image, drawn.lowLabel) > 10);
        // Above the close in the up colour, below it in the down colour; the last point (9.95) is below.
        QVERIFY(drawn.highLabel.bottom() < drawn.levelY && drawn.lowLabel.top() > drawn.levelY);
        QVERIFY(Near(image.pixel(drawn.lastPoint), Down));
        int up = 0;
        // Rows count downwards from the top, so those before levelY show the prices above the
        // close.
        for (int y = 0; y < drawn.levelY; ++y)
            for (int x = 0; x < image.width(); ++x)
                up += Near(image.pixel(x, y), Up) ? 1 : 0;
        QVERIFY(up > 20);
    }

    // A whole day above the close (or below it): the labels are never drawn through the level line.
    void labelsStayClearOfTheLevelLine_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("close");
        // Each step makes two rows. With 0.02 the low is 10.02 in one and the high is 9.98 in the
        // other, so a label placed right at its price would touch the line.
        for (const double near : {0.02, 0.05, 0.08, 0.12}) {
            QTest::addRow("all above, the low %.2f over the close", near) << QList<double>{10.30, 10.60, 10.00 + near} << 10.00;
            QTest::addRow("all below, the high %.2f under the close", near) << QList<double>{9.70, 9.40, 10.00 - near} << 10.00;
        }
    }

    void labelsStayClearOfTheLevelLine()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, close);
        ui::PriceChart chart;
        chart.resize(ui::PriceChart::MinimumWidth, ui::PriceChart::MinimumHeight);
        chart.SetSeries({std::vector<double>(prices.begin(), prices.end()), close}, Up, Down);
        const ui::PriceChart::Drawn drawn = chart.Layout();
        for (const QRect& label : {drawn.highLabel, drawn.lowLabel}) {
            // bottom() is still inside the label, so the line has to lie beyond it, not on it.
            QVERIFY2(drawn.levelY < label.top() || drawn.levelY > label.bottom(),
                     qPrintable(QStringLiteral("line at %1, label %2-%3").arg(drawn.levelY).arg(label.top()).arg(label.bottom())));
            QVERIFY(QRect(QPoint(), chart.size()).contains(label));
        }
    }

    // One price all day: one label, drawn once, and no second one under it.
    void onePriceAllDayHasOneLabel()
    {
        ui::PriceChart chart;
        chart.resize(ui::PriceChart::MinimumWidth, ui::PriceChart::MinimumHeight);
        chart.SetSeries({{10.25, 10.25, 10.25}, 10.00}, Up, Down);
        const QImage image = Drawn(chart);
        const ui::PriceChart::Drawn drawn = chart.Layout();
        QCOMPARE(drawn.highText, QStringLiteral("10.25"));
        QVERIFY(drawn.lowText.isEmpty());
        QVERIFY(Dark(image, drawn.highLabel) > 10);
    }

    // The labels show each price as the digits do, as received: "193.2265" and "3299.200", not
    // rounded to three places or cut to two.
    void labelsShowPricesAsReceived()
    {
        engine::PriceHistory history;
        for (const char* entry : {"3299.200", "3301.487", "193.2265", "3300.010"})
            history.Append(entry);
        history.Append("hq_str_sh000001=\"X");
        ui::ChartSeries series;
        // The call fills series.texts besides returning the numbers. A double keeps no count of
        // decimals, so 3299.200 could not be told from 3299.2 without those texts.
        series.prices = engine::RecentPrices(history, "hq_str_sh000001=\"X", 10, '.', &series.texts);
        series.previousClose = 3290;
        ui::PriceChart chart;
        chart.resize(ui::PriceChart::MinimumWidth, ui::PriceChart::MinimumHeight);
        chart.SetSeries(series, Up, Down);
        QCOMPARE(chart.Layout().highText, QStringLiteral("3301.487"));
        QCOMPARE(chart.Layout().lowText, QStringLiteral("193.2265"));
    }

    // The tip as the digits show it: the chart, then the tooltip's text. VARNEX_SCREENSHOTS=folder
    // keeps the picture the README shows.
    void theTipShowsTheChartAndTheText()
    {
        ui::ChartTip tip;
        std::vector<double> day;
        // A wave of 0.3 around 10.0 climbs by 0.002 a step. After step 200 the extra term turns
        // the trend to a fall of 0.002 a step and has taken off 0.156 by the last one.
        for (int i = 0; i < 240; ++i)
            day.push_back(10.0 + 0.3 * std::sin(i / 30.0) + 0.002 * i - (i > 200 ? 0.004 * (i - 200) : 0));
        tip.Show(QPoint(100, 100), {day, 10.05}, Up, Down, QStringLiteral("更新于 10:31:05"));
        QVERIFY(tip.isVisible());
        const ui::PriceChart* chart = tip.findChild<ui::PriceChart*>();
        QVERIFY(chart);
        QVERIFY(chart->width() >= ui::PriceChart::MinimumWidth && chart->height() >= ui::PriceChart::MinimumHeight);
        QCOMPARE(tip.findChild<QLabel*>()->text(), QStringLiteral("更新于 10:31:05"));
        // An empty variable counts as unset. The folder has to exist already: save() creates none,
        // and its failure fails the test.
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(tip.grab().save(folder + QStringLiteral("/chart.png")));
    }
};

VARNEX_QTEST_MAIN(TestPriceChart)
#include "TestPriceChart.moc"
