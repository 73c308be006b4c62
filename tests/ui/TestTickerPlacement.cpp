// Where the ticker goes: fitted onto the screens, remembered only when asked.

#include "UiTestSupport.h"

#include "platform/Desktop.h"
#include "ui/TickerPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace varnex;
using varnex::testing::Shell;
using varnex::testing::TempDir;
using varnex::testing::LinesReading;
using ui::ScreenArea;

Q_DECLARE_METATYPE(QList<ui::ScreenArea>)

class TestTickerPlacement : public QObject
{
    Q_OBJECT

private slots:
    void fittedOntoTheScreens_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QPoint>("place");
        // Two monitors side by side; the left one has a panel along its bottom.
        const QList<ScreenArea> two{{QStringLiteral("left"), {0, 0, 1280, 800}, {0, 0, 1280, 760}},
                                    {QStringLiteral("right"), {1280, 0, 1024, 768}, {1280, 0, 1024, 768}}};
        const QList<ScreenArea> leftOnly{two.front()};
        QTest::newRow("fully on a screen stays") << QRect(100, 700, 629, 50) << two << QString() << QPoint(100, 700);
        QTest::newRow("over the panel, still on the screen") << QRect(100, 740, 629, 50) << two << QString() << QPoint(100, 740);
        QTest::newRow("across both screens: onto the one it covers most")
            << QRect(1000, 100, 629, 50) << two << QString() << QPoint(1280, 100);
        QTest::newRow("half off the bottom: up into the free area") << QRect(100, 780, 629, 50) << two << QString() << QPoint(100, 710);
        QTest::newRow("the right monitor is gone") << QRect(1500, 300, 629, 50) << leftOnly << QStringLiteral("right")
                                                    << QPoint(651, 300);
        QTest::newRow("far off, above and left") << QRect(-900, -400, 629, 50) << two << QString() << QPoint(0, 0);
        QTest::newRow("named screen it overlaps") << QRect(1200, 100, 629, 50) << two << QStringLiteral("left") << QPoint(651, 100);
        QTest::newRow("wider than the screen: its left edge") << QRect(50, 50, 1500, 50) << leftOnly << QString() << QPoint(0, 50);
        QTest::newRow("no screens at all: as it is") << QRect(5, 5, 629, 50) << QList<ScreenArea>() << QString() << QPoint(5, 5);
    }

    void fittedOntoTheScreens()
    {
        QFETCH(QRect, window);
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QString, screenName);
        QFETCH(QPoint, place);
        QCOMPARE(ui::FittedPlace(window, screens, screenName), place);
    }

    // Without "记住窗口位置" the ticker centres and no place is written; with it, it goes back.
    void rememberedOnlyWhenAsked()
    {
        TempDir dir;
        dir.Write("place.txt", "3\r\n4\r\n\r\n");
        {
            Shell shell(dir);
            QVERIFY(shell.Start());
            QCOMPARE(shell.ticker.pos(), platform::CentredOnDesktop(shell.ticker.size()));
            shell.ticker.move(20, 30);
            shell.program.placement.SaveNow();
            QCOMPARE(QByteArray::fromStdString(dir.Read("place.txt")), QByteArray("3\r\n4\r\n\r\n"));
        }
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n1\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QCOMPARE(shell.ticker.pos(), QPoint(3, 4));
        shell.ticker.move(20, 30);
        shell.program.placement.SaveNow();
        QVERIFY(dir.Read("place.txt").starts_with("20\r\n30\r\n"));
    }

    // Only the digits show: digits fully on the screen stay where they are, though the window
    // around them reaches past its edge.
    void theDigitsAreWhatMustBeOnTheScreen()
    {
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n1\r\n");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int x = screen.right() - 400;
        dir.Write("place.txt", std::to_string(x) + "\r\n75\r\n\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(shell.ticker.DigitsRect().width() < 300);
        QVERIFY(shell.ticker.x() + shell.ticker.width() > screen.right()); // the window does not fit
        QCOMPARE(shell.ticker.pos(), QPoint(x, 75));
        // Digits past the edge come back, just as far as it takes.
        shell.ticker.move(screen.right() - 20, 75);
        shell.ticker.resize(shell.ticker.width(), shell.ticker.height() + 1); // the height changes
        QTRY_COMPARE(shell.ticker.x() + shell.ticker.DigitsRect().right(), screen.right());
        // Digits that grow inside the window (one price to six) move no edge of it, and are
        // judged again all the same.
        const QSize size = shell.ticker.size();
        shell.ticker.ShowLines(LinesReading("1.00 | 10.00,10.00,10.00,10.00,10.00,10.00,\r\n"));
        QCOMPARE(shell.ticker.size(), size);
        QTRY_COMPARE(shell.ticker.x() + shell.ticker.DigitsRect().right(), screen.right());
    }
};

VARNEX_QTEST_MAIN(TestTickerPlacement)
#include "TestTickerPlacement.moc"
