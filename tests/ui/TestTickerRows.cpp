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
};


QTEST_GUILESS_MAIN(TestTickerRows)
#include "TestTickerRows.moc"
