// The alert watcher: "alert.txt" read and written, rules checked after the refreshes that succeeded.

#include "TempDir.h"

#include "control/AlertWatcher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace varnex;
using varnex::testing::TempDir;

namespace {

engine::RefreshOutcome Refresh(const char* price, engine::RefreshOutcome::Status status = engine::RefreshOutcome::Status::Updated)
{
    engine::RefreshOutcome outcome;
    outcome.status = status;
    engine::QuoteLine& line = outcome.lines.emplace_back();
    line.key = "quote_sh600000=\"N";
    line.code = "sh600000";
    line.previousClose = "10.00";
    line.price = price;
    line.priceValue = std::stold(price);
    line.previousCloseValue = 10;
    outcome.codes = {"sh600000"};
    return outcome;
}

} // namespace

class TestAlertWatcher : public QObject
{
    Q_OBJECT

private slots:
    void firesAfterSuccessfulRefreshesOnly()
    {
        TempDir dir;
        dir.Write("alert.txt", "sh600000 >= 10.50\r\n");
        const auto at = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15)) + std::chrono::hours(2);
        control::AlertWatcher watcher(engine::DataFiles(dir.Path()), [at] { return at; });
        watcher.Load();
        QSignalSpy fired(&watcher, &control::AlertWatcher::Fired);
        watcher.OnRefreshFinished(Refresh("10.60", engine::RefreshOutcome::Status::ReplyRejected));
        QCOMPARE(fired.size(), 0);
        watcher.OnRefreshFinished(Refresh("10.60"));
        QCOMPARE(fired.size(), 1);
        const auto alert = fired.front().front().value<control::Alert>();
        QCOMPARE(alert.code, QStringLiteral("sh600000"));
        QCOMPARE(alert.summary, QStringLiteral("sh600000 ≥ 10.50"));
        QVERIFY(alert.body.startsWith(QStringLiteral("10.60 (+6.00%) ")));
        watcher.OnRefreshFinished(Refresh("10.70"));
        QCOMPARE(fired.size(), 1);
    }

    void savedRulesAreWrittenAndTaken()
    {
        TempDir dir;
        control::AlertWatcher watcher(engine::DataFiles(dir.Path()), control::SystemWallClock());
        watcher.Load(); // no file: no rules
        QVERIFY(watcher.Watch().Rules().empty());
        watcher.Save("# mine\r\nsh600000 <= 9\r\nbad line\r\n");
        QCOMPARE(QByteArray::fromStdString(dir.Read("alert.txt")), QByteArray("# mine\r\nsh600000 <= 9\r\nbad line\r\n"));
        QCOMPARE(watcher.Watch().Rules().size(), size_t(1));

        QStringList reports;
        control::AlertWatcher gone(engine::DataFiles(dir.File("missing-folder")), control::SystemWallClock());
        QObject::connect(&gone, &control::AlertWatcher::ErrorReported, [&](const QString& m) { reports << m; });
        gone.Save("sh600000 <= 9\r\n");
        QCOMPARE(reports.size(), 1);
        QVERIFY(gone.Watch().Rules().empty()); // nothing taken that is not on the disk
    }
};

QTEST_GUILESS_MAIN(TestAlertWatcher)
#include "TestAlertWatcher.moc"
