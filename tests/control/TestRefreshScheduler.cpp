// The refresh plan on a clock and a timer of the test's own: nothing here waits in real time.
// The trading-hours schedule itself is tabled in the engine's market clock test.

#include "FakeWakeTimer.h"

#include "control/RefreshScheduler.h"
#include "engine/Markets.h"

#include <QtTest>

using namespace varnex;
using namespace std::chrono;
using engine::market::Instant;

namespace {

// A scheduler whose refreshes start when it asks and end when the test says.
struct Plan
{
    explicit Plan(const char* settingLines = "0\r\n8\r\n50\r\n1\r\n")
        : scheduler(timer, [this] { return now; })
    {
        engine::ReadSettingLines(engine::LineList::FromText(settingLines), settings);
        QObject::connect(&scheduler, &control::RefreshScheduler::RefreshDue, [this] {
            ++due;
            if (inFlight)
                return; // the coordinator starts nothing while one is in flight
            scheduler.RefreshStarted();
            if (holdRefreshes)
                inFlight = true;
            else
                scheduler.RefreshEnded(outcome);
        });
        scheduler.Apply(settings);
    }
    void EndRefresh()
    {
        inFlight = false;
        scheduler.RefreshEnded(outcome);
    }
    // The timer at the instant it was asked for, or now for plain ticks.
    void FireAtItsTime()
    {
        QVERIFY(timer.Active());
        if (timer.wakeAt && *timer.wakeAt > now)
            now = *timer.wakeAt;
        timer.Fire();
    }

    Instant now = Instant(sys_days(year(2026) / 12 / 19)) + hours(2); // Saturday 10:00 in China
    engine::TickerSettings settings;
    testing::FakeWakeTimer timer;
    control::RefreshScheduler scheduler;
    engine::RefreshOutcome outcome; // what each refresh brings
    int due = 0;
    bool holdRefreshes = false;
    bool inFlight = false;
};

const Instant MondayMorning = Instant(sys_days(year(2026) / 12 / 21)); // 08:00 in China

} // namespace

class TestRefreshScheduler : public QObject
{
    Q_OBJECT

private slots:
    // Closed all weekend: the timer sleeps until MondayMorning's opening, waking only to look at the
    // clock, and asks nothing before it.
    void aClosedMarketSleepsUntilTheOpening()
    {
        Plan plan;
        plan.scheduler.RefreshStarted(); // the start-up refresh
        QCOMPARE(plan.timer.wakeAt, std::optional<Instant>(MondayMorning + hours(1) + minutes(15)));
        // A wake-up before its time (the event loop's timer looks every minute) asks nothing.
        for (int minute = 1; minute <= 30; ++minute) {
            plan.now += minutes(1);
            plan.timer.Fire();
        }
        QCOMPARE(plan.due, 0);
        QCOMPARE(plan.timer.wakeAt, std::optional<Instant>(MondayMorning + hours(1) + minutes(15)));
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 1);
        // Then every 8 s, and the close once more: 11:30:00.
        QCOMPARE(plan.timer.wakeAt, std::optional<Instant>(MondayMorning + hours(1) + minutes(15) + seconds(8)));
        plan.now = MondayMorning + hours(3) + minutes(29) + seconds(55);
        plan.FireAtItsTime();
        QCOMPARE(plan.timer.wakeAt, std::optional<Instant>(MondayMorning + hours(3) + minutes(30)));
        plan.FireAtItsTime();
        QCOMPARE(plan.timer.wakeAt, std::optional<Instant>(MondayMorning + hours(5)));
    }

    // One refresh started, the timer fired later: whether it asks, and when it wakes next. A tick
    // not yet due asks nothing; a wall clock set back plans again from then; a wake after sleep
    // refreshes once and the plan goes on from it.
    void aFiringAfterARefresh_data()
    {
        QTest::addColumn<Instant>("started");
        QTest::addColumn<Instant>("fired");
        QTest::addColumn<int>("due");
        QTest::addColumn<Instant>("wakeAt");
        const Instant ten = MondayMorning + hours(2);        // 10:00, trading
        const Instant one = MondayMorning + hours(5);        // 13:00
        QTest::newRow("a tick not yet due") << ten << ten + seconds(7) << 0 << ten + seconds(8);
        QTest::newRow("a tick due") << ten << ten + seconds(8) << 1 << ten + seconds(16);
        QTest::newRow("the wall clock an hour back, at lunch") << one << one - hours(1) << 0 << one;
        QTest::newRow("a wake at 14:00 after sleep") << ten << ten + hours(4) << 1 << ten + hours(4) + seconds(8);
    }

    void aFiringAfterARefresh()
    {
        QFETCH(Instant, started);
        QFETCH(Instant, fired);
        QFETCH(int, due);
        QFETCH(Instant, wakeAt);
        Plan plan;
        plan.now = started;
        plan.scheduler.RefreshStarted();
        plan.now = fired;
        plan.timer.Fire();
        QCOMPARE(plan.due, due);
        QCOMPARE(plan.timer.wakeAt, std::optional<Instant>(wakeAt));
    }

    // A hanging request outlasts the interval: the plan neither spins nor asks again until it ends.
    void dueWhileInFlightWaitsForTheEnd()
    {
        Plan plan;
        plan.holdRefreshes = true;
        plan.now = MondayMorning + hours(2);
        plan.timer.Fire(); // due: the first refresh, which hangs
        QCOMPARE(plan.due, 1);
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 2); // due again, but one is in flight
        QVERIFY(!plan.timer.Active());
        plan.now += seconds(3);
        plan.EndRefresh();
        QVERIFY(plan.timer.wakeAt && *plan.timer.wakeAt <= plan.now); // at once
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 3);
        QVERIFY(plan.inFlight);
    }

    void withTheOptionOffEveryTickAsks()
    {
        Plan plan("0\r\n8\r\n50\r\n0\r\n");
        QCOMPARE(plan.timer.repeating, std::optional<milliseconds>(8000));
        for (int tick = 1; tick <= 3; ++tick) {
            plan.timer.Fire();
            QCOMPARE(plan.due, tick);
        }
        QCOMPARE(plan.timer.repeating, std::optional<milliseconds>(8000));
    }

    // The same plain interval applied again keeps the count; another one, or trading hours, restarts it.
    void sameIntervalDoesNotRestartTheCount()
    {
        Plan plan("0\r\n8\r\n50\r\n0\r\n");
        QCOMPARE(plan.timer.repeatCalls, 1);
        plan.scheduler.Apply(plan.settings);
        QCOMPARE(plan.timer.repeatCalls, 1);
        plan.settings.stayOnTop = true;
        plan.scheduler.Apply(plan.settings);
        QCOMPARE(plan.timer.repeatCalls, 1);
        plan.settings.refresh = engine::RefreshChoice::Every30s;
        plan.scheduler.Apply(plan.settings);
        QCOMPARE(plan.timer.repeatCalls, 2);
        QCOMPARE(plan.timer.repeating, std::optional<milliseconds>(30000));
        plan.settings.tradingHoursOnly = true;
        plan.scheduler.Apply(plan.settings);
        QVERIFY(plan.timer.wakeAt);
        plan.settings.tradingHoursOnly = false;
        plan.scheduler.Apply(plan.settings);
        QCOMPARE(plan.timer.repeatCalls, 3);
    }

    // A reply dated before today, after 09:30 on a weekday: closed today; the plan skips to the
    // next weekday, 09:30, where it looks again.
    void aHolidaySkipsToTheNextWeekday()
    {
        Plan plan;
        std::optional<Instant> closedUntil;
        QObject::connect(&plan.scheduler, &control::RefreshScheduler::ClosedUntil, [&](Instant at) { closedUntil = at; });
        const Instant tuesday = MondayMorning + days(1) + hours(2); // 10:00 in China
        plan.now = tuesday;
        plan.outcome.status = engine::RefreshOutcome::Status::Updated;
        plan.outcome.tradeDates = {"2026-12-21"}; // Monday's
        plan.timer.Fire();
        QCOMPARE(plan.due, 1);
        QCOMPARE(closedUntil, std::optional(tuesday + days(1) - hours(2) + hours(1) + minutes(15)));
        QCOMPARE(plan.timer.wakeAt, std::optional(*closedUntil + minutes(15)));
        // Waking before then (a clock change, a resume) asks nothing.
        plan.now += hours(5);
        plan.timer.Fire();
        QCOMPARE(plan.due, 1);
        // Wednesday 09:30, and it trades: every interval again.
        plan.outcome.tradeDates = {"2026-12-23"};
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 2);
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + seconds(8)));
    }

    // The verdict is one rule: set by the dated lines of any reply, a rejected one too (a mistyped
    // code among them), and withdrawn by a later reply dated today, even one asked from the menu,
    // or by the clock set back to before it.
    void theHolidayVerdictIsSetAndWithdrawn_data()
    {
        QTest::addColumn<int>("setBy");
        QTest::addColumn<QString>("withdrawnBy");
        const int updated = int(engine::RefreshOutcome::Status::Updated);
        const int rejected = int(engine::RefreshOutcome::Status::ReplyRejected);
        QTest::newRow("a reply dated today") << updated << QStringLiteral("today");
        QTest::newRow("a rejected reply, then one dated today") << rejected << QStringLiteral("today");
        QTest::newRow("the clock set back") << updated << QStringLiteral("clock");
    }

    void theHolidayVerdictIsSetAndWithdrawn()
    {
        QFETCH(int, setBy);
        QFETCH(QString, withdrawnBy);
        Plan plan;
        int reopened = 0;
        QObject::connect(&plan.scheduler, &control::RefreshScheduler::Reopened, [&] { ++reopened; });
        plan.now = MondayMorning + days(1) + hours(2); // Tuesday 10:00 in China
        plan.outcome.status = engine::RefreshOutcome::Status(setBy);
        plan.outcome.tradeDates = {"2026-12-21"};
        plan.timer.Fire();
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + days(1) - minutes(30))); // Wednesday 09:30

        plan.now += minutes(20);
        if (withdrawnBy == QLatin1String("today")) {
            plan.outcome.status = engine::RefreshOutcome::Status::Updated;
            plan.outcome.tradeDates = {"2026-12-21", "2026-12-22"};
            plan.scheduler.RefreshStarted(); // "刷新价格"
            plan.scheduler.RefreshEnded(plan.outcome);
        } else {
            plan.now -= hours(1);
            plan.timer.Fire();
        }
        QCOMPARE(reopened, 1);
        QVERIFY(plan.timer.wakeAt <= std::optional(plan.now + seconds(8)));
    }

    void withTheOptionOffDatesAreNotLookedAt()
    {
        Plan plan("0\r\n8\r\n50\r\n0\r\n");
        plan.now = MondayMorning + days(1) + hours(2);
        plan.outcome.status = engine::RefreshOutcome::Status::Updated;
        plan.outcome.tradeDates = {"2026-12-21"};
        plan.timer.Fire();
        QCOMPARE(plan.timer.repeating, std::optional<milliseconds>(8000));
        plan.timer.Fire();
        QCOMPARE(plan.due, 2);
    }

    // A list of several markets is asked for while any of them trades, at each one's close, and
    // one market's holiday stops no other's refreshes.
    void severalMarketsEachOnItsOwnClock()
    {
        Plan plan;
        const auto* china = &engine::ChinaMarket();
        const auto* hongKong = engine::MarketOfCode("hk00700");
        const auto* newYork = engine::MarketOfCode("gb_aapl");
        std::vector<const engine::Market*> reopened;
        QObject::connect(&plan.scheduler, &control::RefreshScheduler::Reopened,
                         [&](const engine::Market* market) { reopened.push_back(market); });
        plan.now = MondayMorning + hours(7) + minutes(30); // 15:30 in China, 15:30 in Hong Kong
        plan.scheduler.SetMarkets({china, hongKong, newYork});
        // Shanghai has closed; Hong Kong trades until 16:00.
        plan.scheduler.RefreshStarted();
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + seconds(8)));
        plan.now = MondayMorning + hours(7) + minutes(59) + seconds(55);
        plan.scheduler.RefreshStarted();
        QCOMPARE(plan.timer.wakeAt, std::optional(MondayMorning + hours(8))); // Hong Kong's close
        // After it, New York's opening: 09:30 there, 22:30 in China.
        plan.now = MondayMorning + hours(8);
        plan.scheduler.RefreshStarted();
        QCOMPARE(plan.timer.wakeAt, std::optional(MondayMorning + hours(14) + minutes(30)));
        // Tuesday 10:00 in China: Hong Kong's lines still say Monday, Shanghai's say Tuesday.
        plan.now = MondayMorning + days(1) + hours(2);
        plan.outcome.tradeDates = {{"2026-12-21", hongKong}, {"2026-12-22", china}};
        plan.timer.Fire();
        QCOMPARE(plan.due, 1);
        // Shanghai still trades: every interval.
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + seconds(8)));
        // At Shanghai's lunch the plan skips Hong Kong's afternoon and waits for Shanghai's.
        plan.now = MondayMorning + days(1) + hours(3) + minutes(30); // 11:30
        plan.scheduler.RefreshStarted();
        QCOMPARE(plan.timer.wakeAt, std::optional(MondayMorning + days(1) + hours(5)));
        // A reply dated today in Hong Kong withdraws its verdict alone.
        plan.outcome.tradeDates = {{"2026-12-22", hongKong}};
        plan.scheduler.RefreshEnded(plan.outcome);
        QCOMPARE(reopened, std::vector<const engine::Market*>{hongKong});
    }

    // A list of Hong Kong and US codes alone follows their sessions, never China's: nothing at
    // 09:15 in China, every interval through Hong Kong's last minutes before its lunch (China's
    // lunch already), and after China's close.
    void onlyHongKongAndNewYorkAreNotPolledOnChinasHours()
    {
        Plan plan;
        plan.scheduler.SetMarkets({engine::MarketOfCode("hk00700"), engine::MarketOfCode("gb_aapl")});
        plan.scheduler.RefreshStarted(); // Saturday
        QCOMPARE(plan.timer.wakeAt, std::optional(MondayMorning + hours(1) + minutes(30))); // 09:30 in Hong Kong
        plan.now = MondayMorning + hours(3) + minutes(45); // 11:45: China at lunch, Hong Kong trades
        plan.scheduler.RefreshStarted();
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + seconds(8)));
        plan.now = MondayMorning + hours(7) + minutes(30); // 15:30: China closed, Hong Kong trades
        plan.scheduler.RefreshStarted();
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + seconds(8)));
    }

    // New York's holiday verdict is withdrawn by a reply dated today in New York, though China's
    // date has rolled over already: 13:00 in New York in summer is 01:00 the next day in China.
    void aNewYorkVerdictIsWithdrawnOnNewYorksDate()
    {
        Plan plan;
        const auto* newYork = engine::MarketOfCode("gb_aapl");
        std::vector<const engine::Market*> reopened;
        QObject::connect(&plan.scheduler, &control::RefreshScheduler::Reopened,
                         [&](const engine::Market* market) { reopened.push_back(market); });
        plan.scheduler.SetMarkets({newYork});
        plan.now = Instant(sys_days(year(2026) / 7 / 15)) + hours(16); // Wednesday 12:00 in New York
        plan.outcome.status = engine::RefreshOutcome::Status::Updated;
        plan.outcome.tradeDates = {{"2026-07-14", newYork}};
        plan.scheduler.RefreshStarted();
        plan.scheduler.RefreshEnded(plan.outcome); // still Tuesday's quotes at noon: a holiday
        QVERIFY(plan.timer.wakeAt > std::optional(plan.now + hours(12)));
        plan.now += hours(1); // 13:00 in New York, Thursday 01:00 in China
        plan.outcome.tradeDates = {{"2026-07-15", newYork}};
        plan.scheduler.RefreshStarted();
        plan.scheduler.RefreshEnded(plan.outcome);
        QCOMPARE(reopened, std::vector<const engine::Market*>{newYork});
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + seconds(8)));
    }

    // A listed fund is asked for its NAV every five minutes of the evening while the day's is
    // missing, and no more once it has come: the next wake is the next session's.
    void fundsAreAskedForTheDaysNavInTheEvening()
    {
        Plan plan;
        plan.scheduler.SetMarkets({&engine::FundMarket()});
        plan.now = MondayMorning + hours(11); // 19:00 in China
        engine::QuoteLine fund;
        fund.market = &engine::FundMarket();
        fund.fund.emplace().navDate = "2026-12-18"; // Friday's
        plan.outcome.status = engine::RefreshOutcome::Status::Updated;
        plan.outcome.lines = {fund};
        plan.scheduler.RefreshStarted();
        plan.scheduler.RefreshEnded(plan.outcome);
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + minutes(5)));
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 1); // 19:05, still Friday's
        QCOMPARE(plan.timer.wakeAt, std::optional(plan.now + minutes(5)));
        plan.outcome.lines.front().fund->navDate = "2026-12-21";
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 2); // 19:10: Monday's comes
        plan.FireAtItsTime();
        QCOMPARE(plan.due, 2); // 19:15: nothing asked
        QCOMPARE(plan.timer.wakeAt, std::optional(MondayMorning + days(1) + hours(1) + minutes(30))); // Tuesday 09:30
    }

    void stoppedItAsksNothing()
    {
        Plan plan("0\r\n8\r\n50\r\n0\r\n");
        plan.scheduler.Stop();
        QVERIFY(!plan.timer.Active());
        plan.timer.Fire();
        plan.scheduler.Apply(plan.settings);
        QCOMPARE(plan.due, 0);
        QVERIFY(!plan.timer.Active());
    }
};

QTEST_GUILESS_MAIN(TestRefreshScheduler)
#include "TestRefreshScheduler.moc"
