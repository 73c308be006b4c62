// The version check: once per run, after its delay; the reply and any failure are ignored.

#include "GatedGet.h"

#include "control/VersionCheck.h"

#include <QtTest>

using namespace varnex;

class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterItsDelay()
    {
        testing::GatedGet site;
        site.Fail("site unreachable");
        control::VersionCheck check("http://site.test/checkvarsion.htm?v=1.0", site.Blocking(), std::chrono::milliseconds(0));
        QCOMPARE(site.Requests(), size_t(0)); // not before the event loop runs
        QVERIFY(site.WaitForRequests(1));
        QTest::qWait(100);
        QCOMPARE(site.Urls(), std::vector<std::string>{"http://site.test/checkvarsion.htm?v=1.0"});
    }

    void stoppedItAbandonsTheRequestOrNeverMakesIt()
    {
        testing::GatedGet site;
        {
            control::VersionCheck check("http://site.test/v", site.Blocking(), std::chrono::milliseconds(0));
            QVERIFY(site.WaitForRequests(1));
            check.Stop(); // the request hangs: cut short
            QCOMPARE(site.Aborts(), 1);
        }
        control::VersionCheck later("http://site.test/v", site.Blocking(), std::chrono::hours(1));
        later.Stop();
        QTest::qWait(50);
        QCOMPARE(site.Requests(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "TestVersionCheck.moc"
