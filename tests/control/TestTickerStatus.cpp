// The digits' state on a clock of the test's own.

#include "FakeWakeTimer.h"
#include "Staleness.h"

#include "control/TickerStatus.h"
#include "engine/Markets.h"

#include <QSignalSpy>
#include <QtTest>

using namespace varnex;
using namespace std::chrono;
using engine::market::Instant;
using engine::RefreshOutcome;
using varnex::testing::AllStale;
using varnex::testing::Fresh;
using varnex::testing::Staleness;
using varnex::testing::StalenessOf;

namespace {

RefreshOutcome Updated()
{
    RefreshOutcome outcome;
    outcome.status = RefreshOutcome::Status::Updated;
    return outcome;
}

struct Status
{
    explicit Status(bool tradingHoursOnly)
        : status([this] { return now; }, timer)
    {
        engine::TickerSettings settings;
        settings.refresh = engine::RefreshChoice::Every8s;
        settings.tradingHoursOnly = tradingHoursOnly;
        status.Apply(settings);
    }
    Instant now = Instant(sys_days(year(2026) / 12 / 15)) + hours(2); // Tuesday 10:00 in China
    testing::FakeWakeTimer timer;
    control::TickerStatus status;
};

} // namespace

class TestTickerStatus : public QObject
{
    Q_OBJECT

private slots:
    void staleWhileTheLastRefreshFailed()
    {
        Status s(false);
        QSignalSpy changes(&s.status, &control::TickerStatus::Changed);
        s.status.RefreshEnded(Updated());
        QCOMPARE(s.status.State().lastSuccess, std::optional<Instant>(s.now));
        QCOMPARE(StalenessOf(s.status.State()), Fresh);

        s.now += seconds(5);
        s.status.RefreshEnded(RefreshOutcome::RequestFailed("connection refused", {engine::RefreshFailure::Kind::CannotConnect, 0, 0, {}}));
        QCOMPARE(StalenessOf(s.status.State()), AllStale);
        QCOMPARE(s.status.State().lastFailure->reason, std::string("connection refused"));
        QCOMPARE(s.status.State().lastSuccess, std::optional<Instant>(s.now - seconds(5)));
        // An empty code list is no failure, and changes nothing.
        s.status.RefreshEnded({});
        QCOMPARE(StalenessOf(s.status.State()), AllStale);

        s.status.RefreshEnded(Updated());
        QCOMPARE(StalenessOf(s.status.State()), Fresh);
        QVERIFY(!s.status.State().lastFailure);
        QCOMPARE(changes.size(), 3);
        // Without trading hours, time alone makes nothing stale: nothing to wake for.
        QVERIFY(!s.timer.Active());
        s.now += hours(3);
        s.status.Update();
        QCOMPARE(StalenessOf(s.status.State()), Fresh);
        QCOMPARE(changes.size(), 3);
    }

    // Trading, and the text older than three intervals (24 s): stale, though nothing failed.
    void staleWhenLateWhileTheMarketTrades()
    {
        Status s(true);
        s.status.RefreshEnded(Updated());
        // It sleeps until the instant the text turns stale, and no longer.
        QCOMPARE(s.timer.wakeAt, std::optional(s.now + seconds(25)));
        s.now += seconds(24);
        s.status.Update();
        QCOMPARE(StalenessOf(s.status.State()), Fresh);
        s.now += seconds(1);
        s.timer.Fire();
        QCOMPARE(StalenessOf(s.status.State()), (Staleness{false, {&engine::ChinaMarket()}}));
        QCOMPARE(s.timer.wakeAt, std::optional(Instant(sys_days(year(2026) / 12 / 15)) + hours(3) + minutes(30))); // the close
        QVERIFY(!s.status.State().nextOpen);
        // At the close the market note appears and the late text is no longer stale.
        s.now = Instant(sys_days(year(2026) / 12 / 15)) + hours(7); // 15:00
        s.status.Update();
        QCOMPARE(StalenessOf(s.status.State()), Fresh);
        QCOMPARE(s.status.State().nextOpen,
                 std::optional<Instant>(Instant(sys_days(year(2026) / 12 / 16)) + hours(1) + minutes(15)));
    }

    // A weekday holiday: the digits are current (the last close), and the note says when it opens.
    void aHolidayIsNotStale()
    {
        Status s(true);
        s.status.RefreshEnded(Updated());
        const Instant wednesday = Instant(sys_days(year(2026) / 12 / 16)) + hours(1) + minutes(15);
        s.status.SetClosedUntil(wednesday);
        s.now += hours(2);
        s.status.Update();
        QCOMPARE(StalenessOf(s.status.State()), Fresh);
        QCOMPARE(s.status.State().nextOpen, std::optional(wednesday));
        QCOMPARE(s.timer.wakeAt, std::optional(wednesday));
        s.now = wednesday;
        s.timer.Fire();
        QVERIFY(!s.status.State().nextOpen); // open again, as far as the clock knows
    }

    // Late text is stale only on the lines of a market that trades; the note names the market
    // that opens first, while all are closed.
    void eachLineIsJudgedAgainstItsOwnMarket()
    {
        Status s(true);
        const auto* china = &engine::ChinaMarket();
        const auto* newYork = engine::MarketOfCode("gb_aapl");
        s.status.SetMarkets({china, newYork});
        s.status.RefreshEnded(Updated());
        s.now += seconds(25);
        s.timer.Fire();
        QVERIFY(!s.status.State().stale);
        QCOMPARE(StalenessOf(s.status.State()), (Staleness{false, {china}}));
        // 15:00 in China, 02:00 in New York: both closed, New York opens first (22:30 in China).
        s.now = Instant(sys_days(year(2026) / 12 / 15)) + hours(7);
        s.timer.Fire();
        QCOMPARE(StalenessOf(s.status.State()), Fresh);
        QCOMPARE(s.status.State().nextOpen, std::optional(Instant(sys_days(year(2026) / 12 / 15)) + hours(14) + minutes(30)));
        QCOMPARE(s.status.State().nextOpenMarket, newYork);
        // New York closed for a holiday today: Shanghai's Wednesday opening is next.
        s.status.SetClosedUntil(Instant(sys_days(year(2026) / 12 / 16)) + hours(14) + minutes(30), newYork);
        QCOMPARE(s.status.State().nextOpen, std::optional(Instant(sys_days(year(2026) / 12 / 16)) + hours(1) + minutes(15)));
        QCOMPARE(s.status.State().nextOpenMarket, china);
    }

    // A list of Hong Kong and US codes alone names the next opening of its own markets, not
    // China's: on Saturday, Monday 09:30 in Hong Kong.
    void onlyItsOwnMarketsOpenNext()
    {
        Status s(true);
        const auto* hongKong = engine::MarketOfCode("hk00700");
        s.status.SetMarkets({hongKong, engine::MarketOfCode("gb_aapl")});
        s.now = Instant(sys_days(year(2026) / 12 / 19)) + hours(2); // Saturday 10:00 in China
        s.status.RefreshEnded(Updated());
        QCOMPARE(s.status.State().nextOpen, std::optional(Instant(sys_days(year(2026) / 12 / 21)) + hours(1) + minutes(30)));
        QCOMPARE(s.status.State().nextOpenMarket, hongKong);
    }
};

QTEST_GUILESS_MAIN(TestTickerStatus)
#include "TestTickerStatus.moc"
