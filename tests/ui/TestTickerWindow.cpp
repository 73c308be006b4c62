// The floating ticker and the tray menu, connected to the controller as the program does it.

#include "UiTestSupport.h"

#include "engine/Errors.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "loopback/LoopbackServer.h"
#include "base/ProgramInfo.h"
#include "platform/ErrorReport.h"
#include "quote-sim/QuoteSimulator.h"
#include "ui/Colours.h"
#include "ui/HoldingViews.h"
#include "ui/InkRegion.h"
#include "ui/StatusText.h"
#include "ui/TickerLabel.h"

#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

using namespace varnex;
using varnex::testing::DrawsRows;
using varnex::testing::LabelOf;
using varnex::testing::LinesReading;
using varnex::testing::ReportCatcher;
using varnex::testing::RowColour;
using varnex::testing::RowColours;
using varnex::testing::Shell;
using varnex::testing::TempDir;
using varnex::testing::TickerNames;
using varnex::testing::TickerText;

namespace {

// Rows of these texts, with these names (none: no names), black.
std::vector<ui::TickerRow> Rows(const QStringList& texts, const QStringList& names = {})
{
    std::vector<ui::TickerRow> rows;
    for (qsizetype i = 0; i < texts.size(); ++i)
        rows.push_back({names.value(i), texts[i], Qt::black, false});
    return rows;
}

} // namespace

namespace {

QAction* Action(const Shell& shell, const char* name)
{
    return shell.tray.Menu()->findChild<QAction*>(QLatin1String(name));
}

const ui::TickerLabel* Label(const Shell& shell)
{
    return shell.ticker.findChild<ui::TickerLabel*>(QStringLiteral("tickerLabel"));
}

} // namespace

class TestTickerWindow : public QObject
{
    Q_OBJECT

private slots:
    void designValuesAndMenu()
    {
        TempDir dir;
        Shell shell(dir);
        const ui::TickerWindow& ticker = shell.ticker;
        QCOMPARE(ticker.width(), 629);
        QCOMPARE(LabelOf(ticker).font().pointSize(), 10);
        QVERIFY(ticker.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(ticker.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!ticker.IsStayOnTop());
        QVERIFY(!ticker.isVisible());
        QCOMPARE(TickerText(ticker), QString());
        const auto actions = shell.tray.Menu()->actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), QStringLiteral("刷新价格"));
        QCOMPARE(actions[1]->text(), QStringLiteral("设置"));
        QCOMPARE(actions[2]->text(), QStringLiteral("显示/隐藏"));
        QCOMPARE(actions[3]->text(), QStringLiteral("退出"));
        const auto* icon = shell.tray.findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->contextMenu(), shell.tray.Menu());
        QCOMPARE(icon->toolTip(), base::ProgramTitle());
        QVERIFY(icon->icon().availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon->icon().availableSizes().contains(QSize(128, 128)));
        QCOMPARE(shell.quotes.Requests(), size_t(0)); // nothing is asked before the start
    }

    void startShowsTheFirstRefresh()
    {
        TempDir dir;
        dir.Write("code.txt", "sh000001\r\nsz399001\r\nsh600000");
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QCOMPARE(shell.ticker.height(), 3 * 14 * 2 + 10);
        QCOMPARE(shell.ticker.width(), 629);
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 14);
        QVERIFY(shell.ticker.IsStayOnTop());
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("10.00 | 11.00,\r\n10.00 | 11.00,\r\n10.00 | 11.00,\r\n"));
    }

    void menuRefreshUpdatesTheText()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        const QPoint topLeft = shell.ticker.pos();
        Action(shell, "refreshAction")->trigger();
        QVERIFY(shell.Settle());
        QCOMPARE(shell.quotes.Requests(), size_t(2));
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("20.00 | 12.00,11.00,\r\n20.00 | 12.00,11.00,\r\n"));
        QCOMPARE(shell.ticker.pos(), topLeft);
    }

    // The day's P/L line takes the colour of its sign with the colours in force: a gain red in
    // 红涨绿跌 and green in 绿涨红跌, a loss the other way, black in 黑色.
    void theProfitLineTakesTheColourOfItsSign_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("gain");
        QTest::addColumn<QColor>("colour");
        const QColor red(220, 0, 0), green(0, 150, 0);
        QTest::newRow("红涨绿跌, a gain") << int(engine::TextColour::RedUp) << true << red;
        QTest::newRow("红涨绿跌, a loss") << int(engine::TextColour::RedUp) << false << green;
        QTest::newRow("绿涨红跌, a gain") << int(engine::TextColour::GreenUp) << true << green;
        QTest::newRow("绿涨红跌, a loss") << int(engine::TextColour::GreenUp) << false << red;
        QTest::newRow("黑色, a gain") << int(engine::TextColour::Black) << true << QColor(Qt::black);
    }

    void theProfitLineTakesTheColourOfItsSign()
    {
        QFETCH(int, scheme);
        QFETCH(bool, gain);
        QFETCH(QColor, colour);
        TempDir dir;
        dir.Write("code.txt", "sh000001");
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n" + std::to_string(scheme) + "\r\n0\r\n0\r\n0\r\n1\r\n");
        // The first quote: close 10.00, price 11.00. A lot of today at 12.00 lost 100 on the day.
        const std::string today = engine::market::LocalDate(engine::ChinaMarket(), std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
        dir.Write("holding.txt", gain ? "sh000001 100 9.00\r\n" : "sh000001 100 12.00 " + today + "\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        QTRY_VERIFY(DrawsRows(shell.ticker,
                              gain ? QStringLiteral("当日盈亏 +100.00 CNY") : QStringLiteral("当日盈亏 -100.00 CNY")));
        QCOMPARE(RowColour(shell.ticker, 1), colour);
    }

    // A line with no trade (a zero price) draws no chart when hovered, though its stock has
    // prices recorded; a line with a trade draws one.
    void aZeroPriceLineDrawsNoChart()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        const QPoint onFirstLine(5, shell.ticker.LineSpacing() / 2);
        const auto hover = [&] {
            QHelpEvent help(QEvent::ToolTip, onFirstLine, shell.ticker.mapToGlobal(onFirstLine));
            QCoreApplication::sendEvent(&shell.ticker, &help);
        };
        hover();
        QVERIFY(shell.program.chartHover.Shown() != nullptr);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&shell.ticker, &leave);
        QVERIFY(shell.program.chartHover.Shown() == nullptr);

        shell.quotes.autoAnswer = false;
        QVERIFY(shell.controller->RefreshNow());
        shell.quotes.Answer("var quote_sh000001=\"N,10.00,10.00,0.000,1,1\";\nvar quote_sz399001=\"N,10.00,10.00,0.000,1,1\";\n");
        QVERIFY(shell.Settle());
        QVERIFY(shell.ticker.Lines().front().NoTrade());
        hover();
        QVERIFY(shell.program.chartHover.Shown() == nullptr);
    }

    // Offline, a start shows what the history recorded: each code's last prices, grey, the name
    // from its key, the tooltip saying they are recorded ones.
    void anOfflineStartShowsTheRecordedPrices()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000\r\nhk00700");
        dir.Write("price.txt", "10.10\r\n10.20\r\nhq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\r\n388.40\r\nhq_str_hk00700\r\n");
        dir.Write("holding.txt", "sh600000 100 10.00\nhk00700 100 380\n");
        // Last written at 15:00:05 on 16 December, Beijing time.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        const timespec written[2] = {{1797404405, 0}, {1797404405, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, (dir.Path() + "/price.txt").c_str(), written, 0), 0);
        Shell shell(dir);
        shell.quotes.autoAnswer = false;
        shell.quotes.Fail("Could not resolve host");
        QVERIFY(shell.Start());
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("10.20,10.10,\r\n388.40,\r\n"));
        // A key without a name (Hong Kong, the US): the code names the line.
        QCOMPARE(TickerNames(shell.ticker), (QStringList{QStringLiteral("浦发银行"), QStringLiteral("hk00700")}));
        QCOMPARE(RowColours(shell.ticker), QList<QColor>(2, ui::StaleColour()));
        // Since when: the history was last written when "price.txt" was.
        QCOMPARE(ui::RecordedLineText(shell.ticker.Lines().front(), shell.controller->Now()),
                 QStringLiteral("浦发银行 sh600000：记录的价格，记于 12月16日 15:00:05 北京时间 或更早，尚无新的行情"));
        // The holdings as of the recorded price, said to be so; a day's figures it cannot give.
        const control::HeldStock* held = shell.program.holdings.Find("sh600000");
        QVERIFY(held);
        QVERIFY(!held->current);
        QCOMPARE(ui::HoldingText(*held), QStringLiteral("持仓 100 股，成本 10.0000\n市值 1020.00 CNY\n当日盈亏 —（记录的价格没有昨收）\n"
                                                        "总盈亏 +20.00（+2.00%）\n（按记录的价格计算）"));
        QCOMPARE(ui::TotalProfitText(shell.program.holdings.Stocks()),
                 QStringLiteral("总盈亏 +20.00 CNY，+840.00 HKD（按记录的价格计算）"));
        // No previous close in any record: one dash, one reason.
        QCOMPARE(ui::DayProfitText(shell.program.holdings.Stocks()), QStringLiteral("当日盈亏 —（记录的价格没有昨收）"));
        qputenv("TZ", zone);
        tzset();
    }

    // A first start, with no settings file at all, reads on any wallpaper and names each stock;
    // a file without those lines keeps its meaning.
    void aFirstStartReadsOnAnyWallpaper()
    {
        TempDir dir;
        {
            Shell shell(dir);
            QVERIFY(shell.Start());
            QVERIFY(shell.ticker.Settings().outline);
            QVERIFY(shell.ticker.Settings().showNames);
        }
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(!shell.ticker.Settings().outline);
        QVERIFY(!shell.ticker.Settings().showNames);
    }

    // A size chosen with Apply shows at once, though a request hangs and the next refresh is far.
    void aSizeChosenShowsAtOnce()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 10);
        shell.quotes.autoAnswer = false;
        QVERIFY(shell.controller->RefreshNow()); // held: no answer comes
        QVERIFY(shell.RefreshInFlight());
        engine::TickerSettings settings = shell.ticker.Settings();
        settings.size = engine::SizeChoice::Large;
        shell.controller->SaveSettings(QByteArray(), settings, false);
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 14);
        QCOMPARE(shell.ticker.height(), 2 * 14 * 2 + 10);
        QVERIFY(shell.RefreshInFlight());
    }

    // The large text's longest line fits: the window widens past its design width for it.
    void theWidthFitsTheLongestLine()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n80\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        const std::string index = "0.25 | 10410.00,10410.00,10410.00,10410.00,10410.00,10410.00,\r\n";
        shell.ticker.ShowLines(LinesReading(index + index));
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 14);
        QVERIFY(shell.ticker.width() > ui::TickerWindow::DesignWidth);
        QVERIFY(shell.ticker.DigitsRect().right() < shell.ticker.width() - 1); // nothing cut at the edge
        shell.ticker.ShowLines(LinesReading("1.00 | 10.00,\r\n"));
        QCOMPARE(shell.ticker.width(), ui::TickerWindow::DesignWidth);
    }

    // Names before the digits, as an option: decoded from the reply's GBK, cut to four Chinese
    // characters wide, in a column of their own so that the digits stay aligned.
    void namesAreAnOption()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n"); // a file whose later lines are missing
        Shell shell(dir);
        QVERIFY(shell.Start());
        engine::PriceHistory history;
        const auto shown = engine::ApplyQuoteReply(
            history,
            "var hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0,7.850,7.830,7.910,7.950\";\n"
            "var hq_str_hk00941=\"CHINA MOBILE,\xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF\xB9\xC9\xB7\xDD,80,80.000,81,79,80.550\";\n",
            '.');
        QVERIFY(shown.Updated());
        shell.ticker.ShowLines(shown.lines);
        QVERIFY(TickerNames(shell.ticker).isEmpty()); // off where the file has no such line
        const int widthWithout = Label(shell)->TextWidth();
        engine::TickerSettings settings = shell.ticker.Settings();
        settings.showNames = true;
        shell.ticker.ApplySettings(settings);
        QCOMPARE(TickerNames(shell.ticker), (QStringList{QStringLiteral("浦发银行"), QStringLiteral("中国移动")}));
        QVERIFY(Label(shell)->TextWidth() > widthWithout);
        QCOMPARE(TickerText(shell.ticker), QString::fromStdString(shown.text)); // the digits unchanged
        settings.showNames = false;
        shell.ticker.ApplySettings(settings);
        QVERIFY(TickerNames(shell.ticker).isEmpty());
        QCOMPARE(Label(shell)->TextWidth(), widthWithout);
    }

    // The name column is as wide as the names drawn: Latin letters are not all half a Chinese
    // character wide, and no name may run into the digits.
    void theNameColumnHoldsItsWidestName()
    {
        ui::TickerLabel label;
        label.resize(600, 60);
        const QStringList texts{QStringLiteral("0.08 | 10.00,"), QStringLiteral("0.13 | 20.00,")};
        label.SetRows(Rows(texts));
        const int without = label.TextWidth();
        const QString wide = QStringLiteral("WWWWWWWW");
        label.SetRows(Rows(texts, {QStringLiteral("浦发银行"), wide}));
        const QFontMetrics metrics(label.font());
        QVERIFY(label.TextWidth() - without > metrics.horizontalAdvance(wide));
        label.SetRows(Rows(texts, {QStringLiteral("浦发"), QStringLiteral("AB")}));
        QVERIFY(label.TextWidth() - without < metrics.horizontalAdvance(wide));
    }

    // A currency's sum with a stock whose figures are too large: that sum cannot be formed, and says
    // so; the other currency's stands; the stock itself is marked, never shown as +0.00%.
    void aSumWithAFigureTooLargeSaysSo()
    {
        control::HeldStock fine;
        fine.reckoning.totalProfit = *engine::Decimal::Read("10");
        fine.current = true;
        control::HeldStock tooLarge = fine;
        tooLarge.reckoning.overflow = true;
        control::HeldStock hongKong = fine;
        hongKong.reckoning.market = engine::MarketOfCode("hk00700");
        QCOMPARE(ui::TotalProfitText({fine, tooLarge, hongKong}),
                 QStringLiteral("总盈亏 —（数额过大，无法计算） CNY，+10.00 HKD"));
        QCOMPARE(ui::HoldingText(tooLarge), QStringLiteral("持仓盈亏 —（数额过大，无法计算）"));
    }

    // The percents stand in a column of their own, right-aligned: the bars and the prices after
    // them line up from line to line, with or without names.
    void thePricesLineUpFromLineToLine()
    {
        ui::TickerLabel label;
        QFont font = label.font();
        font.setStyleStrategy(QFont::NoAntialias);
        label.setFont(font);
        label.resize(600, 120);
        // The same prices after percents of other widths: the same right edge when aligned.
        const QStringList texts{QStringLiteral("1.25 | 10.00,"), QStringLiteral("-10.80 | 10.00,"), QStringLiteral("0.00 | 10.00,")};
        for (const QStringList& names : {QStringList(), QStringList{QStringLiteral("浦发"), QStringLiteral("AB"), QStringLiteral("上证指数")}}) {
            label.SetRows(Rows(texts, names));
            const QImage ink = label.Ink(1);
            const int lineHeight = QFontMetrics(label.font()).lineSpacing();
            QList<int> rightEdges;
            for (int row = 0; row < int(texts.size()); ++row) {
                int right = -1;
                for (int y = row * lineHeight; y < (row + 1) * lineHeight && y < ink.height(); ++y)
                    for (int x = ink.width() - 1; x > right; --x)
                        if (qAlpha(ink.pixel(x, y)) > 0) {
                            right = x;
                            break;
                        }
                rightEdges << right;
            }
            QVERIFY(rightEdges.front() > 0);
            QCOMPARE(rightEdges, QList<int>(3, rightEdges.front()));
        }
    }

    // The colour schemes: up, down and unchanged lines in each; black at zero in both market schemes.
    void colourSchemes_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QList<QColor>>("colours"); // of a rising, a falling and an unchanged line
        const QColor red(220, 0, 0), green(0, 150, 0);
        QTest::newRow("黑色") << int(engine::TextColour::Black) << QList<QColor>{Qt::black, Qt::black, Qt::black};
        QTest::newRow("红涨绿跌") << int(engine::TextColour::RedUp) << QList<QColor>{red, green, Qt::black};
        QTest::newRow("绿涨红跌") << int(engine::TextColour::GreenUp) << QList<QColor>{green, red, Qt::black};
        QTest::newRow("白色") << int(engine::TextColour::White) << QList<QColor>{Qt::white, Qt::white, Qt::white};
    }

    void colourSchemes()
    {
        QFETCH(int, scheme);
        QFETCH(QList<QColor>, colours);
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        engine::PriceHistory history;
        const auto shown = engine::ApplyQuoteReply(history,
                                                   "var quote_sh600000=\"N,1,10.00,10.50,1\";\n"
                                                   "var quote_sz000001=\"N,1,10.00,9.50,1\";\n"
                                                   "var quote_sh000001=\"N,1,10.00,10.0004,1\";\n",
                                                   '.');
        shell.ticker.ShowLines(shown.lines);
        engine::TickerSettings settings = shell.ticker.Settings();
        settings.colour = engine::TextColour(scheme);
        shell.ticker.ApplySettings(settings);
        for (int line = 0; line < 3; ++line)
            QCOMPARE(RowColour(shell.ticker, line), colours[line]);
    }

    // A US line after hours (the first service's line as captured, 2025-07-22 17:38 New York):
    // with "显示盘前盘后价格" the ticker draws its after-hours price, marked, after the prices.
    void extendedHoursPriceOnTheLine()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        using namespace std::chrono;
        const engine::market::Instant afterHours = engine::market::Instant(sys_days(year(2025) / 7 / 22)) + hours(21) + minutes(38);
        shell.ticker.SetClock([afterHours] { return afterHours; });
        engine::PriceHistory history;
        const auto shown = engine::ApplyQuoteReply(
            history,
            "var hq_str_gb_pdd=\"PDD,115.0400,3.03,2025-07-23 05:38:21,3.3800,112.8700,115.5650,111.4800,155.6700,87.1100,"
            "8596054,6313535,163316128988,9.91,11.610000,0.00,0.00,0.00,0.00,1419646462,0,115.2500,0.18,0.21,"
            "Jul 22 05:36PM EDT,Jul 22 04:00PM EDT,111.6600,129868,1,2025\";\n",
            '.', {"gb_pdd"});
        shell.ticker.ShowLines(shown.lines);
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("3.03 | 115.0400,\r\n"));
        engine::TickerSettings settings = shell.ticker.Settings();
        settings.showExtendedHours = true;
        shell.ticker.ApplySettings(settings);
        QVERIFY(DrawsRows(shell.ticker, {}, afterHours));
        QCOMPARE(testing::RowsOf(shell.ticker, {}, afterHours).front().text, QStringLiteral("3.03 | 115.0400, 盘后 115.2500"));
    }

    // A hidden ticker comes back from the tray: a click on the icon, or its menu's "显示/隐藏".
    void theTrayBringsBackAHiddenTicker()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        shell.program.actions.Toggle();
        QVERIFY(!shell.ticker.isVisible());
        auto* icon = shell.tray.findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon"));
        emit icon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(shell.ticker.isVisible());
        auto* toggle = shell.tray.Menu()->findChild<QAction*>(QStringLiteral("toggleAction"));
        QVERIFY(toggle);
        toggle->trigger();
        QVERIFY(!shell.ticker.isVisible());
        toggle->trigger();
        QVERIFY(shell.ticker.isVisible());
    }

    // A ticker that stays on top does not cover the program's own settings dialog.
    void theDialogStaysAboveAStayOnTopTicker()
    {
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(shell.ticker.IsStayOnTop());
        shell.program.actions.OpenSettings();
        QVERIFY(shell.settings.isVisible());
        QVERIFY(shell.settings.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void stayOnTopFlipsOnlyTheFlag()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        const WId id = shell.ticker.winId();
        const QRect geometry = shell.ticker.geometry();
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n");
        shell.controller->ApplySettings();
        QVERIFY(shell.ticker.IsStayOnTop());
        QVERIFY(shell.Settle());
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        shell.controller->ApplySettings();
        QVERIFY(!shell.ticker.IsStayOnTop());
        QCOMPARE(shell.ticker.winId(), id);
        QCOMPARE(shell.ticker.geometry(), geometry);
        QVERIFY(shell.ticker.isVisible());
    }

    // With the outline on at the small size, names stay crisp: their glyphs as drawn without it,
    // on a plain block of the outline's colour a pixel wider than them all round (an outline
    // around each stroke would fill the gaps between them); no outline covers any glyph.
    void anOutlineKeepsNamesCrisp()
    {
        ui::TickerLabel label;
        QFont font = label.font();
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPointSize(8);
        label.setFont(font);
        label.resize(400, 80);
        const QStringList texts{QStringLiteral("0.08 | 10.00,"), QStringLiteral("-0.13 | 20.00,"), QStringLiteral("0.45 | 3301.487,")};
        const QStringList names{QStringLiteral("上证指数"), QStringLiteral("深证成指"), QStringLiteral("浦发银行")};
        label.SetRows(Rows(texts, names));
        const auto drawn = [&label] {
            QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        label.SetOutline(Qt::white);
        const QImage outlined = drawn();
        label.SetOutline(QColor());
        const QImage plain = drawn();
        // With the outline the text sits one pixel right and down.
        const QPoint moved(1, 1);
        int glyphPixels = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x + 1 < plain.width(); ++x)
                if (qAlpha(plain.pixel(x, y)) != 0) {
                    ++glyphPixels;
                    QCOMPARE(outlined.pixel(QPoint(x, y) + moved) & 0xFFFFFF, 0u);
                }
        QVERIFY(glyphPixels > 100);
        // Each name alone, its digits blank: where its glyphs are.
        for (int i = 0; i < names.size(); ++i) {
            QStringList one(names.size());
            one[i] = names[i];
            label.SetRows(Rows({QString(), QString(), QString()}, one));
            const QImage alone = drawn();
            QRect glyphs;
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x)
                    if (qAlpha(alone.pixel(x, y)) != 0)
                        glyphs |= QRect(x, y, 1, 1);
            QVERIFY(!glyphs.isEmpty());
            const QRect block = glyphs.translated(moved).adjusted(-1, -1, 1, 1);
            for (int y = std::max(block.top(), 0); y <= block.bottom(); ++y)
                for (int x = std::max(block.left(), 0); x <= block.right(); ++x) {
                    const QRgb pixel = outlined.pixel(x, y);
                    QVERIFY2(qAlpha(pixel) == 255 && ((pixel & 0xFFFFFF) == 0 || (pixel & 0xFFFFFF) == 0xFFFFFF),
                             qPrintable(QStringLiteral("%1: (%2, %3)").arg(names[i]).arg(x).arg(y)));
                }
        }
    }

    // Where the text takes the pointer: every pixel within the reach of a glyph's pixel, across,
    // along or diagonally, and no other; without a reach, the glyphs' own pixels.
    void thePointerIsTakenWithinReachOfTheGlyphs()
    {
        ui::TickerLabel label;
        label.resize(120, 40);
        label.SetRows(Rows({QStringLiteral("1 | 2,")}));
        const QImage drawn = label.Ink(1);
        QRegion ink;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > 0)
                    ink += QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QCOMPARE(ui::InkRegion(drawn), ink);
        constexpr int Reach = 3;
        const QRegion reach = ui::InkRegion(drawn, Reach);
        for (int y = -Reach - 2; y < label.height() + Reach + 2; ++y)
            for (int x = -Reach - 2; x < label.width() + Reach + 2; ++x) {
                const bool near = !ink.intersected(QRect(x - Reach, y - Reach, 2 * Reach + 1, 2 * Reach + 1)).isEmpty();
                QCOMPARE(reach.contains(QPoint(x, y)), near);
            }
    }

    void onlyTheTextIsPartOfTheWindow()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        const QRegion shape = shell.ticker.mask();
        QVERIFY(!shape.isEmpty());
        const QRect bounds = shape.boundingRect();
        QVERIFY(bounds.width() < 200);
        QVERIFY(bounds.height() <= shell.ticker.height());
        QVERIFY(!shape.contains(QPoint(600, 5)));
        // Every pixel of the shape is a pixel of text.
        QImage image(Label(shell)->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const_cast<ui::TickerLabel*>(Label(shell))->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int checked = 0;
        for (const QRect& r : shape) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x, ++checked)
                    QVERIFY(qAlpha(image.pixel(x, y)) > 0);
        }
        QVERIFY(checked > 50);

        // With no text, nothing but a single pixel remains.
        shell.ticker.ShowLines({});
        QCOMPARE(shell.ticker.mask(), QRegion(0, 0, 1, 1));
    }

    // Each colour choice, with and without the outline, over a light and a dark wallpaper: the
    // outline is the contrasting colour and widens the shape. VARNEX_SCREENSHOTS=folder keeps the
    // picture the README shows.
    void looksOverLightAndDarkWallpapers()
    {
        TempDir dir;
        Shell shell(dir);
        std::vector<engine::QuoteLine> lines(3);
        lines[0].direction = 1;
        lines[1].direction = -1;
        shell.ticker.ShowLines(LinesReading("1.25 | 10.530,10.400,\r\n-0.80 | 3304.700,\r\n0.00 | 9.99,\r\n", lines));
        engine::TickerSettings settings;
        settings.size = engine::SizeChoice::Large;
        shell.ticker.ApplySettings(settings);
        shell.ticker.SetLayout(3);
        const auto* label = Label(shell);
        const QSize cell(250, 3 * 14 * 2 + 10);
        QImage sheet(cell.width() * 4, cell.height() * 4, QImage::Format_RGB32);
        const engine::TextColour colours[] = {engine::TextColour::Black, engine::TextColour::RedUp,
                                              engine::TextColour::GreenUp, engine::TextColour::White};
        for (int c = 0; c < 4; ++c) {
            for (int outline = 0; outline < 2; ++outline) {
                settings.colour = colours[c];
                settings.outline = outline == 1;
                shell.ticker.ApplySettings(settings);
                const QRegion shape = shell.ticker.mask();
                QImage ink(label->size(), QImage::Format_ARGB32_Premultiplied);
                ink.fill(Qt::transparent);
                const_cast<ui::TickerLabel*>(label)->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
                if (outline == 1) {
                    // The outline's colour: white around dark text, black around white.
                    const QRgb expected = colours[c] == engine::TextColour::White ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                    int outlinePixels = 0;
                    for (const QRect& r : shape)
                        for (int x = r.left(); x <= r.right(); ++x)
                            outlinePixels += (ink.pixel(x, r.top()) & 0xFFFFFF) == (expected & 0xFFFFFF) ? 1 : 0;
                    QVERIFY(outlinePixels > 50);
                }
                for (int wallpaper = 0; wallpaper < 2; ++wallpaper) {
                    QPainter painter(&sheet);
                    const QRect place(QPoint(c * cell.width(), (outline * 2 + wallpaper) * cell.height()), cell);
                    painter.fillRect(place, wallpaper == 0 ? QColor(235, 235, 225) : QColor(30, 40, 60));
                    painter.setClipRegion(shape.translated(place.topLeft() + QPoint(8, 8)));
                    painter.drawImage(place.topLeft() + QPoint(8, 8), ink);
                }
            }
        }
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty())
            sheet.save(folder + QStringLiteral("/looks.png"));
    }

    void keyboardOpensTheMenuAtTheTopLeft()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        QMenu* menu = shell.tray.Menu();
        QTest::keyClick(&shell.ticker, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), shell.ticker.mapToGlobal(QPoint(0, 0)));
        menu->close();

        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), shell.ticker.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&shell.ticker, &menuKey);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), shell.ticker.mapToGlobal(QPoint(0, 0)));
        menu->close();

        const QPoint cursor = shell.ticker.mapToGlobal(QPoint(40, 8));
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 8), cursor);
        QCoreApplication::sendEvent(&shell.ticker, &click);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), cursor);
        menu->close();
    }

    void minimisingIsRefused()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        shell.ticker.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!(shell.ticker.windowState() & Qt::WindowMinimized));
        QVERIFY(shell.ticker.isVisible());
    }

    void failuresReachTheErrorReport()
    {
        TempDir dir;
        ReportCatcher catcher;
        Shell shell(dir);
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("code.txt"))));
        Action(shell, "refreshAction")->trigger();
        QCOMPARE(catcher.reports, QStringList{QStringLiteral("Cannot open file \"%1\". Input/output error.")
                                                  .arg(QString::fromStdString(dir.File("code.txt")))});
    }

    void refreshThroughTheQuoteSimulator()
    {
        tools::QuoteSimulator simulator(7);
        tools::LoopbackServer server([&](const tools::LoopbackRequest& r) { return simulator.Handle(r); });
        TempDir dir;
        dir.Write("code.txt", "sh000001\r\nsz399001\r\nsh600000\r\n");
        // The controller's own client, on its own thread.
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(server.Port()) + "/list=");
        QVERIFY(shell.Start());
        Action(shell, "refreshAction")->trigger();
        QVERIFY(shell.Settle());
        const QStringList lines = TickerText(shell.ticker).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        const QRegularExpression shape(QStringLiteral(R"(^-?\d+\.\d\d \| (\d+\.\d{2,3},){2}$)"));
        for (const QString& line : lines)
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(server.ConnectionCount(), 1); // the connection is kept between refreshes
    }

    void errorReportText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("Cannot open file \"/x/code.txt\". Permission denied")
                                << QStringLiteral("Cannot open file \"/x/code.txt\". Permission denied.");
        QTest::newRow("dot") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("bracket sorts before dot") << QStringLiteral("List index out of bounds (2)")
                                                  << QStringLiteral("List index out of bounds (2)");
        QTest::newRow("exclamation") << QStringLiteral("Oops!") << QStringLiteral("Oops!");
        QTest::newRow("slash sorts after dot") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("chinese") << QStringLiteral("价格") << QStringLiteral("价格.");
        QTest::newRow("empty") << QString() << QString();
    }

    void errorReportText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(platform::ErrorReportText(message), shown);
    }

    void programTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << QStringLiteral("/opt/varnex/varnex-lumeo") << QStringLiteral("varnex-lumeo");
        QTest::newRow("cut at first dot") << QStringLiteral("/a.b/VARNEX.Lumeo.exe") << QStringLiteral("Varnex");
        QTest::newRow("first kept") << QStringLiteral("/x/aBC") << QStringLiteral("abc");
        QTest::newRow("long") << QStringLiteral("/x/") + QString(200, QLatin1Char('Z')) << QStringLiteral("Z") + QString(126, QLatin1Char('z'));
    }

    void programTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(base::ProgramTitleFor(path), title);
    }

    void exceptionsEscapingAnEventAreReported()
    {
        ReportCatcher catcher;
        bool ranAfter = false;
        struct Thrower : QObject
        {
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::User)
                    throw engine::EngineError("Cannot open file \"/x/code.txt\". Input/output error");
                return QObject::event(e);
            }
        } thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        QCOMPARE(catcher.reports, QStringList{QStringLiteral("Cannot open file \"/x/code.txt\". Input/output error.")});
    }
};

VARNEX_QTEST_MAIN(TestTickerWindow)
#include "TestTickerWindow.moc"
