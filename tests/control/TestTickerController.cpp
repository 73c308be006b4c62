// The coordinator: the start and quit order, settings applied and saved, what reaches the views.
// A GET that answers when the test says so, a clock and a refresh timer of the test's own, the
// data files in a folder of the test's own, no window anywhere.

#include "FakeWakeTimer.h"
#include "GatedGet.h"
#include "SignalWait.h"
#include "Staleness.h"
#include "TempDir.h"

#include "control/TickerController.h"
#include "engine/QuoteRefresh.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace varnex;
using varnex::testing::AllStale;
using varnex::testing::Fresh;
using varnex::testing::GatedGet;
using varnex::testing::Staleness;
using varnex::testing::StalenessOf;
using varnex::testing::TempDir;

namespace {

// A controller over one folder, with every signal recorded.
struct Rig
{
    // secondHost: the second service's, asked beside the first.
    explicit Rig(const TempDir& dir, std::string folder = {}, std::string secondHost = {})
    {
        control::ControllerSetup setup;
        setup.files = engine::DataFiles(folder.empty() ? dir.Path() : folder);
        setup.quoteGet = quotes.Blocking();
        setup.versionGet = versions.Blocking();
        setup.quoteHosts.baseUrls.emplace_back(&engine::FirstService(), "http://quotes.test/list=");
        if (secondHost.empty())
            setup.quoteHosts.heldToNamed = true;
        else
            setup.quoteHosts.baseUrls.emplace_back(&engine::SecondService(),
                                                   engine::QuoteBaseUrlFor(engine::SecondService(), secondHost));
        setup.versionCheckUrl = "http://site.test/checkvarsion.htm?v=1.0";
        setup.versionCheckDelay = std::chrono::minutes(1);
        auto versionFake = std::make_unique<testing::FakeWakeTimer>();
        versionTimer = versionFake.get();
        setup.versionTimer = std::move(versionFake);
        setup.autostartEntry = QString::fromStdString(config.File("autostart/test.Lumeo.desktop"));
        setup.autostartCommand = {QStringLiteral("/opt/varnex-lumeo")};
        setup.clock = [this] { return now; };
        auto fake = std::make_unique<testing::FakeWakeTimer>();
        timer = fake.get();
        setup.refreshTimer = std::move(fake);
        setup.statusTimer = std::make_unique<testing::FakeWakeTimer>();
        controller = std::make_unique<control::TickerController>(std::move(setup));
        using C = control::TickerController;
        QObject::connect(controller.get(), &C::TickerLinesChanged, [this](const std::vector<engine::QuoteLine>& lines) {
            std::string text;
            for (const engine::QuoteLine& line : lines)
                text += engine::LineText(line) + "\r\n";
            texts << QByteArray::fromStdString(text);
        });
        QObject::connect(controller.get(), &C::TickerLayoutChanged, [this](int lines) { layouts << lines; });
        QObject::connect(controller.get(), &C::SettingsChanged,
                         [this](const engine::TickerSettings& s) { stayOnTop = s.stayOnTop; });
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
    // Runs the event loop until this many refreshes have finished.
    bool WaitForOutcomes(size_t count) const
    {
        return testing::WaitForSignal(controller.get(), &control::TickerController::RefreshFinished,
                                      [&] { return outcomes.size() >= count; });
    }

    TempDir config; // the user's configuration folder
    // The wall clock the controller reads: Tuesday 2026-12-15, 10:00 in China.
    engine::market::Instant now = engine::market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15))
        + std::chrono::hours(2);
    GatedGet quotes;
    GatedGet versions;
    testing::FakeWakeTimer* timer = nullptr;
    testing::FakeWakeTimer* versionTimer = nullptr; // owned by the controller
    std::unique_ptr<control::TickerController> controller;
    QList<QByteArray> texts;
    QList<int> layouts;
    std::optional<bool> stayOnTop;
    std::vector<engine::RefreshOutcome> outcomes;
    int started = 0;
    QStringList reports;
};

} // namespace

class TestTickerController : public QObject
{
    Q_OBJECT

private slots:
private slots:
    void startsOnlyOnceTheFirstRequestHasEnded()
    {
        TempDir dir;
        Rig rig(dir);
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        QCOMPARE(rig.quotes.Urls().front(), std::string("http://quotes.test/list=sh000001,sz399001"));
        QCOMPARE(rig.layouts, QList<int>{2});
        QCoreApplication::processEvents(); // whatever is queued: no start while the request hangs
        QCOMPARE(rig.started, 0);
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(rig.started, 1);
        // The codes wait with a dash until their first quotes replace them.
        QCOMPARE(rig.texts, (QList<QByteArray>{"sh000001 --\r\nsz399001 --\r\n", "10.00 | 11.00,\r\n10.00 | 11.00,\r\n"}));
    }

    // Offline from the start: the waiting codes stay, grey, and say why; once quotes have come, a
    // failure never brings the dashes back.
    void codesWaitVisiblyUntilTheFirstQuotes()
    {
        TempDir dir;
        dir.Write("code.txt", "sh600000\r\n\r\n sz000001\r\n");
        Rig rig(dir);
        rig.quotes.Fail("connection refused");
        rig.controller->Start();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(rig.texts, QList<QByteArray>{"sh600000 --\r\nsz000001 --\r\n"});
        QCOMPARE(StalenessOf(rig.controller->Status()), AllStale);
        QVERIFY(!rig.controller->Status().lastSuccess);
        QCOMPARE(rig.controller->Status().lastFailure->failure.kind, engine::RefreshFailure::Kind::Network);

        rig.quotes.AnswerRising();
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(2));
        rig.quotes.Fail("connection refused");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(3));
        QCOMPARE(rig.texts.size(), 3); // the same dashes again at the second request, then the quotes
        QCOMPARE(rig.texts.last(), QByteArray("10.00 | 11.00,\r\n10.00 | 11.00,\r\n"));
    }

    void quitDuringARequestReturnsAtOnceWithTheHistoryWritten()
    {
        TempDir dir;
        dir.Write("price.txt", "9.50\r\nquote_sh000001=\"N\r\n");
        Rig rig(dir);
        rig.controller->LoadHistory();
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        rig.versionTimer->Fire(); // its time comes
        QVERIFY(rig.versions.WaitForRequests(1)); // the version check hangs too
        rig.controller->Quit();
        QCOMPARE(rig.quotes.Aborts(), 1);
        QCOMPARE(rig.versions.Aborts(), 1);
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")), QByteArray("9.50\r\nquote_sh000001=\"N\r\n"));
        // A reply that still arrives is never applied, and nothing more is asked.
        rig.quotes.AnswerRising();
        QVERIFY(!rig.timer->Active());
        rig.timer->Fire();
        rig.controller.reset(); // joins its threads, which hand nothing more over; writes nothing more
        QCoreApplication::processEvents();
        QCOMPARE(rig.quotes.Requests(), size_t(1));
        QVERIFY(rig.outcomes.empty());
        QCOMPARE(rig.started, 0);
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
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), QByteArray("1\r\n8\r\n80\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
        QCOMPARE(rig.stayOnTop, std::optional<bool>(true));
        QCOMPARE(engine::RefreshIntervalMs(rig.controller->Settings().refresh), 8000);
        QCOMPARE(rig.quotes.Requests(), size_t(1)); // the one in flight stays the only one

        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        rig.timer->Fire();
        QVERIFY(rig.quotes.WaitForRequests(2));
        QCOMPARE(rig.quotes.Urls().back(), std::string("http://quotes.test/list=sh600000,sz000001,sh601299"));
        QCOMPARE(rig.layouts.back(), 3);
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
        QCOMPARE(engine::RefreshIntervalMs(rig.controller->Settings().refresh), interval);
        QCOMPARE(engine::FontSizePoints(rig.controller->Settings().size), fontSize);
        if (report.isEmpty()) {
            QVERIFY(rig.reports.isEmpty());
            QCOMPARE(rig.stayOnTop.value_or(false), onTop);
            QVERIFY(rig.WaitForOutcomes(1));
            QCOMPARE(rig.layouts.front(), 2);
        } else {
            // The lines before the missing one are applied; the refresh is skipped, and the
            // ticker shows all the same.
            QCOMPARE(rig.reports, QStringList{report});
            QCOMPARE(rig.started, 1);
            QVERIFY(rig.layouts.isEmpty()); // no refresh began, to end later
            QCOMPARE(rig.quotes.Requests(), size_t(0));
        }
    }

    // A line whose reply line is at fault keeps what it showed, grey with its fault; the others
    // update. Never shown before: "CODE --".
    void aFaultyLineKeepsWhatItShowed()
    {
        TempDir dir;
        Rig rig(dir);
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        rig.quotes.Answer("var quote_sh000001=\"N,1,10.00,12.00,1\";\nvar quote_sz399001=\"N,1,0,12.00,1\";\n");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(2));
        QVERIFY(rig.outcomes[1].Updated());
        QCOMPARE(rig.texts.back(), QByteArray("20.00 | 12.00,11.00,\r\n10.00 | 11.00,\r\n"));
        QVERIFY(rig.outcomes[1].lines[1].Faulty());
        QVERIFY(!rig.outcomes[1].lines[1].Traded());
        QCOMPARE(rig.controller->History().Count(), 5); // the faulty line recorded nothing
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

        rig.quotes.Answer("garbage\n");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(3));
        QCOMPARE(rig.outcomes[2].status, engine::RefreshOutcome::Status::ReplyRejected);
        QCOMPARE(rig.texts.size(), 2); // the waiting codes, the quotes; the text shown stays what it was
        QVERIFY(rig.reports.isEmpty());
        QCOMPARE(rig.controller->History().Count(), 4); // a rejected reply records nothing
    }

    void unreadableCodeListIsReportedAtEachRefresh()
    {
        TempDir dir;
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("code.txt"))));
        Rig rig(dir);
        rig.controller->Start();
        QCOMPARE(rig.started, 1);
        QVERIFY(!rig.controller->RefreshNow());
        rig.timer->Fire();
        const QString expected = QStringLiteral("Cannot open file \"%1\". Input/output error").arg(QString::fromStdString(dir.File("code.txt")));
        QCOMPARE(rig.reports, (QStringList{expected, expected, expected}));
        QVERIFY(rig.timer->Active());
        QCOMPARE(rig.quotes.Requests(), size_t(0));
    }

    void failedSavesAreReported()
    {
        TempDir dir;
        Rig rig(dir, dir.File("missing-folder"));
        QSignalSpy saved(rig.controller.get(), &control::TickerController::SettingsSaved);
        rig.controller->SaveSettings("sh600000", {true, engine::RefreshChoice::Every8s, engine::SizeChoice::Large}, true);
        QVERIFY(!rig.controller->StartsAtLogin());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(engine::RefreshIntervalMs(rig.controller->Settings().refresh), 30000); // not applied
        QVERIFY(!rig.stayOnTop);
        rig.controller->Quit(); // nothing recorded: no "price.txt" to write
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY(rig.reports[0].startsWith(QStringLiteral("Cannot create file \"%1").arg(QString::fromStdString(dir.File("missing-folder/code.txt")))));
        QVERIFY(rig.reports[0].endsWith(QStringLiteral("No such file or directory")));
        QCOMPARE(rig.quotes.Requests(), size_t(0));
    }

    // The dialog's pages save one at a time: nothing takes effect until they all have, and then
    // it all does, with one refresh.
    void pageSavesTakeEffectTogether()
    {
        TempDir dir;
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        QVERIFY(rig.controller->ReadEditableSettings());
        using Result = control::SaveOutcome::Result;
        QByteArray written;
        QCOMPARE(rig.controller->Pages().SaveCodeList("\r\nsh600000\r\nsz000001 \r\n", written).result, Result::Saved);
        QCOMPARE(written, QByteArray("sh600000\r\nsz000001"));
        QCOMPARE(dir.Read("code.txt"), std::string("sh600000\r\nsz000001"));
        engine::TickerSettings settings = rig.controller->Pages().State().settings;
        settings.stayOnTop = true;
        QCOMPARE(rig.controller->Pages().SaveChosenSettings(settings).result, Result::Saved);
        settings.refresh = engine::RefreshChoice::Every8s; // the next page's rows, over the first's
        QCOMPARE(rig.controller->Pages().SaveChosenSettings(settings).result, Result::Saved);
        QCOMPARE(rig.controller->Pages().SaveChosenSettings(settings).result, Result::NothingToSave);
        QCOMPARE(rig.controller->Pages().SaveStartAtLogin(true).result, Result::Saved);
        QCOMPARE(rig.controller->Pages().SaveStartAtLogin(true).result, Result::NothingToSave);
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")).left(6), QByteArray("1\r\n8\r\n"));
        QVERIFY(rig.controller->StartsAtLogin());
        QCoreApplication::processEvents();
        QVERIFY(!rig.stayOnTop);
        QCOMPARE(rig.quotes.Requests(), size_t(0));

        rig.controller->ApplySaved();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(rig.stayOnTop, std::optional<bool>(true));
        QCOMPARE(engine::RefreshIntervalMs(rig.controller->Settings().refresh), 8000);
        QCOMPARE(rig.quotes.Urls(), std::vector<std::string>{"http://quotes.test/list=sh600000,sz000001"});
        rig.controller->ApplySaved(); // nothing saved since
        QCoreApplication::processEvents();
        QCOMPARE(rig.quotes.Requests(), size_t(1));
        QVERIFY(rig.reports.isEmpty());
    }

    // A page's save that fails tells the page why, leaves the settings in force as they were and
    // reports nothing itself: the dialog shows the reason.
    void aFailedPageSaveIsToldAndNotApplied_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");
        QTest::newRow("code list") << "codes" << "code.txt";
        QTest::newRow("settings") << "settings" << "setting.txt";
    }

    void aFailedPageSaveIsToldAndNotApplied()
    {
        QFETCH(QString, page);
        QFETCH(QString, file);
        TempDir dir;
        Rig rig(dir, dir.File("missing-folder"));
        QByteArray written;
        engine::TickerSettings settings;
        settings.refresh = engine::RefreshChoice::Every8s;
        const control::SaveOutcome outcome = page == QLatin1String("codes")
            ? rig.controller->Pages().SaveCodeList("sh600000", written)
            : rig.controller->Pages().SaveChosenSettings(settings);
        QVERIFY(outcome.IsFailed());
        const QString path = QString::fromStdString(dir.File("missing-folder/")) + file;
        QVERIFY2(outcome.reason.startsWith(QStringLiteral("Cannot create file \"%1").arg(path)),
                 qPrintable(outcome.reason));
        QVERIFY(written.isNull());
        rig.controller->ApplySaved();
        QCoreApplication::processEvents();
        QCOMPARE(engine::RefreshIntervalMs(rig.controller->Settings().refresh), 30000);
        QVERIFY(!rig.stayOnTop);
        QCOMPARE(rig.quotes.Requests(), size_t(0));
        QVERIFY(rig.reports.isEmpty());
    }

    // "只用腾讯" and "只用新浪" chosen in the running program: only that service is asked, the second
    // at the host given for it.
    void aChosenSourceIsTheOnlyOneAsked()
    {
        TempDir dir;
        Rig rig(dir, {}, "second.test:8080");
        rig.quotes.autoAnswer = true;
        engine::TickerSettings settings;
        settings.quoteSource = engine::QuoteSourceChoice::SecondOnly;
        rig.controller->SaveSettings(QByteArray(), settings, false);
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(rig.quotes.Urls(), std::vector<std::string>{"http://second.test:8080/q=sh000001,sz399001"});
        settings.quoteSource = engine::QuoteSourceChoice::FirstOnly;
        rig.controller->SaveSettings(QByteArray(), settings, false);
        QVERIFY(rig.WaitForOutcomes(2));
        QCOMPARE(rig.quotes.Urls().back(), std::string("http://quotes.test/list=sh000001,sz399001"));
        QCOMPARE(rig.quotes.Requests(), size_t(2));
    }

    // Apply with nothing edited writes nothing: the file, its lines this version does not know and
    // its inode stay.
    void anUnchangedSaveLeavesTheSettingFile()
    {
        TempDir dir;
        const std::string file = "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n3\r\nlater\r\n";
        dir.Write("setting.txt", file);
        const auto inode = [&] {
            struct stat info {};
            return ::stat(dir.File("setting.txt").c_str(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const ino_t before = inode();
        Rig rig(dir);
        rig.quotes.autoAnswer = true;
        const auto editable = rig.controller->ReadEditableSettings();
        QVERIFY(editable);
        rig.controller->SaveSettings(QByteArray(), editable->settings, false);
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(dir.Read("setting.txt"), file);
        QCOMPARE(inode(), before);
        engine::TickerSettings changed = editable->settings;
        changed.stayOnTop = true;
        rig.controller->SaveSettings(QByteArray(), changed, false);
        QVERIFY(rig.WaitForOutcomes(2));
        QCOMPARE(dir.Read("setting.txt"), "1" + file.substr(1));
        QVERIFY(rig.reports.isEmpty());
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
        QVERIFY2(entry.find("\nExec=/opt/varnex-lumeo\n") != std::string::npos, entry.c_str());
        rig.controller->SaveSettings("sh600000", settings, false);
        QVERIFY(rig.WaitForOutcomes(2));
        QVERIFY(!rig.controller->StartsAtLogin());
        QVERIFY(!rig.config.Exists("autostart/test.Lumeo.desktop"));
        QVERIFY(rig.reports.isEmpty());
        // Not a line of "setting.txt".
        QCOMPARE(QByteArray::fromStdString(dir.Read("setting.txt")), QByteArray("0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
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
        rig.timer->Fire(); // at once: not due yet
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY(rig.timer->Active());
        rig.now += seconds(8);
        rig.timer->Fire();
        QCOMPARE(rig.reports.size(), 2);
        QVERIFY(rig.timer->Active());
        QCOMPARE(rig.timer->wakeAt, std::optional(rig.now + seconds(8)));
    }

    void staleWhileFailingOrLateInTradingHours()
    {
        using namespace std::chrono;
        TempDir dir;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n1\r\n");
        Rig rig(dir);
        QList<bool> states;
        QObject::connect(rig.controller.get(), &control::TickerController::TickerStateChanged,
                         [&](const control::TickerState& state) { states << state.stale; });
        rig.controller->Start();
        QVERIFY(rig.quotes.WaitForRequests(1));
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(1));
        QCOMPARE(StalenessOf(rig.controller->Status()), Fresh);
        QCOMPARE(rig.controller->Status().lastSuccess, std::optional(rig.now));

        rig.quotes.Fail("connection refused");
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(2));
        QCOMPARE(StalenessOf(rig.controller->Status()), AllStale);
        QCOMPARE(rig.controller->Status().lastFailure->reason, std::string("connection refused"));

        rig.quotes.AnswerRising();
        rig.controller->RefreshNow();
        QVERIFY(rig.WaitForOutcomes(3));
        QCOMPARE(StalenessOf(rig.controller->Status()), Fresh);

        // Trading, and the text older than three intervals (24 s): stale, though nothing failed.
        rig.now += seconds(24);
        rig.timer->Fire();
        QCOMPARE(StalenessOf(rig.controller->Status()), Fresh);
        rig.quotes.AnswerRising();
        QVERIFY(rig.WaitForOutcomes(4));
        rig.quotes.autoAnswer = false;
        rig.now += seconds(25);
        rig.timer->Fire(); // asks, and the answer does not come
        QVERIFY(rig.quotes.WaitForRequests(5));
        QCOMPARE(StalenessOf(rig.controller->Status()), (Staleness{false, {&engine::ChinaMarket()}}));
        QCOMPARE(states.first(), true); // waiting for the first quotes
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
