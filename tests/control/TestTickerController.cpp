// The controller on its own: a GET that answers when the test says so, the data files in a
// folder of the test's own, no window anywhere.

#include "GatedGet.h"
#include "TempDir.h"

#include "control/TickerController.h"
#include "engine/HistoryJournal.h"
#include "loopback/LoopbackServer.h"
#include "net/HttpClient.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnex;
using varnex::testing::GatedGet;
using varnex::testing::TempDir;


namespace {

// A controller over one folder, with every signal recorded.
struct Rig
{
    explicit Rig(const TempDir& dir, int versionDelayMs = 10000, std::string folder = {},
                 std::function<void(control::ControllerSetup&)> adjust = {})
    {
        control::ControllerSetup setup;
        setup.files = engine::DataFiles(folder.empty() ? dir.Path() : folder);
        setup.quoteGet = quotes.Blocking();
        setup.versionGet = versions.Blocking();
        setup.quoteBaseUrl = "http://quotes.test/list=";
        setup.versionCheckUrl = "http://site.test/checkvarsion.htm?v=1.0";
        setup.versionCheckDelayMs = versionDelayMs;
        setup.autostartEntry = QString::fromStdString(config.File("autostart/test.Lumeo.desktop"));
        setup.autostartCommand = {QStringLiteral("/opt/varnex lumeo/varnex-lumeo"), QStringLiteral("--quote-host"),
                                  QStringLiteral("127.0.0.1:8770")};
        setup.clock = [this] { return now; };
        if (adjust)
            adjust(setup);
        controller = std::make_unique<control::TickerController>(std::move(setup));
        using C = control::TickerController;
        QObject::connect(controller.get(), &C::TickerTextChanged, [this](const QByteArray& t) { texts << t; });
        QObject::connect(controller.get(), &C::TickerLayoutChanged, [this](int lines, int points) {
            layouts << QPair<int, int>(lines, points);
        });
        QObject::connect(controller.get(), &C::StayOnTopChanged, [this](bool onTop) { stayOnTop = onTop; });
        QObject::connect(controller.get(), &C::RefreshFinished,
                         [this](const engine::RefreshOutcome& o) { outcomes.push_back(o); });
        QObject::connect(controller.get(), &C::Started, [this] { ++started; });
        QObject::connect(controller.get(), &C::ErrorReported, [this](const QString& m) { reports << m; });
    }
    ~Rig()
    {
        // Nothing may be left hanging for the controller's threads.
        quotes.Answer("");
        versions.Answer("");
    }
    QTimer* RefreshTimer() const { return controller->findChild<QTimer*>(QStringLiteral("refreshTimer")); }
    QTimer* VersionTimer() const { return controller->findChild<QTimer*>(QStringLiteral("versionCheckTimer")); }
    void Tick() const { QMetaObject::invokeMethod(RefreshTimer(), "timeout"); }
    // Runs the event loop until this many refreshes have finished.
    bool WaitForOutcomes(size_t count) const
    {
        QDeadlineTimer deadline(5000);
        while (outcomes.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return outcomes.size() >= count;
    }

    TempDir config; // the user's configuration folder
    // The wall clock the controller reads: Tuesday 2026-12-15, 10:00 in China.
    engine::market::Instant now = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15))
        + std::chrono::hours(2);
    GatedGet quotes;
    GatedGet versions;
    std::unique_ptr<control::TickerController> controller;
    QList<QByteArray> texts;
    QList<QPair<int, int>> layouts;
    std::optional<bool> stayOnTop;
    std::vector<engine::RefreshOutcome> outcomes;
    int started = 0;
    QStringList reports;
};

// The journal's whole records, once the writer has put down at least `count` of them.
std::vector<engine::HistoryChanges> JournalRecords(const TempDir& dir, size_t count)
{
    QDeadlineTimer deadline(5000);
    for (;;) {
        const auto contents = engine::ReadJournal(dir.Read("price.journal"));
        if ((contents && contents->records.size() >= count) || deadline.hasExpired())
            return contents ? contents->records : std::vector<engine::HistoryChanges>{};
        QTest::qWait(10);
    }
}

// Hard links keep a file's identity: the state a killed run leaves, kept while the run goes on.
void LinkAside(const TempDir& from, const TempDir& to, const char* name)
{
    QVERIFY(::link(from.File(name).c_str(), to.File(name).c_str()) == 0);
}

} // namespace

class TestTickerController : public QObject
{
    Q_OBJECT

private slots:
    void startsOnlyOnceTheFirstRequestHasEnded()
    {
        TempDir dir;
        Rig rig(dir);
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        QCOMPARE(rig.quotes.Urls().front(), std::string("http://quotes.test/list=sh000001,sz399001"));
        QCOMPARE(rig.layouts, (QList<QPair<int, int>>{{2, 10}}));
        QTest::qWait(50);
        QCOMPARE(rig.started, 0);
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(rig.started, 1);
        QCOMPARE(rig.texts, QList<QByteArray>{"10.00 | 11.00,\r\n10.00 | 11.00,\r\n"});
    }

    void refreshesNeverOverlap()
    {
        TempDir dir;
        Rig rig(dir);
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        // A tick and "刷新价格" while the request is in flight start nothing.
        rig.Tick();
        QVERIFY(rig.controller->RefreshNow());
        QTest::qWait(100);
        QCOMPARE(rig.quotes.Requests(), size_t(1));
        QVERIFY(rig.controller->RefreshInFlight());
        QVERIFY(rig.RefreshTimer()->isActive());

        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        QVERIFY(!rig.controller->RefreshInFlight());
        rig.Tick();
        QVERIFY(rig.quotes.WaitForRequests(2));
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(2));
        QCOMPARE(rig.texts.back(), QByteArray("20.00 | 12.00,11.00,\r\n20.00 | 12.00,11.00,\r\n"));
    }

    void quitDuringARequestReturnsAtOnceWithTheHistoryWritten()
    {
        TempDir dir;
        dir.Write("price.txt", "9.50\r\nquote_sh000001=\"N\r\n");
        Rig rig(dir, 50);
        rig.controller->LoadHistory();
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        QVERIFY(rig.versions.WaitForRequests(1)); // the version check hangs too
        rig.controller->Quit();
        QCOMPARE(rig.quotes.Aborts(), 1);
        QCOMPARE(rig.versions.Aborts(), 1);
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), QByteArray("9.50\r\nquote_sh000001=\"N\r\n"));
        // A reply that still arrives is never applied, and nothing more is asked.
        rig.quotes.AnswerRising();
        rig.Tick();
        QTest::qWait(100);
        QVERIFY(rig.outcomes.empty());
        QCOMPARE(rig.quotes.Requests(), size_t(1));
        QCOMPARE(rig.started, 0);
        QVERIFY(!rig.RefreshTimer()->isActive());
        rig.controller.reset(); // joins its threads; writes nothing more
        QVERIFY(rig.reports.isEmpty());
    }

    void settingsSavedMidRequestReachTheNextRequest()
    {
        TempDir dir;
        Rig rig(dir);
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        QSignalSpy saved(rig.controller.get(), &control::TickerController::SettingsSaved);
        rig.controller->SaveSettings("sh600000\r\nsz000001\r\nsh601299",
                                     {true, engine::RefreshChoice::Every8s, engine::SizeChoice::Large}, false);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(QByteArray::fromStdString(dir.Read("code.txt")), QByteArray("sh600000\r\nsz000001\r\nsh601299"));
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), QByteArray("1\r\n8\r\n80\r\n0\r\n0\r\n0\r\n"));
        QCOMPARE(rig.stayOnTop, std::optional<bool>(true));
        QCOMPARE(rig.controller->RefreshIntervalMs(), 8000);
        QCOMPARE(rig.quotes.Requests(), size_t(1)); // the one in flight stays the only one

        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        rig.Tick();
        QVERIFY(rig.quotes.WaitForRequests(2));
        QCOMPARE(rig.quotes.Urls().back(), std::string("http://quotes.test/list=sh600000,sz000001,sh601299"));
        QCOMPARE(rig.layouts.back(), (QPair<int, int>(3, 14)));
    }

    void applySettings_data()
    {
        QTest::addColumn<QByteArray>("settingFile"); // empty: no file
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<QString>("report");

        QTest::newRow("no file") << QByteArray() << false << 30000 << 10 << QString();
        QTest::newRow("top, 8 s, large") << QByteArray("1\r\n8\r\n80\r\n") << true << 8000 << 14 << QString();
        QTest::newRow("normal, 30 s, small") << QByteArray("0\r\n30\r\n30\r\n") << false << 30000 << 8 << QString();
        QTest::newRow("other values change nothing") << QByteArray("2\r\n15\r\n40\r\n") << false << 30000 << 10 << QString();
        QTest::newRow("trailing blank") << QByteArray("1\r\n8 \r\n50 \r\n") << true << 30000 << 10 << QString();
        QTest::newRow("short file") << QByteArray("1\r\n8\r\n") << true << 8000 << 10
                                    << QStringLiteral("List index out of bounds (2)");
        QTest::newRow("empty file") << QByteArray("\r\n") << false << 30000 << 10
                                    << QStringLiteral("List index out of bounds (1)");
    }

    void applySettings()
    {
        QFETCH(QByteArray, settingFile);
        QFETCH(bool, onTop);
        QFETCH(int, interval);
        QFETCH(int, fontSize);
        QFETCH(QString, report);

        TempDir dir;
        if (!settingFile.isEmpty())
            dir.Write("setting.txt", settingFile.toStdString());
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        rig.controller->Start();
        QCOMPARE(rig.controller->Settings().stayOnTop, onTop);
        QCOMPARE(rig.controller->RefreshIntervalMs(), interval);
        QCOMPARE(engine::FontSizePoints(rig.controller->Settings().size), fontSize);
        if (report.isEmpty()) {
            QVERIFY(rig.reports.isEmpty());
            QCOMPARE(rig.stayOnTop.value_or(false), onTop);
            QVERIFY(rig.WaitForOutcomes(1));
            QCOMPARE(rig.layouts.front(), (QPair<int, int>(2, fontSize)));
        } else {
            // The lines before the missing one are applied; the refresh is skipped, and the
            // ticker shows all the same.
            QCOMPARE(rig.reports, QStringList{report});
            QCOMPARE(rig.started, 1);
            QTest::qWait(50);
            QCOMPARE(rig.quotes.Requests(), size_t(0));
        }
    }

    void sameIntervalDoesNotRestartTheCount()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n");
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        rig.controller->ApplySettings();
        QTimer* timer = rig.RefreshTimer();
        QCOMPARE(timer->interval(), 8000);
        // Long enough to stand out from the slack of a coarse timer (5 %).
        QTest::qWait(1000);
        const int before = timer->remainingTime();
        QVERIFY2(before <= 7600, qPrintable(QString::number(before)));
        QVERIFY(rig.WaitForOutcomes(1));
        rig.controller->ApplySettings();
        QVERIFY(timer->remainingTime() <= before);
        QVERIFY(rig.WaitForOutcomes(2));
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        rig.controller->ApplySettings();
        QCOMPARE(timer->interval(), 30000);
        QVERIFY(timer->remainingTime() > 29000);
        QVERIFY(timer->isActive());
    }

    void layoutFollowsCodesAndFont_data()
    {
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("requests");
        QTest::newRow("3 codes, large") << QByteArray("sh000001\r\nsz399001\r\nsh600000") << QByteArray("0\r\n30\r\n80") << 3 << 14 << 1;
        QTest::newRow("2 codes, small") << QByteArray("sh000001\r\nsz399001\r\n") << QByteArray("0\r\n30\r\n30") << 2 << 8 << 1;
        QTest::newRow("defaults") << QByteArray() << QByteArray() << 2 << 10 << 1;
        QTest::newRow("blank line counts") << QByteArray(" sh600000 \r\n\r\n") << QByteArray() << 2 << 10 << 1;
        QTest::newRow("empty code list") << QByteArray("\0", 1) << QByteArray() << 0 << 10 << 0;
    }

    void layoutFollowsCodesAndFont()
    {
        QFETCH(QByteArray, codes);
        QFETCH(QByteArray, settings);
        QFETCH(int, lines);
        QFETCH(int, points);
        QFETCH(int, requests);
        TempDir dir;
        if (!codes.isEmpty())
            dir.Write("code.txt", codes.toStdString());
        if (!settings.isEmpty())
            dir.Write("setting.txt", settings.toStdString());
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        rig.controller->Start();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(rig.layouts, (QList<QPair<int, int>>{{lines, points}}));
        QCOMPARE(rig.quotes.Requests(), size_t(requests));
        QCOMPARE(rig.started, 1);
        if (requests == 0) {
            QCOMPARE(rig.outcomes.front().status, engine::RefreshOutcome::Status::NoCodes);
            QVERIFY(rig.texts.isEmpty());
        }
    }

    void failedRefreshKeepsTheTextAndSaysWhy()
    {
        TempDir dir;
        Rig rig(dir);
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));

        rig.quotes.Fail("connection refused");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(2));
        QCOMPARE(rig.outcomes[1].status, engine::RefreshOutcome::Status::RequestFailed);
        QCOMPARE(rig.outcomes[1].reason, std::string("connection refused"));

        rig.quotes.Answer("var quote_sh000001=\"\";\n");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(3));
        QCOMPARE(rig.outcomes[2].status, engine::RefreshOutcome::Status::ReplyRejected);
        QCOMPARE(rig.texts.size(), 1); // the text shown stays what it was
        QVERIFY(rig.reports.isEmpty());
        QCOMPARE(rig.controller->History().Count(), 5); // the rejected reply's new key stays
    }

    void unreadableCodeListIsReportedAtEachRefresh()
    {
        TempDir dir;
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("code.txt"))));
        Rig rig(dir);
        rig.controller->Start();
        QCOMPARE(rig.started, 1);
        QVERIFY(!rig.controller->RefreshNow());
        rig.Tick();
        const QString expected = QStringLiteral("Cannot open file \"%1\". Input/output error").arg(QString::fromStdString(dir.File("code.txt")));
        QCOMPARE(rig.reports, (QStringList{expected, expected, expected}));
        QVERIFY(rig.RefreshTimer()->isActive());
        QCOMPARE(rig.quotes.Requests(), size_t(0));
    }

    void versionCheckRunsOnceAndIsIgnored()
    {
        TempDir dir;
        Rig rig(dir, 50);
        rig.versions.Fail("site unreachable");
        QVERIFY(rig.versions.WaitForRequests(1));
        QTRY_VERIFY(!rig.VersionTimer()->isActive());
        QTest::qWait(150);
        QCOMPARE(rig.versions.Urls(), std::vector<std::string>{"http://site.test/checkvarsion.htm?v=1.0"});
        QVERIFY(rig.reports.isEmpty());
    }

    void historyIsLoadedAndWrittenOnce()
    {
        TempDir dir;
        dir.Write("price.txt", "9.50\r\nquote_sh000001=\"N\r\n");
        {
            Rig rig(dir);
            rig.quotes.autoAnswer = true;
            rig.controller->LoadHistory();
            QCOMPARE(rig.controller->History().Count(), 2);
            rig.controller->Start();
            QVERIFY(rig.WaitForOutcomes(1));
            QVERIFY(rig.texts.front().startsWith("10.00 | 11.00,9.50,\r\n"));
            rig.controller->Quit();
            dir.Write("price.txt", "changed by someone else\r\n");
        } // destroying it after Quit writes nothing again
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), QByteArray("changed by someone else\r\n"));
        {
            Rig rig(dir);
            rig.quotes.autoAnswer = true;
            rig.controller->Start();
            QVERIFY(rig.WaitForOutcomes(1));
        } // no Quit: destruction writes it
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")),
                 QByteArray("11.00\r\nquote_sh000001=\"N\r\n11.00\r\nquote_sz399001=\"N\r\n"));
    }

    void unreadableHistoryIsReportedAndNeverOverwritten()
    {
        TempDir dir;
        // Exists and opens, but every read fails.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("price.txt"))));
        QStringList reports;
        {
            Rig rig(dir);
            rig.quotes.autoAnswer = true;
            rig.controller->LoadHistory();
            rig.controller->Start();
            QVERIFY(rig.WaitForOutcomes(1));
            rig.controller->Quit();
            reports = rig.reports;
        }
        QCOMPARE(reports, QStringList{QStringLiteral("Cannot open file \"%1\". Input/output error")
                                          .arg(QString::fromStdString(dir.File("price.txt")))});
        QVERIFY(QFileInfo(QString::fromStdString(dir.File("price.txt"))).isSymLink());
    }

    void failedSavesAreReported()
    {
        TempDir dir;
        Rig rig(dir, 10000, dir.File("missing-folder"));
        QSignalSpy saved(rig.controller.get(), &control::TickerController::SettingsSaved);
        rig.controller->SaveSettings("sh600000", {true, engine::RefreshChoice::Every8s, engine::SizeChoice::Large}, true);
        QVERIFY(!rig.controller->StartsAtLogin());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(rig.controller->RefreshIntervalMs(), 30000); // not applied
        QVERIFY(!rig.stayOnTop);
        rig.controller->Quit();
        QCOMPARE(rig.reports.size(), 2);
        QVERIFY(rig.reports[0].startsWith(QStringLiteral("Cannot create file \"%1").arg(QString::fromStdString(dir.File("missing-folder/code.txt")))));
        QVERIFY(rig.reports[1].startsWith(QStringLiteral("Cannot create file \"%1").arg(QString::fromStdString(dir.File("missing-folder/price.txt")))));
        QVERIFY(rig.reports[1].endsWith(QStringLiteral("No such file or directory")));
        QCOMPARE(rig.quotes.Requests(), size_t(0));
    }

    void aRunThatDiesIsTakenInAtTheNextStart()
    {
        TempDir dir;
        TempDir crashed;
        dir.Write("price.txt", "9.50\r\nquote_sh000001=\"N\r\n");
        dir.Write(".price.txt.saving-AbC123", "left by a killed save");
        QByteArray lastText;
        {
            Rig rig(dir);
            rig.quotes.autoAnswer = true;
            rig.controller->LoadHistory();
            QVERIFY(!dir.Exists(".price.txt.saving-AbC123"));
            rig.controller->Start();
            QVERIFY(rig.WaitForOutcomes(1));
            rig.controller->RefreshNow();
            QVERIFY(rig.WaitForOutcomes(2));
            QCOMPARE(JournalRecords(dir, 2).size(), size_t(2));
            // What a SIGKILL now would leave: "price.txt" as loaded, the journal as written.
            LinkAside(dir, crashed, "price.txt");
            LinkAside(dir, crashed, "price.journal");
            lastText = rig.texts.back();
            rig.controller->Quit();
            QVERIFY(rig.reports.isEmpty());
        }
        // The clean exit wrote it all and left no journal.
        const QByteArray complete("9.50\r\n11.00\r\n12.00\r\nquote_sh000001=\"N\r\n11.00\r\n12.00\r\nquote_sz399001=\"N\r\n");
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), complete);
        QVERIFY(!dir.Exists("price.journal"));

        // The run that died: its start takes the journal in and writes "price.txt" at once, with a
        // fresh journal over it.
        QCOMPARE(QByteArray::fromStdString(crashed.Read("price.txt")), QByteArray("9.50\r\nquote_sh000001=\"N\r\n"));
        crashed.Write("price.journal", crashed.Read("price.journal") + "\x21\x00\x00"); // a torn append
        Rig rig(crashed);
        rig.controller->LoadHistory();
        QCOMPARE(QByteArray::fromStdString(crashed.Read("price.txt")), complete);
        QCOMPARE(JournalRecords(crashed, 0).size(), size_t(0));
        QVERIFY(rig.reports.isEmpty());
    }

    void aJournalOfAnotherVersionIsDropped()
    {
        TempDir dir;
        dir.Write("price.txt", "1\r\nk\r\n");
        // Written over a "price.txt" that was replaced since: its run ended after the save.
        dir.Write("price.journal", engine::JournalHeader("0:0:0:0") + engine::JournalRecord({{"k", "2"}}));
        Rig rig(dir);
        rig.controller->LoadHistory();
        QCOMPARE(rig.controller->History().Count(), 2);
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), QByteArray("1\r\nk\r\n"));
        QCOMPARE(JournalRecords(dir, 0).size(), size_t(0));
    }

    void withoutAJournalItSavesAtExitAndSaysSoOnce()
    {
        TempDir dir;
        QVERIFY(::mkdir(dir.File("price.journal").c_str(), 0700) == 0); // no file can be made there
        {
            Rig rig(dir);
            rig.quotes.autoAnswer = true;
            rig.controller->LoadHistory();
            rig.controller->Start();
            QVERIFY(rig.WaitForOutcomes(1));
            for (int i = 2; i <= 4; ++i) {
                rig.controller->RefreshNow();
                QVERIFY(rig.WaitForOutcomes(size_t(i)));
            }
            QCOMPARE(rig.reports.size(), 1);
            QVERIFY2(rig.reports[0].startsWith(QStringLiteral("Cannot create file \"%1\".").arg(QString::fromStdString(dir.File("price.journal")))),
                     qPrintable(rig.reports[0]));
            QVERIFY(rig.reports[0].endsWith(QStringLiteral("written to \"price.txt\" when it ends")));
            QCOMPARE(rig.texts.size(), 4);
            rig.controller->Quit();
            QCOMPARE(rig.reports.size(), 1);
        }
        const std::string saved = dir.Read("price.txt");
        QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), 10L); // four prices and a key, for each code
    }

    void anUnreadableHistoryKeepsItsJournal()
    {
        TempDir dir;
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("price.txt"))));
        {
            Rig rig(dir);
            rig.quotes.autoAnswer = true;
            rig.controller->LoadHistory();
            rig.controller->Start();
            QVERIFY(rig.WaitForOutcomes(1));
            QCOMPARE(JournalRecords(dir, 1).size(), size_t(1));
            rig.controller->Quit();
            QCOMPARE(rig.reports.size(), 1); // the unreadable file, nothing about the journal
        }
        QCOMPARE(JournalRecords(dir, 1).size(), size_t(1));
        QVERIFY(QFileInfo(QString::fromStdString(dir.File("price.txt"))).isSymLink());
    }

    void startAtLoginMakesAndRemovesTheAutostartEntry()
    {
        TempDir dir;
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        QVERIFY(!rig.controller->StartsAtLogin());
        const engine::TickerSettings settings;
        rig.controller->SaveSettings("sh600000", settings, true);
        QVERIFY(rig.WaitForOutcomes(1));
        QVERIFY(rig.controller->StartsAtLogin());
        const std::string entry = rig.config.Read("autostart/test.Lumeo.desktop");
        QVERIFY2(entry.find("\nExec=\"/opt/varnex lumeo/varnex-lumeo\" --quote-host 127.0.0.1:8770\n") != std::string::npos,
                 entry.c_str());
        QVERIFY(entry.rfind("[Desktop Entry]\nType=Application\n", 0) == 0);
        rig.controller->SaveSettings("sh600000", settings, false);
        QVERIFY(rig.WaitForOutcomes(2));
        QVERIFY(!rig.controller->StartsAtLogin());
        QVERIFY(!rig.config.Exists("autostart/test.Lumeo.desktop"));
        QVERIFY(rig.reports.isEmpty());
        // Not a line of "setting.txt".
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n"));
    }

    void execValuesQuoteWhatTheyMust_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringList{"/usr/bin/varnex-lumeo"} << QStringLiteral("/usr/bin/varnex-lumeo");
        QTest::newRow("option") << QStringList{"/usr/bin/varnex-lumeo", "--quote-host", "[::1]:80"}
                                << QStringLiteral("/usr/bin/varnex-lumeo --quote-host [::1]:80");
        QTest::newRow("blank") << QStringList{"/home/li/my apps/varnex-lumeo"} << QStringLiteral("\"/home/li/my apps/varnex-lumeo\"");
        QTest::newRow("percent") << QStringList{"/opt/100%/varnex-lumeo"} << QStringLiteral("/opt/100%%/varnex-lumeo");
        QTest::newRow("quote and dollar") << QStringList{"/opt/a\"$b/x"} << QStringLiteral("\"/opt/a\\\\\"\\\\$b/x\"");
        QTest::newRow("backslash") << QStringList{"/opt/a\\b"} << QStringLiteral("\"/opt/a\\\\\\\\b\"");
        QTest::newRow("new line") << QStringList{"/opt/a\nb"} << QStringLiteral("\"/opt/a\\nb\"");
        QTest::newRow("empty argument") << QStringList{"/x", ""} << QStringLiteral("/x \"\"");
    }

    void execValuesQuoteWhatTheyMust()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, exec);
        QCOMPARE(control::DesktopExecValue(command), exec);
    }

    // Refreshing only while the market trades: the timer asks nothing while it is closed, one more
    // time after each close, at every interval while it trades; start-up and "刷新价格" always ask.
    void tradingHoursDecideTheTimersRequests()
    {
        using namespace std::chrono;
        TempDir dir;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n1\r\n");
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        const auto saturday = engine::market::Instant(sys_days(year(2026) / 12 / 19)) + hours(2);
        rig.now = saturday;
        rig.controller->Start(); // the start-up refresh
        QVERIFY(rig.WaitForOutcomes(1));
        QTimer* timer = rig.RefreshTimer();
        QVERIFY(timer->isSingleShot());
        QVERIFY(timer->interval() <= 60000); // it looks at the wall clock again within a minute
        for (int minute = 1; minute <= 30; ++minute) {
            rig.now = saturday + minutes(minute);
            rig.Tick();
        }
        QCOMPARE(rig.quotes.Requests(), size_t(1));
        QVERIFY(rig.controller->RefreshNow()); // "刷新价格" asks all the same
        QVERIFY(rig.WaitForOutcomes(2));
        QVERIFY(rig.controller->ToolTip().contains(QStringLiteral("休市中，下次开盘")));

        // Monday 09:15 China (01:15 UTC): the first tick at or after the opening asks.
        const auto monday = engine::market::Instant(sys_days(year(2026) / 12 / 21));
        rig.now = monday + hours(1) + minutes(14) + seconds(59);
        rig.Tick();
        QCOMPARE(rig.quotes.Requests(), size_t(2));
        rig.now = monday + hours(1) + minutes(15);
        rig.Tick();
        QVERIFY(rig.WaitForOutcomes(3));
        // Every 8 s while trading, not before.
        rig.now += seconds(7);
        rig.Tick();
        QCOMPARE(rig.quotes.Requests(), size_t(3));
        rig.now += seconds(1);
        rig.Tick();
        QVERIFY(rig.WaitForOutcomes(4));
        QVERIFY(!rig.controller->ToolTip().contains(QStringLiteral("休市")));

        // 11:29:55: the next tick is the close, 11:30:00, once; then nothing until 13:00.
        rig.now = monday + hours(3) + minutes(29) + seconds(55);
        rig.Tick();
        QVERIFY(rig.WaitForOutcomes(5));
        rig.now = monday + hours(3) + minutes(30);
        rig.Tick();
        QVERIFY(rig.WaitForOutcomes(6));
        for (int minute = 1; minute < 90; minute += 7) {
            rig.now = monday + hours(3) + minutes(30 + minute);
            rig.Tick();
        }
        QCOMPARE(rig.quotes.Requests(), size_t(6));
        rig.now = monday + hours(5);
        rig.Tick();
        QVERIFY(rig.WaitForOutcomes(7));

        // The wall clock jumps back an hour: planned again from then, nothing asked at lunch.
        rig.now = monday + hours(4);
        rig.Tick();
        QCOMPARE(rig.quotes.Requests(), size_t(7));
        // Waking from a sleep long after the plan: one refresh at once, then the plan goes on.
        rig.now = monday + hours(6);
        rig.Tick();
        QVERIFY(rig.WaitForOutcomes(8));
        QCOMPARE(rig.reports, QStringList());
    }

    // An unreadable code list with the option on: reported once per planned refresh, and the plan
    // goes on (no refresh is lost for good, none is retried at once).
    void aFailingCodeListKeepsThePlanGoing()
    {
        using namespace std::chrono;
        TempDir dir;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n1\r\n");
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("code.txt"))));
        Rig rig(dir);
        rig.controller->Start();
        QCOMPARE(rig.reports.size(), 1);
        rig.Tick(); // at once: not due yet
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY(rig.RefreshTimer()->isActive());
        rig.now += seconds(8);
        rig.Tick();
        QCOMPARE(rig.reports.size(), 2);
        QVERIFY(rig.RefreshTimer()->isActive());
        QVERIFY(rig.RefreshTimer()->interval() > 0);
    }

    void withTheOptionOffEveryTickAsks()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n");
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        rig.now = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 19)); // Saturday
        rig.controller->Start();
        QVERIFY(rig.WaitForOutcomes(1));
        QVERIFY(!rig.RefreshTimer()->isSingleShot());
        QCOMPARE(rig.RefreshTimer()->interval(), 8000);
        for (int tick = 2; tick <= 4; ++tick) {
            rig.Tick();
            QVERIFY(rig.WaitForOutcomes(size_t(tick)));
        }
        QVERIFY(!rig.controller->ToolTip().contains(QStringLiteral("休市")));
    }

    void staleWhileFailingOrLateInTradingHours()
    {
        using namespace std::chrono;
        TempDir dir;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n1\r\n");
        Rig rig(dir);
        QList<bool> states;
        QObject::connect(rig.controller.get(), &control::TickerController::TickerStateChanged,
                         [&](bool stale, const QString&) { states << stale; });
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        QVERIFY(!rig.controller->IsStale());
        const QString updated = QStringLiteral("更新于 %1").arg(
            QDateTime::fromSecsSinceEpoch(rig.now.time_since_epoch().count()).toLocalTime().toString(QStringLiteral("HH:mm:ss")));
        QCOMPARE(rig.controller->ToolTip(), updated);

        rig.quotes.Fail("connection refused");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(2));
        QVERIFY(rig.controller->IsStale());
        QVERIFY(rig.controller->ToolTip().startsWith(updated + QLatin1Char('\n')));

        rig.quotes.AnswerRising();
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(3));
        QVERIFY(!rig.controller->IsStale());

        // Trading, and the text older than three intervals (24 s): stale, though nothing failed.
        rig.now += seconds(24);
        rig.Tick();
        QVERIFY(!rig.controller->IsStale());
        rig.quotes.Answer("");
        QVERIFY(rig.WaitForOutcomes(4));
        rig.quotes.autoAnswer = false;
        rig.now += seconds(25);
        rig.Tick(); // asks, and the answer does not come
        QVERIFY(rig.quotes.WaitForRequests(5));
        QVERIFY(rig.controller->IsStale());
        QCOMPARE(states.first(), false);
    }

    // The one-line reasons, from what the request or the reply did.
    void reasonsForAFailedRefresh_data()
    {
        QTest::addColumn<int>("kind"); // how the GET fails: -1 answers with body
        QTest::addColumn<long>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        using Kind = net::HttpError::Kind;
        QTest::newRow("refused") << int(Kind::CannotConnect) << 0L << QByteArray() << QStringLiteral("无法连接行情服务器（连接被拒绝）");
        QTest::newRow("timed out") << int(Kind::TimedOut) << 0L << QByteArray() << QStringLiteral("行情服务器应答超时");
        QTest::newRow("no such host") << int(Kind::HostNotFound) << 0L << QByteArray() << QStringLiteral("找不到行情服务器");
        QTest::newRow("status") << int(Kind::Status) << 503L << QByteArray() << QStringLiteral("行情服务器返回 HTTP 状态 503");
        QTest::newRow("too few fields") << -1 << 0L << QByteArray("var a=\"N,1,10.00,11.00,1\";\n\nvar b,1,2\n")
                                         << QStringLiteral("回复第 3 行不足五个字段");
        QTest::newRow("close not a number") << -1 << 0L << QByteArray("var a=\"N,1,x,11.00,1\";\n")
                                             << QStringLiteral("回复第 1 行的昨收价不是数字或为零");
        QTest::newRow("close zero") << -1 << 0L << QByteArray("var a=\"N,1,10,11.00,1\";\nvar b=\"N,1,0,1,1\";\n")
                                     << QStringLiteral("回复第 2 行的昨收价不是数字或为零");
        QTest::newRow("unknown code") << -1 << 0L << QByteArray("var quote_sh600000=\"N,1,10,11.00,1\";\nvar quote_sh60000=\"\";\n")
                                       << QStringLiteral("没有代码 \"sh60000\" 的行情");
    }

    void reasonsForAFailedRefresh()
    {
        QFETCH(int, kind);
        QFETCH(long, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        TempDir dir;
        Rig rig(dir, 10000, {}, [&](control::ControllerSetup& setup) {
            setup.quoteGet.get = [=](const std::string&) -> std::string {
                if (kind < 0)
                    return body.toStdString();
                throw net::HttpError("failed", net::HttpError::Kind(kind), status);
            };
        });
        rig.controller->Start();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(control::RefreshFailureText(rig.outcomes.front()), reason);
        QVERIFY(rig.controller->IsStale());
        QVERIFY(rig.controller->ToolTip().endsWith(QLatin1Char('\n') + reason));
    }

    // Through the controller's own client: a port where nothing listens.
    void aRefusedConnectionIsNamed()
    {
        uint16_t port = 0;
        {
            tools::LoopbackServer closed([](const tools::LoopbackRequest&) { return tools::LoopbackReply{}; });
            port = closed.Port();
        }
        TempDir dir;
        Rig rig(dir, 10000, {}, [&](control::ControllerSetup& setup) {
            setup.quoteGet = {};
            setup.quoteBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/list=";
        });
        rig.controller->Start();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(control::RefreshFailureText(rig.outcomes.front()), QStringLiteral("无法连接行情服务器（连接被拒绝）"));
    }

    void editableSettingsComeFromTheFiles()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000\nsz000001\r\n");
        dir.Write("setting.txt", "1\r\n8\r\n");
        Rig rig(dir);
        const auto editable = rig.controller->ReadEditableSettings();
        QVERIFY(editable);
        QCOMPARE(editable->codes.Lines(), (std::vector<std::string>{"sh600000", "sz000001"}));
        // Short file: what came before the missing line counts, and the failure is reported.
        QCOMPARE(editable->settings, (engine::TickerSettings{true, engine::RefreshChoice::Every8s, engine::SizeChoice::Normal}));
        QCOMPARE(rig.reports, QStringList{QStringLiteral("List index out of bounds (2)")});
    }
};

QTEST_GUILESS_MAIN(TestTickerController)
#include "TestTickerController.moc"
