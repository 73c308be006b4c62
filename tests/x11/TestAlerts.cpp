// Price alerts through the real program: a private session bus with a notification service of
// the test's own on it, and the simulator replaying a scripted path.

#include "X11TestSupport.h"

#include "varnex/BuildConfig.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace varnex;
using namespace varnex::testing;

namespace {

// A session bus of the test's own, with a config that starts no service on demand.
struct PrivateBus
{
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" VARNEX_BUS_CONFIG), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (daemon.waitForStarted(ScreenWait) && daemon.waitForReadyRead(ScreenWait))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        daemon.terminate();
        daemon.waitForFinished(ScreenWait);
    }
    QDBusConnection Connect() const { return QDBusConnection::connectToBus(address, QStringLiteral("test")); }

    QProcess daemon;
    QString address;
};

// Stands in for the desktop's notification service and keeps every Notify call.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString app;
        uint replaces;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        uint id;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        const uint id = replaces ? replaces : ++m_lastId;
        calls << Call{app, replaces, icon, summary, body, hints, id};
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    uint m_lastId = 40;
};

QString FromConfig(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// For each row of the area, the longest run of near-black pixels: digits make short runs, a
// marked line a solid block.
QList<int> InkRuns(const QRect& area)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QList<int> rows;
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < shot.width(); ++x) {
            run = qGray(shot.pixel(x, y)) < 60 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        rows << longest;
    }
    return rows;
}

// The first row of a solid block, if any.
int BlockTop(const QRect& area)
{
    const QList<int> rows = InkRuns(area);
    for (int y = 0; y < rows.size(); ++y)
        if (rows[y] > 100)
            return y;
    return -1;
}

} // namespace

class TestAlerts : public QObject
{
    Q_OBJECT

private slots:
    void eachCrossingNotifiesOnceAndReplacesItsEarlierNotice()
    {
        PrivateBus bus;
        QVERIFY2(!bus.address.isEmpty(), "dbus-daemon did not start");
        QDBusConnection connection = bus.Connect();
        QVERIFY(connection.isConnected());
        NotificationService service;
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // Refresh by refresh: sh600000 crosses 10.50, wobbles back past the margin, crosses again;
        // sz000001 is already 4 % down at the start.
        RecordedQuotes quotes("sh600000 10.00 10.40 10.52 10.40 10.55\nsz000001 10.00 9.60\n");
        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("code.txt", "sh600000\r\nsz000001");
        copy.dir.Write("setting.txt", "0\r\n8\r\n50\r\n");
        copy.dir.Write("alert.txt", "# the two of them\r\nsh600000 >= 10.50\r\nsz000001 <= -3%\r\n");
        copy.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));

        // The start-up refresh and three timer refreshes, 8 s apart; then one more, which fires nothing.
        QTRY_VERIFY_WITH_TIMEOUT(quotes.requests >= 5, 60000);
        QTest::qWait(1000);
        ticker.terminate();
        QVERIFY(ticker.waitForFinished(ScreenWait));

        const QRegularExpression clock(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d$"));
        QStringList seen;
        for (const auto& call : service.calls) {
            QVERIFY2(call.body.contains(clock), qPrintable(call.body));
            seen << QStringLiteral("%1|%2|%3").arg(call.replaces).arg(call.summary, QString(call.body).remove(clock));
            QCOMPARE(call.app, QStringLiteral("Varnex Lumeo"));
            QCOMPARE(call.icon, FromConfig(config::AppId));
            QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), FromConfig(config::AppId));
        }
        // The title names the stock: its name, then the rule with its code.
        QCOMPARE(seen, (QStringList{QStringLiteral("0|平安银行 sz000001 ≤ -3%|9.60 (-4.00%)"),
                                    QStringLiteral("0|浦发银行 sh600000 ≥ 10.50|10.52 (+5.20%)"),
                                    QStringLiteral("%1|浦发银行 sh600000 ≥ 10.50|10.55 (+5.50%)").arg(service.calls.value(1).id)}));

        // A restart on the same quotes (a login, a weekend on Friday's) notifies nothing again.
        RecordedQuotes same("sh600000 10.00 10.55\nsz000001 10.00 9.60\n");
        QVERIFY(copy.Start(ticker, same.HostOption()));
        QTRY_VERIFY_WITH_TIMEOUT(same.requests >= 2, 60000);
        QTest::qWait(1000);
        ticker.terminate();
        QVERIFY(ticker.waitForFinished(ScreenWait));
        QCOMPARE(service.calls.size(), 3);
    }

    // No notification service on the bus: the stock's line is drawn inverted all the same.
    void withoutAServiceTheLineIsMarked()
    {
        PrivateBus bus;
        QVERIFY2(!bus.address.isEmpty(), "dbus-daemon did not start");
        QWidget backdrop;
        backdrop.setStyleSheet(QStringLiteral("background: white"));
        backdrop.setGeometry(0, 0, 1280, 800);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));

        RecordedQuotes quotes("sh600000 10.00 10.52\nsz000001 10.00 10.10\n");
        ProgramCopy copy;
        copy.dir.Write("code.txt", "sz000001\r\nsh600000");
        copy.dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        copy.dir.Write("alert.txt", "sh600000 >= 10.50\r\n");
        copy.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        QProcess ticker;
        QVERIFY(copy.Start(ticker, quotes.HostOption()));
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = WindowsNamed(TickerTitle(), ticker.processId())).isEmpty(), ScreenWait);
        const QRect window = WindowRect(windows.front());
        // Line 2 (sh600000) is a solid block; line 1 above it is plain digits.
        QTRY_VERIFY_WITH_TIMEOUT(BlockTop(window) > 0, ScreenWait);
        const int blockTop = BlockTop(window);
        const QList<int> above = InkRuns(window).mid(0, blockTop - 1);
        QVERIFY(*std::max_element(above.begin(), above.end()) > 0);
        QVERIFY(*std::max_element(above.begin(), above.end()) < 40);
        // For the README: VARNEX_SCREENSHOTS=folder keeps a picture of the marked line.
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty())
            QGuiApplication::primaryScreen()
                ->grabWindow(0, window.x() - 10, window.y() - 10, 360, window.height() + 20)
                .save(folder + QStringLiteral("/alert.png"));
        // A click on the digits: seen, the mark goes.
        const QPoint onBlock(window.x() + 20, window.y() + blockTop + 5);
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(onBlock.x()), QString::number(onBlock.y()),
                                        QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(BlockTop(window) < 0, ScreenWait);
        ticker.terminate();
        QVERIFY(ticker.waitForFinished(ScreenWait));
    }
};

QTEST_MAIN(TestAlerts)
#include "TestAlerts.moc"
