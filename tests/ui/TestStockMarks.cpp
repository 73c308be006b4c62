// An alert's mark: shown for one minute from its alert, unless all are seen before.

#include "FakeWakeTimer.h"

#include "ui/StockMarks.h"

#include <QtTest>

using namespace varnex;
using namespace std::chrono_literals;
using Instant = engine::market::Instant;

class TestStockMarks : public QObject
{
    Q_OBJECT

private slots:
    void aMarkClearsAfterOneMinute()
    {
        Instant now{std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + 10h};
        auto* timer = new testing::FakeWakeTimer;
        ui::StockMarks marks(nullptr, [&now] { return now; }, std::unique_ptr<control::WakeTimer>(timer));
        int changes = 0;
        connect(&marks, &ui::StockMarks::Changed, [&changes] { ++changes; });

        marks.Mark(QStringLiteral("SH600000"));
        now += 20s;
        marks.Mark(QStringLiteral("sz000001"));
        QVERIFY(marks.IsMarked(QStringLiteral("sh600000"))); // codes in any case
        QCOMPARE(changes, 2);
        // The timer sleeps until the first mark's minute is up, and no longer.
        QCOMPARE(timer->wakeAt, std::optional<Instant>(now - 20s + 60s));

        now += 39s; // one second short: a wake-up then drops nothing
        timer->Fire();
        QVERIFY(marks.IsMarked(QStringLiteral("sh600000")));
        QCOMPARE(changes, 2);

        now += 1s;
        timer->Fire();
        QVERIFY(!marks.IsMarked(QStringLiteral("sh600000")));
        QVERIFY(marks.IsMarked(QStringLiteral("sz000001")));
        QCOMPARE(changes, 3);
        QCOMPARE(timer->wakeAt, std::optional<Instant>(now + 20s));

        now += 20s;
        timer->Fire();
        QVERIFY(!marks.IsMarked(QStringLiteral("sz000001")));
        QCOMPARE(changes, 4);
        QVERIFY(!timer->Active()); // nothing left to wait for
    }

    void seenAllGoAtOnce()
    {
        Instant now{std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + 10h};
        auto* timer = new testing::FakeWakeTimer;
        ui::StockMarks marks(nullptr, [&now] { return now; }, std::unique_ptr<control::WakeTimer>(timer));
        marks.Mark(QStringLiteral("sh600000"));
        marks.Mark(QStringLiteral("hk00700"));
        marks.Clear();
        QVERIFY(!marks.IsMarked(QStringLiteral("sh600000")));
        QVERIFY(!marks.IsMarked(QStringLiteral("hk00700")));
        QVERIFY(!timer->Active());
    }
};

QTEST_GUILESS_MAIN(TestStockMarks)
#include "TestStockMarks.moc"
