// The alert watcher: "alert.txt" read and written, rules checked after the refreshes that succeeded.

#include "TempDir.h"

#include "control/AlertWatcher.h"

#include <QDir>
#include <QFile>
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
    line.name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; // "浦发银行" in GBK, as the reply has it
    line[engine::Figure::PreviousClose].text = "10.00";
    line[engine::Figure::Price].text = price;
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
        QCOMPARE(alert.summary, QStringLiteral("浦发银行 sh600000 ≥ 10.50")); // the stock named first
        QCOMPARE(alert.ruleKey, QStringLiteral("sh600000 ≥ 10.50"));
        QVERIFY(alert.body.startsWith(QStringLiteral("10.60 (+6.00%) ")));
        QVERIFY(alert.englishSummary.isEmpty()); // the line has no English name
        watcher.OnRefreshFinished(Refresh("10.70"));
        QCOMPARE(fired.size(), 1);
        // A line with a name in English gives the title with it too.
        engine::RefreshOutcome english = Refresh("10.00");
        watcher.OnRefreshFinished(english);
        english = Refresh("10.80");
        english.lines.front().englishName = "SPDB";
        watcher.OnRefreshFinished(english);
        QCOMPARE(fired.size(), 2);
        const auto again = fired.back().front().value<control::Alert>();
        QCOMPARE(again.summary, QStringLiteral("浦发银行 sh600000 ≥ 10.50"));
        QCOMPARE(again.englishSummary, QStringLiteral("SPDB sh600000 ≥ 10.50"));
    }

    // A rule that fired stays fired across a restart (a login, a Saturday on Friday's quotes)
    // until the value comes back across its margin, as within one run.
    void aFiredRuleStaysFiredAcrossARestart()
    {
        TempDir dir;
        dir.Write("alert.txt", "sh600000 >= 10.50\r\nsh600000 <= 9\r\n");
        const auto at = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15));
        const auto run = [&](std::initializer_list<const char*> prices) {
            control::AlertWatcher watcher(engine::DataFiles(dir.Path()), [at] { return at; });
            watcher.Load();
            QSignalSpy fired(&watcher, &control::AlertWatcher::Fired);
            for (const char* price : prices)
                watcher.OnRefreshFinished(Refresh(price));
            return fired.size();
        };
        QCOMPARE(run({"10.60"}), 1);
        QCOMPARE(dir.Read("alert-fired.txt"), std::string("sh600000 >= 10.50\r\n"));
        QCOMPARE(run({"10.60", "10.55"}), 0); // the same quotes after a restart: no second notice
        QCOMPARE(run({"10.40"}), 0);          // back across the margin: armed again
        QCOMPARE(dir.Read("alert-fired.txt"), std::string());
        QCOMPARE(run({"10.60"}), 1);
        // An edited rule is a new one, armed.
        dir.Write("alert.txt", "sh600000 >= 10.55\r\n");
        QCOMPARE(run({"10.60"}), 1);
    }

    // A start at which alert.txt cannot be read (a link into a folder not mounted) reports it and
    // leaves the fired state alone: with the link back, a fired rule stays fired.
    void anUnreadableRuleFileKeepsTheFiredState()
    {
        TempDir dir;
        QVERIFY(QDir(QString::fromStdString(dir.Path())).mkdir(QStringLiteral("dotfiles")));
        dir.Write("dotfiles/alert.txt", "sh600000 >= 10.50\r\n");
        QVERIFY(QFile::link(QStringLiteral("dotfiles/alert.txt"), QString::fromStdString(dir.File("alert.txt"))));
        const auto at = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15));
        const auto run = [&](const char* price) {
            control::AlertWatcher watcher(engine::DataFiles(dir.Path()), [at] { return at; });
            QSignalSpy errors(&watcher, &control::AlertWatcher::ErrorReported);
            watcher.Load();
            QSignalSpy fired(&watcher, &control::AlertWatcher::Fired);
            watcher.OnRefreshFinished(Refresh(price));
            return std::pair(int(fired.size()), int(errors.size()));
        };
        QCOMPARE(run("10.60"), std::pair(1, 0));
        QCOMPARE(dir.Read("alert-fired.txt"), std::string("sh600000 >= 10.50\r\n"));
        QVERIFY(QDir(QString::fromStdString(dir.File("dotfiles"))).removeRecursively());
        QCOMPARE(run("10.60"), std::pair(0, 1)); // the link leads nowhere: said, and no rules
        QCOMPARE(dir.Read("alert-fired.txt"), std::string("sh600000 >= 10.50\r\n"));
        {
            // The file read again later in the same run (the dialog opened): its rules keep their state.
            control::AlertWatcher watcher(engine::DataFiles(dir.Path()), [at] { return at; });
            watcher.Load();
            QVERIFY(QDir(QString::fromStdString(dir.Path())).mkdir(QStringLiteral("dotfiles")));
            dir.Write("dotfiles/alert.txt", "sh600000 >= 10.50\r\n");
            watcher.Load();
            QSignalSpy fired(&watcher, &control::AlertWatcher::Fired);
            watcher.OnRefreshFinished(Refresh("10.60"));
            QCOMPARE(fired.size(), 0);
            QCOMPARE(dir.Read("alert-fired.txt"), std::string("sh600000 >= 10.50\r\n"));
            QVERIFY(QDir(QString::fromStdString(dir.File("dotfiles"))).removeRecursively());
        }
        QVERIFY(QDir(QString::fromStdString(dir.Path())).mkdir(QStringLiteral("dotfiles")));
        dir.Write("dotfiles/alert.txt", "sh600000 >= 10.50\r\n");
        QCOMPARE(run("10.60"), std::pair(0, 0)); // still fired on unchanged quotes
    }

    // The fired state that cannot be written is said once, not after every refresh that changes it.
    void anUnwritableFiredStateIsReportedOnce()
    {
        TempDir dir;
        dir.Write("alert.txt", "sh600000 >= 10.50\r\n");
        QVERIFY(QDir(QString::fromStdString(dir.Path())).mkdir(QStringLiteral("alert-fired.txt"))); // a folder: no file there
        const auto at = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15));
        control::AlertWatcher watcher(engine::DataFiles(dir.Path()), [at] { return at; });
        QSignalSpy errors(&watcher, &control::AlertWatcher::ErrorReported);
        watcher.Load();
        const qsizetype afterLoad = errors.size(); // reading the folder says so
        for (const char* price : {"10.60", "10.00", "10.60", "10.00"}) // fired, re-armed, fired, re-armed
            watcher.OnRefreshFinished(Refresh(price));
        QCOMPARE(errors.size(), afterLoad + 1);
    }

    // Rules saved through the file's tab: written, and taken (a refresh past them fires them).
    void savedRulesAreWrittenAndTaken()
    {
        TempDir dir;
        const auto firedBy = [](control::AlertWatcher& watcher, const char* price) {
            QSignalSpy fired(&watcher, &control::AlertWatcher::Fired);
            watcher.OnRefreshFinished(Refresh(price));
            return fired.size();
        };
        control::AlertWatcher watcher(engine::DataFiles(dir.Path()), control::SystemWallClock());
        watcher.Load(); // no file: no rules
        QCOMPARE(firedBy(watcher, "8.00"), 0);
        QCOMPARE(watcher.File().Save("# mine\r\nsh600000 <= 9\r\nbad line\r\n").result, control::SaveOutcome::Result::Saved);
        QCOMPARE(QByteArray::fromStdString(dir.Read("alert.txt")), QByteArray("# mine\r\nsh600000 <= 9\r\nbad line\r\n"));
        QCOMPARE(firedBy(watcher, "8.00"), 1);

        QStringList reports;
        control::AlertWatcher gone(engine::DataFiles(dir.File("missing-folder")), control::SystemWallClock());
        QObject::connect(&gone, &control::AlertWatcher::ErrorReported, [&](const QString& m) { reports << m; });
        const control::SaveOutcome failed = gone.File().Save("sh600000 <= 9\r\n");
        QVERIFY(failed.IsFailed());
        QVERIFY(!failed.reason.isEmpty()); // the dialog reports it
        QVERIFY(reports.isEmpty());
        QCOMPARE(firedBy(gone, "8.00"), 0); // nothing taken that is not on the disk
    }
};

QTEST_GUILESS_MAIN(TestAlertWatcher)
#include "TestAlertWatcher.moc"
