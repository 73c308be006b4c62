// The version check: once per run, after its delay; the reply and any failure are ignored.

#include "FakeWakeTimer.h"
#include "GatedGet.h"

#include "control/VersionCheck.h"

#include <QtTest>

using namespace varnex;
using testing::FakeWakeTimer;

namespace {

// A check on a timer the test fires; the timer stays the test's to look at.
struct Check
{
    explicit Check(testing::GatedGet& site, std::chrono::milliseconds delay = std::chrono::hours(1))
        : timer(new FakeWakeTimer)
        , check("http://site.test/checkvarsion.htm?v=1.0", site.Blocking(), std::unique_ptr<control::WakeTimer>(timer), delay)
    {
    }
    // The timer's time, if it is still set.
    void Tick()
    {
        if (timer->Active())
            timer->Fire();
    }
    FakeWakeTimer* timer; // owned by the check
    control::VersionCheck check;
};

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterItsDelay()
    {
        testing::GatedGet site;
        site.Fail("site unreachable");
        Check c(site, std::chrono::minutes(2));
        QCOMPARE(c.timer->repeating, std::optional<std::chrono::milliseconds>(std::chrono::minutes(2)));
        QCOMPARE(site.Requests(), size_t(0)); // not before its time
        c.Tick();
        QVERIFY(site.WaitForRequests(1));
        QVERIFY(!c.timer->Active()); // once: a later tick asks nothing
        c.Tick();
        QCOMPARE(site.Urls(), std::vector<std::string>{"http://site.test/checkvarsion.htm?v=1.0"});
    }

    void stoppedItAbandonsTheRequestOrNeverMakesIt()
    {
        testing::GatedGet site;
        {
            Check c(site);
            c.Tick();
            QVERIFY(site.WaitForRequests(1));
            c.check.Stop(); // the request hangs: cut short
            QCOMPARE(site.Aborts(), 1);
        }
        Check later(site);
        later.check.Stop();
        QVERIFY(!later.timer->Active());
        later.Tick();
        QCOMPARE(site.Requests(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "TestVersionCheck.moc"
