// The rows the ticker draws, made from the records, the settings and the state in one place.

#include "ui/Colours.h"
#include "ui/StatusText.h"
#include "ui/TickerRows.h"

#include "engine/QuoteService.h"

#include <QtTest>

using namespace varnex;

Q_DECLARE_METATYPE(varnex::ui::RowState)

namespace {

engine::QuoteLine Line(const char* code, const char* name, int direction, std::string percent, std::vector<std::string> shown)
{
    engine::QuoteLine line;
    line.code = code;
    line.name = name;
    line.market = engine::MarketOfCode(code);
    line.direction = direction;
    line.percent = std::move(percent);
    line.shown = std::move(shown);
    return line;
}

// Up, down and level in China and Hong Kong, a code the reply did not answer, and a line at fault
// that keeps the prices it showed, with no name any record gave.
std::vector<engine::QuoteLine> Lines()
{
    std::vector<engine::QuoteLine> lines{Line("sh600000", "PF", 1, "1.25", {"10.530", "10.400"}),
                                         Line("sz000001", "PA", -1, "-0.80", {"9.99"}),
                                         Line("hk00700", "TX", 0, "0.00", {"388.400"}), Line("gb_aapl", "", 0, "", {}),
                                         Line("gb_msft", "", 1, "", {"400.00"})};
    lines[3].state = engine::QuoteLine::State::Missing;
    lines[4].SetFault(engine::RefreshFailure{engine::RefreshFailure::Kind::PriceInvalid, 0, 5, "gb_msft"});
    return lines;
}

// A US line as the first service gave it after hours (2025-07-22 17:38 New York): the day's close,
// and the latest trade after it.
engine::QuoteLine AfterHoursLine(const engine::QuoteService& service)
{
    engine::QuoteLine line = Line("gb_pdd", "PDD", 1, "3.03", {"115.0400"});
    line[engine::Figure::Price] = {"115.0400", engine::Decimal::Read("115.0400")};
    line[engine::Figure::PreviousClose] = {"111.6600", engine::Decimal::Read("111.6600")};
    line[engine::Figure::ExtendedPrice] = {"115.2500", engine::Decimal::Read("115.2500")};
    line[engine::Figure::ExtendedTime].text = "Jul 22 05:36PM EDT";
    line.service = &service;
    return line;
}

engine::market::Instant Utc(int hour, int minute)
{
    using namespace std::chrono;
    return engine::market::Instant(sys_days(year(2025) / 7 / 22)) + hours(hour) + minutes(minute);
}

} // namespace

class TestTickerRows : public QObject
{
    Q_OBJECT

private slots:
    // Per row: name, text, colour and mark, for each part of the state that decides one.
    void rowsFromRecordsSettingsAndState_data()
    {
        const ui::SchemeColours& red = ui::ColoursOf(engine::TextColour::RedUp);
        const QColor grey = ui::StaleColour();
        QTest::addColumn<ui::RowState>("state");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QList<bool>>("marks");

        ui::RowState state;
        state.settings.colour = engine::TextColour::RedUp;
        QTest::newRow("by direction, the missing code and the faulty line grey")
            << state << QStringList(5) << QList<QColor>{red.up, red.down, red.level, grey, grey} << QList<bool>(5, false);
        state.settings.showNames = true;
        state.marked = [](const std::string& code) { return code == "sz000001"; };
        QTest::newRow("names, a code for a name no record gave, and a mark")
            << state << QStringList{"PF", "PA", "TX", {}, "gb_msft"} << QList<QColor>{red.up, red.down, red.level, grey, grey}
            << QList<bool>{false, true, false, false, false};
        state.settings.showNames = false;
        state.marked = {};
        state.staleMarkets = {engine::MarketOfCode("hk00700")};
        QTest::newRow("a stale market's rows grey")
            << state << QStringList(5) << QList<QColor>{red.up, red.down, grey, grey, grey} << QList<bool>(5, false);
        state.staleMarkets = {};
        state.extraLine = QStringLiteral("当日盈亏 -12.00 CNY");
        state.extraDirection = -1;
        QTest::newRow("the P/L row by its sign")
            << state << QStringList(6) << QList<QColor>{red.up, red.down, red.level, grey, grey, red.down}
            << QList<bool>(6, false);
        state.stale = true;
        QTest::newRow("stale: every row grey") << state << QStringList(6) << QList<QColor>(6, grey) << QList<bool>(6, false);
    }

    void rowsFromRecordsSettingsAndState()
    {
        QFETCH(ui::RowState, state);
        QFETCH(QStringList, names);
        QFETCH(QList<QColor>, colours);
        QFETCH(QList<bool>, marks);
        const std::vector<ui::TickerRow> rows = ui::RowsFor(Lines(), state);
        QCOMPARE(qsizetype(rows.size()), names.size());
        const QStringList texts{"1.25 | 10.530,10.400,", "-0.80 | 9.99,", "0.00 | 388.400,", "gb_aapl --", "400.00,",
                                state.extraLine};
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].name, names[qsizetype(i)]);
            QCOMPARE(rows[i].text, texts[qsizetype(i)]);
            QCOMPARE(rows[i].colour, colours[qsizetype(i)]);
            QCOMPARE(rows[i].marked, marks[qsizetype(i)]);
        }
    }

    // A US line's trade outside the regular session: on the line only with the setting, and only
    // outside the session; in the tooltip always, or the word that its service gives none.
    void extendedHours_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("secondService");
        QTest::addColumn<qint64>("at"); // seconds since the epoch
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        const auto at = [](int hour, int minute) { return qint64(Utc(hour, minute).time_since_epoch().count()); };
        const QString shown = QStringLiteral("3.03 | 115.0400,");
        const QString title = QStringLiteral("PDD gb_pdd");
        QTest::newRow("after hours, setting off") << false << false << at(21, 38) << shown
                                                  << title + QStringLiteral("\n盘后 115.2500 +0.18% 17:36 纽约时间");
        QTest::newRow("after hours, setting on") << true << false << at(21, 38) << shown + QStringLiteral(" 盘后 115.2500")
                                                 << title + QStringLiteral("\n盘后 115.2500 +0.18% 17:36 纽约时间");
        QTest::newRow("in the session the trade is not the latest") << true << false << at(16, 0) << shown << title;
        QTest::newRow("the second service gives none") << true << true << at(21, 38) << shown
                                                      << title + QStringLiteral("\n腾讯行情没有盘前盘后价格");
    }

    void extendedHours()
    {
        QFETCH(bool, setting);
        QFETCH(bool, secondService);
        QFETCH(qint64, at);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        engine::QuoteLine line = AfterHoursLine(secondService ? engine::SecondService() : engine::FirstService());
        if (secondService) // its lines have no such fields
            line[engine::Figure::ExtendedPrice] = {};
        const engine::market::Instant now{std::chrono::seconds(at)};
        ui::RowState state;
        state.settings.showExtendedHours = setting;
        state.now = now;
        const auto rows = ui::RowsFor({line}, state);
        QCOMPARE(rows.front().text, text);
        QCOMPARE(ui::LineStockText(line, now), tooltip);
    }

    // A fund's line: its NAVs, then the day's estimate marked as one while it stands in for the
    // NAV, and the NAV's date when it is late; a money-market fund's yield and income. The tooltip
    // says which figure is which, with the NAV's date.
    void funds_data()
    {
        QTest::addColumn<QString>("navDate");
        QTest::addColumn<QString>("estimateDate");
        QTest::addColumn<bool>("moneyMarket");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        const QString title = QStringLiteral("白酒A of161725\n");
        const QString nav = QStringLiteral("最新净值 0.5582 +4.92%，净值日期 ");
        QTest::newRow("estimate during the day")
            << "2026-07-20" << "2026-07-21" << false << QStringLiteral("4.92 | 0.5582, 估 0.5486")
            << title + QStringLiteral("显示估值 0.5486 -1.72%，14:50:00 北京时间 估算，不是净值\n") + nav + QStringLiteral("2026-07-20");
        QTest::newRow("the day's NAV is out") << "2026-07-21" << "2026-07-21" << false << QStringLiteral("4.92 | 0.5582,")
                                              << title + nav + QStringLiteral("2026-07-21");
        QTest::newRow("late NAV") << "2026-07-17" << "" << false << QStringLiteral("4.92 | 0.5582, 净值日 07-17")
                                  << title + nav + QStringLiteral("2026-07-17\n净值晚于 2026-07-20 未公布，显示的是 2026-07-17 的净值");
        QTest::newRow("money market") << "2026-07-20" << "" << true << QStringLiteral("七日年化 0.844% 万份收益 0.2294")
                                      << QStringLiteral("白酒A of161725\n货币基金：七日年化 0.844%，万份收益 0.2294 元（2026-07-20）");
    }

    void funds()
    {
        QFETCH(QString, navDate);
        QFETCH(QString, estimateDate);
        QFETCH(bool, moneyMarket);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        engine::QuoteLine line = Line("of161725", "\xB0\xD7\xBE\xC6\x41", 1, moneyMarket ? "" : "4.92",
                                      moneyMarket ? std::vector<std::string>{} : std::vector<std::string>{"0.5582"});
        engine::FundQuote& fund = line.fund.emplace();
        fund.navDate = navDate.toStdString();
        fund.moneyMarket = moneyMarket;
        if (moneyMarket) {
            fund.income = {"0.2294", engine::Decimal::Read("0.2294")};
            fund.yield = {"0.844", engine::Decimal::Read("0.844")};
        } else {
            line[engine::Figure::Price] = {"0.5582", engine::Decimal::Read("0.5582")};
            line[engine::Figure::PreviousClose] = {"0.532", engine::Decimal::Read("0.532")};
        }
        fund.estimate = {"0.5486", engine::Decimal::Read("0.5486")};
        fund.estimatePercent = "-1.7198";
        fund.estimateTime = "14:50:00";
        fund.estimateDate = estimateDate.toStdString();
        // Tuesday 2026-07-21, 14:50 in China.
        const engine::market::Instant now =
            engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 7 / 21)) + std::chrono::minutes(6 * 60 + 50);
        ui::RowState state;
        state.now = now;
        QCOMPARE(ui::RowsFor({line}, state).front().text, text);
        QCOMPARE(ui::LineStockText(line, now), tooltip);
    }
};


QTEST_GUILESS_MAIN(TestTickerRows)
#include "TestTickerRows.moc"
