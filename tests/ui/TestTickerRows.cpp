// The rows the ticker draws, made from the records, the settings and the state in one place.

#include "ui/Colours.h"
#include "ui/TickerRows.h"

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
};


QTEST_GUILESS_MAIN(TestTickerRows)
#include "TestTickerRows.moc"
