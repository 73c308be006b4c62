// The real program driven from outside: commands to the running copy, and its remembered place
// across restarts and screens.

#include "X11TestSupport.h"

#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <csignal>

using namespace varnex;
using namespace varnex::testing;

namespace {

// The box around the dark pixels of an area of the screen: the digits over a white backdrop.
QRect InkBox(const QRect& area)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.valid(x, y) && qGray(shot.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A left-button drag as a hand makes it, the button held a while at each end.
void Drag(const QPoint& from, const QPoint& to)
{
    const auto at = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} + at(from));
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(150);
    for (int step = 1; step <= 5; ++step) {
        Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} + at(from + (to - from) * step / 5));
        QTest::qWait(50);
    }
    QTest::qWait(150);
    Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

} // namespace

class TestRunningCopy : public QObject
{
    Q_OBJECT

private slots:
    void commandsReachTheRunningCopy()
    {
        RecordedQuotes quotes("sh000001 3300.00 3301.00\n");
        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("code.txt", "sh000001");
        QString said;
        QCOMPARE(Command(copy, QStringLiteral("--toggle"), &said), 1); // nothing runs yet
        QVERIFY2(said.contains(QStringLiteral("no running copy")), qPrintable(said));

        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);

        QCOMPARE(Command(copy, QStringLiteral("--toggle")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!TickerRect(ticker).has_value(), ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--toggle")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        // The window manager's messages about the hide and the show are nothing to print.
        const QByteArray errors = ticker.readAllStandardError();
        QVERIFY2(!errors.contains("Unhandled client message"), errors.constData());

        const int before = quotes.requests;
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(int(quotes.requests), before + 1, ScreenWait);

        // A plain second start: its box, and the running ticker (hidden just now) shows again.
        QCOMPARE(Command(copy, QStringLiteral("--toggle")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!TickerRect(ticker).has_value(), ScreenWait);
        QProcess second;
        QVERIFY(copy.Start(second, quotes.HostOption()));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(QStringLiteral("提示！"), second.processId()).isEmpty(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        second.kill();
        second.waitForFinished(ScreenWait);

        // "--quit" returns once the running copy has ended, its prices written.
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        QVERIFY(copy.dir.Read("price.txt").find("3301.00") != std::string::npos);
        QVERIFY(!copy.dir.Exists("price.journal"));
        QVERIFY(ticker.waitForFinished(2000)); // its marker is free: only the process's own end is left
        QCOMPARE(ticker.exitCode(), 0);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 1);
    }

    // A running copy that is hung (stopped here) holds a second start for a moment, not for as
    // long as a quit may take: its box shows within a few seconds.
    void aSecondStartBesideAHungCopyShowsItsBoxSoon()
    {
        RecordedQuotes quotes("sh000001 3300.00 3301.00\n");
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh000001");
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        QVERIFY(::kill(static_cast<pid_t>(ticker.processId()), SIGSTOP) == 0);
        QProcess second;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(copy.Start(second, quotes.HostOption()));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(QStringLiteral("提示！"), second.processId()).isEmpty(), ScreenWait);
        const qint64 waited = clock.elapsed();
        second.kill();
        second.waitForFinished(ScreenWait);
        QVERIFY(::kill(static_cast<pid_t>(ticker.processId()), SIGCONT) == 0);
        QVERIFY2(waited < 5000, qPrintable(QStringLiteral("the box took %1 ms").arg(waited)));
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        QVERIFY(ticker.waitForFinished(ScreenWait));
    }

    // While a start-up error box shows (a "code.txt" that cannot be read), the copy holds the
    // marker, and a command reaches it: it is carried out once the box is closed.
    void aCommandDuringAStartUpBoxReachesTheCopy()
    {
        RecordedQuotes quotes("sh000001 3300.00 3301.00\n");
        ProgramCopy copy;
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QString::fromStdString(copy.dir.File("code.txt"))));
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        // The error box, captioned with the program's title.
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(QStringLiteral("varnex-lumeo"), ticker.processId()).isEmpty(), ScreenWait);
        QString said;
        QCOMPARE(Command(copy, QStringLiteral("--toggle"), &said), 0);
        ticker.kill();
        ticker.waitForFinished(ScreenWait);
    }

    // With "记住窗口位置" on, a drag then a restart puts the ticker back where it was dropped.
    void aDroppedPlaceIsKeptAcrossRestarts()
    {
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        RecordedQuotes quotes("sh000001 3300.00 3301.00\n");
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh000001");
        copy.dir.Write("setting.txt", "1\r\n30\r\n50\r\n0\r\n0\r\n0\r\n1\r\n");
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        std::optional<QRect> shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = TickerRect(ticker)).has_value(), ScreenWait);
        std::optional<QPoint> ink;
        QTRY_VERIFY_WITH_TIMEOUT((ink = InkPoint(*shown)).has_value(), ScreenWait);
        const QPoint target(12, QGuiApplication::primaryScreen()->geometry().height() - shown->height() - 20);
        Drag(*ink, *ink + (target - shown->topLeft()));
        std::optional<QRect> dropped;
        QTRY_VERIFY_WITH_TIMEOUT((dropped = TickerRect(ticker)) && dropped->topLeft() != shown->topLeft(), ScreenWait);
        // Written once the drag has ended.
        QTRY_VERIFY_WITH_TIMEOUT(copy.dir.Exists("place.txt"), ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);

        QProcess again;
        QVERIFY(copy.Start(again, quotes.HostOption()));
        std::optional<QRect> restored;
        QTRY_VERIFY_WITH_TIMEOUT((restored = TickerRect(again)).has_value(), ScreenWait);
        QVERIFY2((restored->topLeft() - dropped->topLeft()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(dropped->x()).arg(dropped->y()).arg(restored->x()).arg(restored->y())));
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
    }

    // Saved at the bottom right of a 1280 x 800 screen: on a smaller screen its digits come back
    // fully on it, moved as little as it takes (the empty rest of the window may reach past the edge).
    void aPlaceFromALargerScreenComesBackOnThisOne()
    {
        Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
        RecordedQuotes quotes("sh000001 3300.00 3301.00\n");
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sh000001");
        copy.dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n1\r\n");
        copy.dir.Write("place.txt", "640\r\n760\r\nscreen-that-was\r\n");
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        std::optional<QRect> shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = TickerRect(ticker)).has_value(), ScreenWait);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The digits: the ink on the white backdrop, all of it on the screen.
        QRect digits;
        QTRY_VERIFY_WITH_TIMEOUT(!(digits = InkBox(*shown)).isEmpty(), ScreenWait);
        // Where it had to move up, just as far as the digits needed.
        QVERIFY2(screen.contains(digits) && (shown->y() == 760 || digits.bottom() >= screen.bottom() - 3), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                         .arg(shown->x()).arg(shown->y()).arg(shown->width())
                                                         .arg(shown->height()).arg(screen.width()).arg(screen.height())));
        QCOMPARE(shown->x(), 640); // only up: the digits fit across
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
    }
};

QTEST_MAIN(TestRunningCopy)
#include "TestRunningCopy.moc"
