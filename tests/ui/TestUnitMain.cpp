/*
 * Drives the ticker window with its files in a temporary folder and its quotes from a fake source,
 * and checks what it shows, requests, reports and writes. A typical test writes the data files,
 * builds the form through MakeForm and calls ShowFirstTime, which applies the settings and asks
 * for the first quotes. The order matters, because the price history is loaded when the form is
 * created and written back when it is destroyed. Error texts land in a ReportCatcher, which has to
 * exist before the step that may fail. One test goes through a real loopback server instead, and
 * the last ones check error texts, program titles and escaping exceptions without a form.
 */
#include "TempDir.h"
#include "UiTestSupport.h"

#include "engine/Errors.h"
#include "loopback/LoopbackServer.h"
#include "platform/ErrorReport.h"
#include "platform/ProgramInfo.h"
#include "quote-sim/QuoteSimulator.h"
#include "ui/TickerLabel.h"
#include "ui/UnitMain.h"

#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace varnex;
using varnex::testing::FakeQuotes;
using varnex::testing::ReportCatcher;
using varnex::testing::TempDir;

// Each test makes its own folder and form, so none depends on what another left behind. A slot
// ending in _data supplies the rows for the slot of the same name, which runs once per row.
class TestUnitMain : public QObject
{
    Q_OBJECT

private:
    // The folder has to outlive the returned form, whose destructor still writes price.txt;
    // callers therefore declare it first. The default delay of 10 s keeps the version check out of
    // tests that finish sooner, and MakeForm stays out of the private slots so that Qt Test
    // doesn't take it for a test.
    std::unique_ptr<ui::TFormMain> MakeForm(const TempDir& dir, FakeQuotes& quotes, int versionDelayMs = 10000,
                                            engine::HttpGet versionGet = {})
    {
        ui::FormMainSetup setup;
        setup.files = engine::DataFiles(dir.Path());
        setup.quoteGet = quotes.Get();
        // An empty std::function tests as false; it is replaced by one that answers with empty
        // text, so a check that does fire stays off the network.
        setup.versionGet = versionGet ? versionGet : [](const std::string&) -> std::string { return {}; };
        setup.quoteBaseUrl = "http://quotes.test/list=";
        setup.versionCheckUrl = "http://site.test/checkvarsion.htm?v=1.0";
        setup.versionCheckDelayMs = versionDelayMs;
        return std::make_unique<ui::TFormMain>(std::move(setup));
    }

private slots:
    void designValuesAndMenu()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = MakeForm(dir, quotes);
        // The form has not been shown yet, so these are the values it has from construction alone,
        // before setting.txt is applied.
        QCOMPARE(form->width(), 629);
        QCOMPARE(form->TickerFontSize(), 10);
        QCOMPARE(form->Timer->interval(), 30000);
        QVERIFY(form->Timer->isActive());
        QVERIFY(form->Timer1->isActive());
        QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(form->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!form->IsStayOnTop());
        QCOMPARE(form->Label1->Caption(), QString());
        const auto actions = form->PopupMenu1->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("刷新价格"));
        QCOMPARE(actions[1]->text(), QStringLiteral("设置"));
        QCOMPARE(actions[2]->text(), QStringLiteral("退出"));
        // The tray icon and the window share one menu object, so a change to its actions shows in
        // both places.
        QCOMPARE(form->TrayIcon1->contextMenu(), form->PopupMenu1);
        QCOMPARE(form->TrayIcon1->toolTip(), platform::ProgramTitle());
        QVERIFY(form->TrayIcon1->icon().availableSizes().contains(QSize(16, 16)));
        QVERIFY(form->TrayIcon1->icon().availableSizes().contains(QSize(128, 128)));
        QVERIFY(quotes.urls.empty()); // nothing is asked before the window is shown
    }

    void applySettings_data()
    {
        // The file has three lines: on top, seconds between refreshes, text size. The rows pair 8
        // with 8000 ms, and sizes 30 and 80 with fonts 8 and 14.
        QTest::addColumn<QByteArray>("settingFile"); // empty: no file
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<QString>("report");

        QTest::newRow("no file") << QByteArray() << false << 30000 << 10 << QString();
        QTest::newRow("top, 8 s, large") << QByteArray("1\r\n8\r\n80\r\n") << true << 8000 << 14 << QString();
        QTest::newRow("normal, 30 s, small") << QByteArray("0\r\n30\r\n30\r\n") << false << 30000 << 8 << QString();
        QTest::newRow("other values change nothing") << QByteArray("2\r\n15\r\n40\r\n") << false << 30000 << 10 << QString();
        // Lines are compared whole: "8 " is not "8", so the interval stays at 30000, while the
        // clean "1" before it still takes effect.
        QTest::newRow("trailing blank") << QByteArray("1\r\n8 \r\n50 \r\n") << true << 30000 << 10 << QString();
        // Index 2 is the missing third line. The first two are applied before the error, hence on
        // top and 8000 with the font still 10.
        QTest::newRow("short file") << QByteArray("1\r\n8\r\n") << true << 8000 << 10
                                    << QStringLiteral("List index out of bounds (2)");
        // The lone line end makes one empty line, so index 0 exists and matches nothing, and index
        // 1 is the first one missing.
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
        FakeQuotes quotes;
        // Declared before the form so that it is in place when ShowFirstTime reads the settings,
        // and outlives the form.
        ReportCatcher catcher;
        auto form = MakeForm(dir, quotes);
        form->ShowFirstTime();
        QCOMPARE(form->IsStayOnTop(), onTop);
        QCOMPARE(form->Timer->interval(), interval);
        QCOMPARE(form->TickerFontSize(), fontSize);
        // Checked for the failing rows too: a bad settings file must not keep the window from
        // appearing.
        QVERIFY(form->isVisible());
        if (report.isEmpty()) {
            QVERIFY(catcher.reports.isEmpty());
            QCOMPARE(quotes.urls.size(), size_t(1));
            // Two default codes, each taking twice the font size, plus 10: font 10 gives 50, font
            // 14 gives 66, font 8 gives 42.
            QCOMPARE(form->height(), 2 * fontSize * 2 + 10);
            QCOMPARE(form->Label1->Caption(), QStringLiteral("10.00 | 11.00,\r\n10.00 | 11.00,\r\n"));
        } else {
            // The lines before the missing one are applied; the refresh is skipped.
            QCOMPARE(catcher.reports, QStringList{report});
            QVERIFY(quotes.urls.empty());
        }
    }

    // Setting the interval of a running QTimer starts its count again, even with the same value.
    // If each ApplySettings did so, saving often enough could put off the refresh for good.
    void sameIntervalDoesNotRestartTheCount()
    {
        TempDir dir;
        FakeQuotes quotes;
        dir.Write("setting.txt", "0\r\n8\r\n50\r\n");
        auto form = MakeForm(dir, quotes);
        form->ApplySettings();
        QCOMPARE(form->Timer->interval(), 8000);
        // Long enough to stand out from the slack of a coarse timer (5 %).
        QTest::qWait(1000);
        const int before = form->Timer->remainingTime();
        // A coarse timer may be off by 5 %, here 400 ms, so a count that was just started could
        // read as low as 7600. After the wait about 7000 remain, which is clearly below that.
        QVERIFY2(before <= 7600, qPrintable(QString::number(before)));
        form->ApplySettings();
        // A restart would have brought the remaining time back to about 8000.
        QVERIFY(form->Timer->remainingTime() <= before);
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        form->ApplySettings();
        QCOMPARE(form->Timer->interval(), 30000);
        // A changed interval, in contrast, does begin a full new count.
        QVERIFY(form->Timer->remainingTime() > 29000);
        QVERIFY(form->Timer->isActive());
    }

    void heightFollowsCodesAndFont_data()
    {
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("height");
        // Three codes at font 14: 3 * 14 * 2 + 10 = 94. The last code counts although no line end
        // follows it.
        QTest::newRow("3 codes, large") << QByteArray("sh000001\r\nsz399001\r\nsh600000") << QByteArray("0\r\n30\r\n80") << 94;
        QTest::newRow("2 codes, small") << QByteArray("sh000001\r\nsz399001\r\n") << QByteArray("0\r\n30\r\n30") << 42;
        // With neither file present, two default codes at font 10 give 2 * 10 * 2 + 10 = 50.
        QTest::newRow("defaults") << QByteArray() << QByteArray() << 50;
        // The length has to be given, or the literal would end at its null byte and the row would
        // mean "no file". The file yields no codes, which leaves only the fixed 10.
        QTest::newRow("empty code list") << QByteArray("\0", 1) << QByteArray() << 10;
    }

    void heightFollowsCodesAndFont()
    {
        QFETCH(QByteArray, codes);
        QFETCH(QByteArray, settings);
        QFETCH(int, height);
        TempDir dir;
        if (!codes.isEmpty())
            dir.Write("code.txt", codes.toStdString());
        if (!settings.isEmpty())
            dir.Write("setting.txt", settings.toStdString());
        FakeQuotes quotes;
        auto form = MakeForm(dir, quotes);
        form->ShowFirstTime();
        // Taken after the first show, so that the comparison below catches a refresh that moves
        // the window while setting its size.
        const QPoint topLeft = form->pos();
        QCOMPARE(form->height(), height);
        QCOMPARE(form->width(), 629);
        form->RefreshQuotes();
        QCOMPARE(form->pos(), topLeft);
    }

    void menuRefreshVersionCheckAndQuit()
    {
        TempDir dir;
        FakeQuotes quotes;
        std::vector<std::string> versionUrls;
        // The version check runs after 50 ms and fails on purpose. The list it fills is declared
        // before the form, so the captured reference stays valid as long as the form can call it.
        auto form = MakeForm(dir, quotes, 50, [&](const std::string& url) -> std::string {
            versionUrls.push_back(url);
            throw std::runtime_error("site unreachable");
        });
        ReportCatcher catcher;
        form->ShowFirstTime();
        form->N1->trigger();
        // One request came from ShowFirstTime and one from the menu item.
        QCOMPARE(quotes.urls.size(), size_t(2));
        // The newest value goes in front: 11.00 from the first refresh moves right to make room
        // for 12.00.
        QCOMPARE(form->Label1->Caption(), QStringLiteral("20.00 | 12.00,11.00,\r\n20.00 | 12.00,11.00,\r\n"));

        QTRY_VERIFY(!form->Timer1->isActive());
        // Three times the delay, so a timer that fired again would have added a second address to
        // the list.
        QTest::qWait(150);
        QCOMPARE(versionUrls, std::vector<std::string>{"http://site.test/checkvarsion.htm?v=1.0"});

        // A failed refresh keeps the text.
        quotes.failing = true;
        // Called directly, since waiting for the timer itself would take 30 s.
        form->TimerTimer();
        QCOMPARE(form->Label1->Caption(), QStringLiteral("20.00 | 12.00,11.00,\r\n20.00 | 12.00,11.00,\r\n"));
        // Covers both failures so far: neither the version check that threw nor the failed refresh
        // may bother the user with a report.
        QVERIFY(catcher.reports.isEmpty());

        QSignalSpy quit(form.get(), &ui::TFormMain::QuitRequested);
        form->N3->trigger();
        QCOMPARE(quit.size(), 1);
    }

    void historyIsLoadedAtCreationAndWrittenAtDestruction()
    {
        TempDir dir;
        // In the file the values of a code stand above the line with its name, oldest first,
        // whereas the ticker shows the newest first.
        dir.Write("price.txt", "9.50\r\nquote_sh000001=\"N\r\n");
        FakeQuotes quotes;
        {
            // The inner block ends the form's life, so the destructor has written price.txt before
            // it is read below.
            auto form = MakeForm(dir, quotes);
            QCOMPARE(form->History().Count(), 2);
            form->ShowFirstTime();
            QVERIFY(form->Label1->Caption().startsWith(QStringLiteral("10.00 | 11.00,9.50,\r\n")));
        }
        // The new 11.00 went in after 9.50 and above the name line of its code; the second code,
        // not in the file before, got a group of its own at the end.
        QCOMPARE(QByteArray::fromStdString(dir.Read("price.txt")),
                 QByteArray("9.50\r\n11.00\r\nquote_sh000001=\"N\r\n11.00\r\nquote_sz399001=\"N\r\n"));
    }

    void unreadableHistoryIsReportedAndNeverOverwritten()
    {
        TempDir dir;
        // Exists and opens, but every read fails.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(dir.File("price.txt"))));
        FakeQuotes quotes;
        ReportCatcher catcher;
        {
            auto form = MakeForm(dir, quotes);
            form->ShowFirstTime();
            QCOMPARE(catcher.reports.size(), 1);
            QCOMPARE(catcher.reports[0], QStringLiteral("Cannot open file \"%1\". Input/output error.")
                                             .arg(QString::fromStdString(dir.File("price.txt"))));
        }
        // Still one report after the destructor has run, so no failed attempt to save was added to
        // the failed load.
        QCOMPARE(catcher.reports.size(), 1);
        // Had the history been saved by putting a new file in place, the link would be gone.
        QVERIFY(QFileInfo(QString::fromStdString(dir.File("price.txt"))).isSymLink());
    }

    void failedExitSaveIsReported()
    {
        TempDir dir;
        FakeQuotes quotes;
        ReportCatcher catcher;
        {
            ui::FormMainSetup setup;
            // The folder does not exist and is not created by the form. The form is never shown,
            // so the single report comes from its lifetime alone, and its text names the save.
            setup.files = engine::DataFiles(dir.File("missing-folder"));
            setup.quoteGet = quotes.Get();
            ui::TFormMain form(std::move(setup));
        }
        QCOMPARE(catcher.reports.size(), 1);
        QVERIFY(catcher.reports[0].startsWith(QStringLiteral("Cannot create file \"") + QString::fromStdString(dir.File("missing-folder/price.txt"))));
        QVERIFY(catcher.reports[0].endsWith(QStringLiteral("No such file or directory.")));
    }

    // QWidget::setWindowFlags() hides a visible window and may create its native window anew,
    // which would flicker and could move it. The unchanged id, geometry and visibility after
    // switching on and off show that neither happens.
    void stayOnTopFlipsOnlyTheFlag()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = MakeForm(dir, quotes);
        form->ShowFirstTime();
        const WId id = form->winId();
        const QRect geometry = form->geometry();
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n");
        // ApplySettings reads setting.txt again on each call, so rewriting the file is enough to
        // change the state.
        form->ApplySettings();
        QVERIFY(form->IsStayOnTop());
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        form->ApplySettings();
        QVERIFY(!form->IsStayOnTop());
        QCOMPARE(form->winId(), id);
        QCOMPARE(form->geometry(), geometry);
        QVERIFY(form->isVisible());
    }

    void onlyTheTextIsPartOfTheWindow()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = MakeForm(dir, quotes);
        form->ShowFirstTime();
        const QRegion shape = form->mask();
        QVERIFY(!shape.isEmpty());
        const QRect bounds = shape.boundingRect();
        // The window is 629 wide but the text far shorter, so a mask covering the full width fails
        // here, and a point near the right edge must lie outside.
        QVERIFY(bounds.width() < 200);
        QVERIFY(bounds.height() <= form->height());
        QVERIFY(!shape.contains(QPoint(600, 5)));
        // Every pixel of the shape is a pixel of text.
        QImage image(form->Label1->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which would otherwise give every
        // pixel some alpha and make the check below meaningless.
        form->Label1->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int checked = 0;
        for (const QRect& r : shape) {
            // The bounds are inclusive, as QRect::bottom() and right() name the last row and
            // column inside. Mask points serve directly as image points, so the label has to sit
            // at the form's origin.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x, ++checked)
                    QVERIFY(qAlpha(image.pixel(x, y)) > 0);
        }
        // Makes sure the loop really compared a fair number of pixels.
        QVERIFY(checked > 50);

        // With no text, nothing but a single pixel remains.
        form->ShowTickerText("");
        // Qt takes an empty region to mean no mask at all, which would make the whole rectangle
        // part of the window; hence the one pixel.
        QCOMPARE(form->mask(), QRegion(0, 0, 1, 1));
    }

    void keyboardOpensTheMenuAtTheTopLeft()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = MakeForm(dir, quotes);
        form->ShowFirstTime();
        QTest::keyClick(form.get(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QCOMPARE(form->PopupMenu1->pos(), form->mapToGlobal(QPoint(0, 0)));
        // Closed before each next case, so that the wait for visibility can't be met by the menu
        // of the previous one.
        form->PopupMenu1->close();

        // The event carries (5, 5), yet the menu has to open at (0, 0): for the keyboard the
        // position in the event is ignored, for the mouse below it is used.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), form->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(form.get(), &menuKey);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QCOMPARE(form->PopupMenu1->pos(), form->mapToGlobal(QPoint(0, 0)));
        form->PopupMenu1->close();

        const QPoint cursor = form->mapToGlobal(QPoint(40, 8));
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 8), cursor);
        QCoreApplication::sendEvent(form.get(), &click);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QCOMPARE(form->PopupMenu1->pos(), cursor);
        form->PopupMenu1->close();
    }

    void minimisingIsRefused()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = MakeForm(dir, quotes);
        form->ShowFirstTime();
        form->setWindowState(Qt::WindowMinimized);
        // The form may undo the state only once events are processed, so this polls instead of
        // checking at once.
        QTRY_VERIFY(!(form->windowState() & Qt::WindowMinimized));
        QVERIFY(form->isVisible());
    }

    void refreshThroughTheQuoteSimulator()
    {
        // Declared in order of use: the server's handler refers to the simulator, and the form
        // talks to the server, so each is destroyed before what it needs.
        tools::QuoteSimulator simulator(7);
        tools::LoopbackServer server([&](const tools::LoopbackRequest& r) { return simulator.Handle(r); });
        TempDir dir;
        dir.Write("code.txt", "sh000001\r\nsz399001\r\nsh600000\r\n");
        ui::FormMainSetup setup;
        setup.files = engine::DataFiles(dir.Path());
        // The server tells its port at run time, so the address can only be put together once it
        // is running.
        setup.quoteBaseUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/list=";
        setup.versionGet = [](const std::string&) { return std::string(); };
        ui::TFormMain form(std::move(setup)); // quotes through its own IdHTTP1
        form.ShowFirstTime();
        // The second refresh gives each code its second value, which the pattern below demands.
        form.N1Click();
        const QStringList lines = form.Label1->Caption().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // A signed number with two decimals, then exactly two values with two or three decimals,
        // each followed by a comma, as in "-0.35 | 12.10,12.085,".
        const QRegularExpression shape(QStringLiteral(R"(^-?\d+\.\d\d \| (\d+\.\d{2,3},){2}$)"));
        for (const QString& line : lines)
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(server.ConnectionCount(), 1); // the connection is kept between refreshes
    }

    void errorReportText_data()
    {
        // A full stop is added only if the last character sorts after it. ")" and "!" sort before
        // ".", so they stay as they are; letters, "/" and Chinese characters come after it and get
        // one.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("Cannot open file \"/x/code.txt\". Permission denied")
                                << QStringLiteral("Cannot open file \"/x/code.txt\". Permission denied.");
        QTest::newRow("dot") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("bracket sorts before dot") << QStringLiteral("List index out of bounds (2)")
                                                  << QStringLiteral("List index out of bounds (2)");
        QTest::newRow("exclamation") << QStringLiteral("Oops!") << QStringLiteral("Oops!");
        QTest::newRow("slash sorts after dot") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("chinese") << QStringLiteral("价格") << QStringLiteral("价格.");
        QTest::newRow("empty") << QString() << QString();
    }

    void errorReportText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(platform::ErrorReportText(message), shown);
    }

    void programTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << QStringLiteral("/opt/varnex/varnex-lumeo") << QStringLiteral("varnex-lumeo");
        // The folder is removed first, so its own dot does no harm; "VARNEX" is then left before
        // the first dot, and all but its first letter is lowered.
        QTest::newRow("cut at first dot") << QStringLiteral("/a.b/VARNEX.Lumeo.exe") << QStringLiteral("Varnex");
        QTest::newRow("first kept") << QStringLiteral("/x/aBC") << QStringLiteral("abc");
        // The title is cut to 127 characters: the first Z and 126 lowered ones.
        QTest::newRow("long") << QStringLiteral("/x/") + QString(200, QLatin1Char('Z')) << QStringLiteral("Z") + QString(126, QLatin1Char('z'));
    }

    void programTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(platform::ProgramTitleFor(path), title);
    }

    void exceptionsEscapingAnEventAreReported()
    {
        ReportCatcher catcher;
        QTimer timer;
        timer.setSingleShot(true);
        bool ranAfter = false;
        struct Thrower : QObject
        {
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::User)
                    throw engine::EngineError("Cannot open file \"/x/code.txt\". Input/output error");
                return QObject::event(e);
            }
        } thrower;
        // Posted rather than sent, so that the exception is thrown from the event loop and not
        // into this function. The queue takes ownership of the event.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // Runs only if the event loop goes on after the exception.
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        // The thrown text has no full stop at its end; the report adds it by the rule tested in
        // errorReportText.
        QCOMPARE(catcher.reports, QStringList{QStringLiteral("Cannot open file \"/x/code.txt\". Input/output error.")});
    }
};

VARNEX_QTEST_MAIN(TestUnitMain)
#include "TestUnitMain.moc"
