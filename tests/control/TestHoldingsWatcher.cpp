// The holdings watcher: "holding.txt" read and written, each held stock reckoned after a refresh
// and its figures kept, marked as of their time, whenever its line did not come.

#include "TempDir.h"

#include "control/HoldingsWatcher.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include <QSignalSpy>
#include <QtTest>

using namespace varnex;
using varnex::testing::TempDir;

namespace {

// A refresh through the engine of a reply of Shanghai lines: "CODE CLOSE PRICE" each.
engine::RefreshOutcome Refreshed(engine::PriceHistory& history, std::initializer_list<const char*> lines)
{
    std::string body;
    for (const char* line : lines) {
        char code[16], close[16], price[16];
        std::sscanf(line, "%15s %15s %15s", code, close, price);
        body += std::string("var hq_str_") + code + "=\"N,1," + close + "," + price + ",1,1,1,1,0,0,2026-12-15,10:00:00,00\";\n";
    }
    return engine::ApplyQuoteReply(history, body, '.');
}

QString Figures(const control::HoldingsWatcher& watcher)
{
    QStringList figures;
    for (const control::HeldStock& held : watcher.Stocks())
        figures << QString::fromStdString(held.reckoning.code + " " + engine::SignedAmount(held.reckoning.dayProfit) + " "
                                          + held.reckoning.tradeTime + (held.current ? "" : " (then)"));
    return figures.join(QStringLiteral(", "));
}

} // namespace

class TestHoldingsWatcher : public QObject
{
    Q_OBJECT

private slots:
    // A stock reckoned only from its own line of this refresh; otherwise its last figures stay,
    // marked as not current, and the file is never written by a refresh.
    void figuresKeptWhenALineDoesNotCome()
    {
        TempDir dir;
        const std::string lots = "sh600000 1000 10.00\r\nsz000001 100 12\r\n";
        dir.Write("holding.txt", lots);
        const auto at = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15)) + std::chrono::hours(2);
        control::HoldingsWatcher watcher(engine::DataFiles(dir.Path()), [at] { return at; });
        watcher.Load();
        QSignalSpy changed(&watcher, &control::HoldingsWatcher::Changed);
        engine::PriceHistory history;

        watcher.OnRefreshFinished(Refreshed(history, {"sh600000 10.20 10.50", "sz000001 11.00 11.10"}));
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +300.00 10:00:00, sz000001 +10.00 10:00:00"));

        // A failed refresh: the figures stay, as of their time.
        watcher.OnRefreshFinished(engine::RefreshOutcome::RequestFailed("timed out"));
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +300.00 10:00:00 (then), sz000001 +10.00 10:00:00 (then)"));
        // Lots edited while the last refresh failed are reckoned from the last lines, not as current.
        QCOMPARE(watcher.File().Save("sh600000 2000 10.00\r\nsz000001 100 12\r\n").result, control::SaveOutcome::Result::Saved);
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +600.00 10:00:00 (then), sz000001 +10.00 10:00:00 (then)"));

        // A zero price (no trade yet) and a stock that left the code list: never reckoned from
        // those, the figures of their time kept.
        watcher.OnRefreshFinished(Refreshed(history, {"sh600000 10.20 0.000"}));
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +600.00 10:00:00 (then), sz000001 +10.00 10:00:00 (then)"));
        // Lots edited while the line shows no trade: the new lots at the old prices, never the old lots.
        QCOMPARE(watcher.File().Save("sh600000 1000 10.00\r\nsz000001 100 12\r\n").result, control::SaveOutcome::Result::Saved);
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +300.00 10:00:00 (then), sz000001 +10.00 10:00:00 (then)"));
        QCOMPARE(watcher.Stocks().front().reckoning.shares, 1000);
        watcher.OnRefreshFinished(Refreshed(history, {"sh600000 10.20 10.60"}));
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +400.00 10:00:00, sz000001 +10.00 10:00:00 (then)"));
        QVERIFY(changed.size() >= 5);

        QCOMPARE(dir.Read("holding.txt"), std::string("sh600000 1000 10.00\r\nsz000001 100 12\r\n"));
    }

    // Lots saved through the file's tab: written, and taken (the next refresh reckons them).
    void savedLotsAreWrittenAndTaken()
    {
        TempDir dir;
        engine::PriceHistory history;
        const auto refresh = [&history](control::HoldingsWatcher& watcher) {
            watcher.OnRefreshFinished(Refreshed(history, {"sh600000 10.20 10.50"}));
        };
        control::HoldingsWatcher watcher(engine::DataFiles(dir.Path()), control::SystemWallClock());
        watcher.Load(); // no file: nothing held
        refresh(watcher);
        QCOMPARE(Figures(watcher), QString());
        QCOMPARE(watcher.File().Save("# mine\r\nsh600000 100 10\r\nbad line\r\n").result, control::SaveOutcome::Result::Saved);
        QCOMPARE(dir.Read("holding.txt"), std::string("# mine\r\nsh600000 100 10\r\nbad line\r\n"));
        refresh(watcher);
        QCOMPARE(Figures(watcher), QStringLiteral("sh600000 +30.00 10:00:00"));

        QStringList reports;
        control::HoldingsWatcher gone(engine::DataFiles(dir.File("missing-folder")), control::SystemWallClock());
        QObject::connect(&gone, &control::HoldingsWatcher::ErrorReported, [&](const QString& m) { reports << m; });
        const control::SaveOutcome failed = gone.File().Save("sh600000 100 10\r\n");
        QVERIFY(failed.IsFailed());
        QVERIFY(!failed.reason.isEmpty()); // the dialog reports it
        QVERIFY(reports.isEmpty());
        refresh(gone);
        QCOMPARE(Figures(gone), QString()); // nothing taken that is not on the disk
    }
};

QTEST_GUILESS_MAIN(TestHoldingsWatcher)
#include "TestHoldingsWatcher.moc"
