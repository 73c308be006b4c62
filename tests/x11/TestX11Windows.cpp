// Real-window checks on an X server with a window manager (see run-under-xvfb).

#include "PlainHistory.h"
#include "UiTestSupport.h"
#include "X11TestSupport.h"

#include "engine/Funds.h"
#include "engine/Numbers.h"
#include "engine/QuoteReader.h"
#include "engine/Text.h"
#include "loopback/LoopbackServer.h"
#include "quote-sim/QuoteSimulator.h"
#include "ui/PriceChart.h"
#include "ui/TickerLabel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QGuiApplication>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QCursor>
#include <QtTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <random>
#include <filesystem>
#include <memory>

using namespace varnex;
using namespace varnex::testing;

namespace {

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ScreenWait)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ScreenWait)

xcb_connection_t* Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    free(reply);
    return atom;
}

QByteArray AtomName(xcb_atom_t atom)
{
    auto* reply = xcb_get_atom_name_reply(Connection(), xcb_get_atom_name(Connection(), atom), nullptr);
    QByteArray name = reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray();
    free(reply);
    return name;
}

QList<QByteArray> NetWmState(WId window)
{
    QList<QByteArray> names;
    auto* reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, xcb_window_t(window), Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            names << AtomName(atoms[i]);
        free(reply);
    }
    return names;
}

bool IsViewable(WId window)
{
    auto* reply = xcb_get_window_attributes_reply(Connection(), xcb_get_window_attributes(Connection(), xcb_window_t(window)), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// Waits, generously for a loaded machine, until the window shows on the screen; when it never
// does, says what the X server knows of it.
bool Exposed(QWidget& widget)
{
    if (QTest::qWaitForWindowExposed(&widget, ScreenWait))
        return true;
    // Map states: 0 unmapped, 1 mapped inside an unmapped parent (a frame), 2 viewable.
    const auto mapState = [](xcb_window_t window) {
        auto* reply = xcb_get_window_attributes_reply(Connection(), xcb_get_window_attributes(Connection(), window), nullptr);
        const int state = reply ? reply->map_state : -1;
        free(reply);
        return state;
    };
    const auto id = static_cast<xcb_window_t>(widget.windowHandle() ? widget.windowHandle()->winId() : 0);
    auto* tree = xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), id), nullptr);
    const xcb_window_t parent = tree ? tree->parent : 0;
    const xcb_window_t root = tree ? tree->root : 0;
    free(tree);
    auto* wm = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool managerThere = wm && xcb_get_property_value_length(wm) == 4;
    free(wm);
    qWarning("window 0x%x never exposed: visible %d, map state %d; parent 0x%x (%s), map state %d; window manager there %d", id,
             int(widget.isVisible()), mapState(id), parent, parent == root ? "the root" : "a frame", mapState(parent),
             int(managerThere));
    return false;
}

// A window's size as the X server holds it, not as the toolkit last asked for it.
QSize ExtentOf(const QWidget& widget)
{
    const auto id = static_cast<xcb_window_t>(widget.windowHandle() ? widget.windowHandle()->winId() : 0);
    auto* reply = xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), id), nullptr);
    const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
    free(reply);
    return size;
}

// A stroke's leftmost pixel with four free pixels to its left and ink further left in its row;
// (-1, -1) when there is none.
QPoint StrokeAfterAGap(const QRegion& shape)
{
    for (const QRect& r : shape) {
        const QPoint p = r.topLeft();
        bool free = true;
        for (int d = 1; d <= 4; ++d)
            free = free && !shape.contains(p - QPoint(d, 0));
        bool inkBefore = false;
        for (int x = p.x() - 5; x >= 0 && !inkBefore; --x)
            inkBefore = shape.contains(QPoint(x, p.y()));
        if (free && inkBefore)
            return p;
    }
    return {-1, -1};
}

// A click as a hand makes it: the pointer there first (and the move seen), then a press and a
// release some 150 ms apart.
void Click(const QPoint& global, int button)
{
    const QString b = QString::number(button);
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                    QString::number(global.y()), QStringLiteral("sleep"), QStringLiteral("0.05"),
                                    QStringLiteral("mousedown"), b, QStringLiteral("sleep"), QStringLiteral("0.15"),
                                    QStringLiteral("mouseup"), b});
}

// Top-level windows of a process that are mapped right now (a popup menu is one of them).
int MappedWindowsOf(qint64 pid)
{
    int count = 0;
    const xcb_window_t root = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                  ? xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root
                                  : 0;
    auto* tree = xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), root), nullptr);
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (!IsViewable(children[i]))
            continue;
        auto* reply = xcb_get_property_reply(
            Connection(), xcb_get_property(Connection(), 0, children[i], Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == uint32_t(pid))
            ++count;
        free(reply);
    }
    free(tree);
    return count;
}

// True when a window below `window` (at any depth) belongs to the process: an embedded one.
bool HoldsWindowOf(xcb_window_t window, qint64 pid)
{
    auto* tree = xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), window), nullptr);
    if (!tree)
        return false;
    bool found = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* reply = xcb_get_property_reply(
            Connection(), xcb_get_property(Connection(), 0, children[i], Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        found = reply && xcb_get_property_value_length(reply) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == uint32_t(pid);
        free(reply);
        found = found || HoldsWindowOf(children[i], pid);
    }
    free(tree);
    return found;
}

void Xdotool(const QStringList& arguments)
{
    Run(QStringLiteral("xdotool"), arguments);
}

QStringList Num(const QPoint& p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// A window over the whole screen that counts the presses it gets: what lies below the ticker.
class PressRecorder : public QWidget
{
public:
    explicit PressRecorder(const QColor& colour = QColor())
    {
        if (colour.isValid()) {
            setStyleSheet(QStringLiteral("background: %1").arg(colour.name()));
            setAutoFillBackground(true);
        }
        setGeometry(0, 0, 1280, 800);
        show();
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestX11Windows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb")); }

    void keptOffTheTaskbarAndCentred()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        const auto state = NetWmState(shell.ticker.winId());
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), state.join(' ').constData());
        QVERIFY(state.contains("_NET_WM_STATE_SKIP_PAGER"));
        // 1280 x 800 screen, 629 x 50 window.
        QTRY_COMPARE(shell.ticker.geometry().topLeft(), QPoint((1280 - 629) / 2, (800 - 50) / 2));
    }

    // Stay-on-top from the start makes the native window anew before it shows: the hints must
    // reach the window that shows.
    void stayOnTopFromTheStartIsKeptOffTheTaskbarToo()
    {
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QStringList shown;
        QTRY_VERIFY(!(shown = WindowsNamed(TickerTitle(), QCoreApplication::applicationPid())).isEmpty());
        QTRY_VERIFY(NetWmState(WId(shown.first().toULong())).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(NetWmState(WId(shown.first().toULong())).contains("_NET_WM_STATE_ABOVE"));
    }

    void stayOnTopFlipsWithoutANewNativeWindow()
    {
        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        const WId id = shell.ticker.winId();
        const QRect geometry = shell.ticker.geometry();
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n");
        shell.controller->ApplySettings();
        QTRY_VERIFY(NetWmState(id).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(shell.ticker.winId(), id);
        QVERIFY(IsViewable(id));
        QCOMPARE(shell.ticker.geometry(), geometry);
        QVERIFY(shell.Settle());
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        shell.controller->ApplySettings();
        QTRY_VERIFY(!NetWmState(id).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(shell.ticker.winId(), id);
        QVERIFY(IsViewable(id));
    }

    void clicksBesideTheDigitsReachTheWindowBelow()
    {
        PressRecorder below;
        QVERIFY(Exposed(below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n"); // stays above the window it lets clicks through to
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(200);

        const QPoint beside = OnScreen(shell.ticker, QPoint(600, 4));
        Click(beside, 1);
        QTRY_COMPARE(below.presses, 1);

        // On a pixel of text: the ticker takes it, and a right click opens the menu every time.
        const QRegion shape = shell.ticker.mask();
        QVERIFY(!shape.isEmpty());
        const QPoint onText = OnScreen(shell.ticker, shape.begin()->center());
        QMenu* menu = shell.tray.Menu();
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        for (int i = 0; i < 2; ++i) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(onText.x()), QString::number(onText.y()), QStringLiteral("mousedown"), QStringLiteral("3")});
            QTRY_COMPARE(shown.size(), i + 1);
            QTest::qWait(200); // a person's click, not a synthetic instant one
            Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("3")});
            QTest::qWait(200);
            QVERIFY(menu->isVisible());
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        QCOMPARE(below.presses, 1);
    }

    void oneCopyAtATime()
    {
        ProgramCopy copy;
        QVERIFY(copy.copied);
        QProcess first;
        QVERIFY(copy.Start(first));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(TickerTitle(), first.processId()).isEmpty(), ScreenWait);

        QProcess second;
        QVERIFY(copy.Start(second));
        QStringList box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = WindowsNamed(QStringLiteral("提示！"), second.processId())).isEmpty(), ScreenWait);
        QVERIFY(WindowsNamed(TickerTitle(), second.processId()).isEmpty());
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box.first()});
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), box.first(), QStringLiteral("Return")});
        QVERIFY(second.waitForFinished(ScreenWait));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(!copy.dir.Exists("price.txt"));

        // A crash leaves no marker behind.
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(ScreenWait));
        QProcess third;
        QVERIFY(copy.Start(third));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(TickerTitle(), third.processId()).isEmpty(), ScreenWait);

        // A kill ends it as its own quit does: the history kept (its journal taken in and gone;
        // with nothing recorded, "price.txt" is not written), exit code 0.
        QTRY_VERIFY_WITH_TIMEOUT(copy.dir.Exists("price.journal"), ScreenWait);
        ::kill(pid_t(third.processId()), SIGTERM);
        QVERIFY(third.waitForFinished(ScreenWait));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(!copy.dir.Exists("price.journal"));
        QVERIFY(!copy.dir.Exists("price.txt"));
    }

    // A size chosen in the dialog and applied shows on the screen at once, while a request to a
    // service that holds its answer is in flight and the next refresh is half a minute away.
    void aSizeAppliedWhileAReplyHangsShowsAtOnce()
    {
        tools::QuoteSimulator simulator(5);
        std::atomic<int> served{0};
        tools::LoopbackServer server([&](const tools::LoopbackRequest& request) {
            if (served++ == 0)
                return simulator.Handle(request);
            return tools::LoopbackReply{{}, false, true};
        });
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(server.Port()) + "/list=");
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTRY_VERIFY_WITH_TIMEOUT(!TickerText(shell.ticker).contains(QStringLiteral("--")), ScreenWait);
        QVERIFY(shell.controller->RefreshNow()); // held by the service
        QTRY_COMPARE(served.load(), 2);
        QVERIFY(shell.RefreshInFlight());
        const int smallHeight = ExtentOf(shell.ticker).height();

        shell.program.settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.program.settings));
        auto* large = shell.program.settings.findChild<QRadioButton*>(QStringLiteral("largeTextButton"));
        auto* apply = shell.program.settings.findChild<QPushButton*>(QStringLiteral("applyButton"));
        QVERIFY(large && apply);
        large->setChecked(true);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(apply, Qt::LeftButton);
        // On the server's side of the screen: the window the X server holds is the new height.
        QTRY_COMPARE_WITH_TIMEOUT(ExtentOf(shell.ticker).height(), 2 * 14 * 2 + 10, ScreenWait);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ExtentOf(shell.ticker).height() > smallHeight);
        QCOMPARE(LabelOf(shell.ticker).font().pointSize(), 14);
        QVERIFY(shell.RefreshInFlight()); // still held
        shell.program.settings.hide();
    }

    // Once the first reply is in, every later request hangs: the program must stay as quick to use
    // as ever, and quit at once.
    void aHangingServiceFreezesNothing()
    {
        tools::QuoteSimulator simulator(3);
        std::atomic<int> served{0};
        tools::LoopbackServer server([&](const tools::LoopbackRequest& request) {
            if (served++ == 0)
                return simulator.Handle(request);
            return tools::LoopbackReply{{}, false, true};
        });
        PressRecorder below(Qt::white); // under the stay-on-top ticker
        QVERIFY(Exposed(below));

        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("setting.txt", "1\r\n8\r\n80\r\n");
        QProcess ticker;
        QVERIFY(copy.Start(ticker, {QStringLiteral("--quote-host"), QStringLiteral("127.0.0.1:%1").arg(server.Port())}));
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = WindowsNamed(TickerTitle(), ticker.processId())).isEmpty(), ScreenWait);
        // The next refresh, 8 s on, hangs.
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() >= 2, ScreenWait);
        QTest::qWait(300);

        // The request line reached this server, as --quote-host said.
        const std::string head = server.Requests().front().raw;
        QVERIFY2(head.find("Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n") != std::string::npos, head.c_str());

        const QRect frame = WindowRect(windows.first());
        std::optional<QPoint> ink;
        QTRY_VERIFY((ink = InkPoint(frame)).has_value());

        // A right click on the digits opens the menu at once.
        const int before = MappedWindowsOf(ticker.processId());
        QElapsedTimer clock;
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(*ink) + QStringList{QStringLiteral("mousedown"), QStringLiteral("3")});
        clock.start();
        while (MappedWindowsOf(ticker.processId()) <= before && clock.elapsed() < 5000)
            QTest::qWait(5);
        const qint64 menuLatency = clock.elapsed();
        QTest::qWait(150);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        qInfo("menu opened %lld ms after the right button went down", menuLatency);
        // Generous for a loaded machine; a request that held the event loop would take seconds.
        QVERIFY2(menuLatency < 1000, qPrintable(QString::number(menuLatency)));
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_COMPARE(MappedWindowsOf(ticker.processId()), before);

        // A drag moves it.
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(*ink) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
        QTest::qWait(150);
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(*ink + QPoint(60, 40)));
        QTest::qWait(150);
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(*ink + QPoint(120, 80)));
        QTest::qWait(150);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_COMPARE(WindowRect(windows.first()).topLeft(), frame.topLeft() + QPoint(120, 80));
        // A click whose press and release come at once (a touchpad's tap) starts no drag: the
        // digits stay where they are while the pointer goes on.
        const QPoint placed = WindowRect(windows.first()).topLeft();
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(*ink + QPoint(120, 80)) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(150);
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(*ink + QPoint(-100, 200)));
        QTest::qWait(500);
        QCOMPARE(WindowRect(windows.first()).topLeft(), placed);

        // A logout's SIGTERM ends it within a second, history written, with a request still hanging.
        QElapsedTimer quitClock;
        quitClock.start();
        ::kill(pid_t(ticker.processId()), SIGTERM);
        QVERIFY(ticker.waitForFinished(ScreenWait));
        const qint64 quitTime = quitClock.elapsed();
        QCOMPARE(ticker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ticker.exitCode(), 0);
        qInfo("ended %lld ms after SIGTERM", quitTime);
        QVERIFY2(quitTime < 1000, qPrintable(QString::number(quitTime)));
        const std::string history = copy.dir.Read("price.txt");
        QCOMPARE(std::count(history.begin(), history.end(), '\n'), 4L); // two codes: a price and a key each
    }

    // SIGKILL at random moments, the journal's append included, over dozens of starts: the
    // history at the end holds every refresh that had completed before each kill, in order,
    // and nothing else, as the plain list fed the same replies has it.
    void killedRunsLoseNoCompletedRefresh()
    {
        tools::QuoteSimulator simulator(11);
        std::mutex servedMutex;
        std::vector<std::string> served; // reply bodies, in the order served
        tools::LoopbackServer server([&](const tools::LoopbackRequest& request) {
            tools::LoopbackReply reply = simulator.Handle(request);
            std::lock_guard lock(servedMutex);
            served.push_back(reply.bytes.substr(reply.bytes.find("\r\n\r\n") + 4));
            return reply;
        });
        const auto servedCount = [&] {
            std::lock_guard lock(servedMutex);
            return served.size();
        };
        ProgramCopy copy;
        QVERIFY(copy.copied);
        const QStringList arguments{QStringLiteral("--quote-host"), QStringLiteral("127.0.0.1:%1").arg(server.Port())};

        // Kills right after the reply (during its append) and well after it (the refresh done).
        const std::vector<int> delays{0, 1, 2, 3, 5, 8, 12, 20, 35, 60, 100, 1500};
        std::mt19937 random(7);
        std::vector<bool> mustStay; // per served reply: its refresh had completed before the kill
        for (int trial = 0; trial < 36; ++trial) {
            QProcess ticker;
            const size_t before = servedCount();
            QVERIFY(copy.Start(ticker, arguments));
            QTRY_VERIFY_WITH_TIMEOUT(servedCount() > before, ScreenWait);
            const int delay = delays[random() % delays.size()];
            QTest::qWait(delay);
            ::kill(pid_t(ticker.processId()), SIGKILL);
            QVERIFY(ticker.waitForFinished(ScreenWait));
            QCOMPARE(servedCount(), before + 1);
            mustStay.push_back(delay >= 1000);
        }
        QProcess last;
        QVERIFY(copy.Start(last, arguments));
        QTRY_VERIFY_WITH_TIMEOUT(servedCount() == mustStay.size() + 1, ScreenWait);
        QTest::qWait(500);
        ::kill(pid_t(last.processId()), SIGTERM);
        QVERIFY(last.waitForFinished(ScreenWait));
        QCOMPARE(last.exitCode(), 0);
        mustStay.push_back(true);
        QVERIFY(!copy.dir.Exists("price.journal"));

        // Which replies the file holds: each one's prices, whole, where its stock's group has them.
        const std::string saved = copy.dir.Read("price.txt");
        std::map<std::string, std::vector<std::string>> groups;
        std::vector<std::string> prices;
        for (const auto& line : engine::SplitLines(saved)) {
            if (engine::ReadNumber(line, '.')) {
                prices.push_back(line);
            } else {
                groups[line] = prices;
                prices.clear();
            }
        }
        std::map<std::string, size_t> seen;
        oracle::PlainPriceHistory plain;
        int kept = 0;
        for (size_t i = 0; i < served.size(); ++i) {
            bool whole = true;
            for (const auto& line : engine::SplitLines(served[i])) {
                const auto tokens = engine::SplitQuoteLine(engine::Trim(line));
                const auto& group = groups[tokens.at(1)];
                whole = whole && seen[tokens.at(1)] < group.size() && group[seen[tokens.at(1)]] == tokens.at(4);
            }
            QVERIFY2(whole || !mustStay[i], qPrintable(QStringLiteral("refresh %1 was lost").arg(i)));
            if (!whole)
                continue;
            ++kept;
            for (const auto& line : engine::SplitLines(served[i]))
                ++seen[engine::SplitQuoteLine(engine::Trim(line)).at(1)];
            oracle::UpdateHistoryFromReply(plain, served[i], '.');
        }
        qInfo("%d of %zu refreshes kept across %zu kills", kept, served.size(), served.size() - 1);
        QCOMPARE(QByteArray::fromStdString(saved), QByteArray::fromStdString(plain.Text()));
    }

    // A Wayland session: the ticker still comes up, on the X display, where its shape, place and
    // stacking work; and without a tray host it says nothing alarming.
    void aWaylandSessionRunsOnX11()
    {
        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        copy.env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("varnex-no-such-wayland-socket"));
        copy.env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        QProcess ticker;
        QVERIFY(copy.Start(ticker));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(TickerTitle(), ticker.processId()).isEmpty(), ScreenWait);
        ::kill(pid_t(ticker.processId()), SIGTERM);
        QVERIFY(ticker.waitForFinished(ScreenWait));
        QCOMPARE(ticker.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(ticker.readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("QSystemTrayIcon"), Qt::CaseInsensitive), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("wayland"), Qt::CaseInsensitive), qPrintable(errors));
    }

    // No tray host: the menu on the digits does all. A tray host that comes later gets the icon.
    void aTrayHostThatComesLaterGetsTheIcon()
    {
        TempDir dir;
        Shell shell(dir);
        shell.tray.Show();
        QVERIFY(shell.Start());
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        auto* icon = shell.tray.findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon"));
        QVERIFY(icon);
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(200);
        // The window is frameless: its position is where its pixels start.
        const QPoint onText = shell.ticker.pos() + shell.ticker.mask().begin()->center();
        QMenu* menu = shell.tray.Menu();
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(onText) + QStringList{QStringLiteral("mousedown"), QStringLiteral("3")});
        QTest::qWait(150);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        QTRY_VERIFY(menu->isVisible());
        menu->close();

        QProcess trayer;
        trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request")});
        QVERIFY(trayer.waitForStarted(ScreenWait));
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), ScreenWait);
        // Embedded: a window of ours inside the tray host's.
        QStringList panels;
        QTRY_VERIFY_WITH_TIMEOUT(!(panels = WindowsNamed(QStringLiteral("panel"), trayer.processId())).isEmpty(), ScreenWait);
        const auto panel = xcb_window_t(panels.first().toULong());
        QTRY_VERIFY_WITH_TIMEOUT(HoldsWindowOf(panel, QCoreApplication::applicationPid()), ScreenWait);
        trayer.terminate();
        trayer.waitForFinished(ScreenWait);
    }

    // Without a notification service an alert is the tray's own message, by its icon.
    void withoutANotificationServiceTheTraySaysIt()
    {
        QProcess trayer;
        trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request")});
        QVERIFY(trayer.waitForStarted(ScreenWait));
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), ScreenWait);
        RecordedQuotes quotes("sh600000 10.00 10.52\n");
        TempDir dir;
        dir.Write("code.txt", "sh600000");
        dir.Write("alert.txt", "sh600000 >= 10.50\r\n");
        const QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no bus"));
        QVERIFY(!noBus.isConnected());
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(quotes.server.Port()) + "/list=", noBus);
        shell.tray.Show();
        // The icon in the tray host's panel before the alert comes: a message needs its icon.
        QStringList panels;
        QTRY_VERIFY_WITH_TIMEOUT(!(panels = WindowsNamed(QStringLiteral("panel"), trayer.processId())).isEmpty(), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(HoldsWindowOf(xcb_window_t(panels.first().toULong()), QCoreApplication::applicationPid()), ScreenWait);
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        const auto balloonText = [] {
            QStringList texts;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->inherits("QBalloonTip") && window->isVisible())
                    for (const QLabel* label : window->findChildren<QLabel*>())
                        texts << label->text();
            return texts.join(QLatin1Char('\n'));
        };
        QTRY_VERIFY_WITH_TIMEOUT(balloonText().contains(QStringLiteral("sh600000")), ScreenWait);
        trayer.terminate();
        trayer.waitForFinished(ScreenWait);
    }

    // The screen made smaller under a running ticker (as a monitor's resolution is changed): the
    // ticker moves back so that its digits are on the screen.
    void aScreenMadeSmallerBringsTheDigitsBack()
    {
        struct ScreenSize
        {
            static bool Set(const QString& mode)
            {
                return QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("screen"),
                                                                    QStringLiteral("--mode"), mode}) == 0;
            }
            ~ScreenSize() { Set(QStringLiteral("1280x800")); } // the next tests' screen, whatever happens here
        } restore;
        QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--newmode"), QStringLiteral("800x600"), QStringLiteral("10"),
                                                     QStringLiteral("800"), QStringLiteral("801"), QStringLiteral("802"),
                                                     QStringLiteral("803"), QStringLiteral("600"), QStringLiteral("601"),
                                                     QStringLiteral("602"), QStringLiteral("603")});
        QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--addmode"), QStringLiteral("screen"), QStringLiteral("800x600")});

        TempDir dir;
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        shell.ticker.move(1100, 720);
        QTRY_COMPARE_WITH_TIMEOUT(shell.ticker.pos(), QPoint(1100, 720), ScreenWait);
        const auto digitsOnScreen = [&](const QRect& screen) {
            return screen.contains(shell.ticker.DigitsRect().translated(shell.ticker.pos()));
        };
        QVERIFY(!digitsOnScreen(QRect(0, 0, 800, 600)));
        QVERIFY(ScreenSize::Set(QStringLiteral("800x600")));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600), ScreenWait);
        QTRY_VERIFY_WITH_TIMEOUT(digitsOnScreen(QRect(0, 0, 800, 600)), ScreenWait);
    }

    // When the service refuses, the digits turn grey and the tooltip names the reason, shown over
    // an inactive window; when it is back, they are black again.
    void staleDigitsTurnGreyAndSayWhy()
    {
        tools::QuoteSimulator simulator(13);
        auto handler = [&](const tools::LoopbackRequest& request) { return simulator.Handle(request); };
        auto server = std::make_unique<tools::LoopbackServer>(handler);
        const uint16_t port = server->Port();
        PressRecorder below(Qt::white); // under the stay-on-top ticker, and the active window
        QVERIFY(Exposed(below));
        below.activateWindow();
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(port) + "/list=");
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(300);

        // The colours of the ticker's ink on the screen: its pixels under the shape, away from white.
        const auto inkColours = [&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            QSet<QRgb> colours;
            for (const QRect& r : shell.ticker.mask())
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        colours.insert(shot.pixel(shell.ticker.pos() + QPoint(x, y)) & 0xFFFFFF);
            colours.remove(0xFFFFFF);
            return colours;
        };
        QTRY_COMPARE(inkColours(), (QSet<QRgb>{0x000000}));

        server.reset(); // nothing listens any more: refused
        shell.controller->RefreshNow();
        QVERIFY(shell.Settle());
        QCOMPARE(RowColours(shell.ticker), QList<QColor>(2, ui::StaleColour()));
        QTRY_COMPARE(inkColours(), (QSet<QRgb>{0x808080}));
        QVERIFY(!shell.ticker.isActiveWindow());
        const QPoint onText = shell.ticker.pos() + shell.ticker.mask().begin()->center();
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(onText + QPoint(0, 0)));
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(onText));
        // The line has prices: its chart, then the text.
        QTRY_VERIFY_WITH_TIMEOUT(shell.program.chartHover.Shown() != nullptr, ScreenWait);
        const QString tip = TipText(shell.program.chartHover.Shown());
        // Which stock, then the state of the digits.
        QVERIFY2(tip.startsWith(QStringLiteral("上证指数 sh000001\n更新于 ")), qPrintable(tip));
        QVERIFY2(tip.endsWith(QStringLiteral("\n无法连接行情服务器（连接被拒绝）")), qPrintable(tip));
        // For the README: VARNEX_SCREENSHOTS=folder keeps a picture of the grey digits and their tooltip.
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty()) {
            QTest::qWait(500);
            QGuiApplication::primaryScreen()->grabWindow(0, shell.ticker.x() - 10, shell.ticker.y() - 10, 420, 230)
                .save(folder + QStringLiteral("/tooltip.png"));
        }
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("700")});

        server = std::make_unique<tools::LoopbackServer>(handler, port);
        shell.controller->RefreshNow();
        QVERIFY(shell.Settle());
        QCOMPARE(RowColours(shell.ticker), QList<QColor>(2, QColor(Qt::black)));
        QTRY_COMPARE(inkColours(), (QSet<QRgb>{0x000000}));
    }

    // Hovering a line shows the chart of that line's stock, on an inactive window too.
    void hoveringALineShowsItsChart()
    {
        tools::QuoteSimulator simulator(19);
        simulator.ReplayPaths("sh000001 3300.00 3301.00 3305.50 3299.25 3310.75\nsz399001 10500.00 10490.00 10480.00 10510.00 10470.00\n");
        tools::LoopbackServer server([&](const tools::LoopbackRequest& request) { return simulator.Handle(request); });
        PressRecorder below(Qt::white);
        QVERIFY(Exposed(below));
        below.activateWindow();
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(server.Port()) + "/list=");
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        for (int i = 0; i < 3; ++i) {
            shell.controller->RefreshNow();
            QVERIFY(shell.Settle());
        }
        QVERIFY(!shell.ticker.isActiveWindow());
        const int lineHeight = QFontMetrics(shell.ticker.findChild<ui::TickerLabel*>()->font()).lineSpacing();
        // Each line's chart, known by its highest price.
        const QString expected[] = {QStringLiteral("3310.75"), QStringLiteral("10510.00")};
        for (int line = 0; line < 2; ++line) {
            // A point on the digits of that line.
            std::optional<QPoint> onLine;
            for (const QRect& r : shell.ticker.mask())
                if (!onLine && r.center().y() / lineHeight == line && r.width() >= 2)
                    onLine = r.center();
            QVERIFY(onLine);
            Xdotool(QStringList{QStringLiteral("mousemove")} + Num(OnScreen(shell.ticker, *onLine)));
            QTRY_VERIFY_WITH_TIMEOUT(ChartHigh(shell.program.chartHover.Shown()) == expected[line],
                                     ScreenWait);
            QVERIFY(TipText(shell.program.chartHover.Shown()).contains(QStringLiteral("\n更新于 ")));
        }
        // The pointer rests on the second line, on ink that the first line has too (where the
        // first line's digits will be once the lines swap); a refresh puts the other stock there:
        // its chart.
        const QRegion ink = shell.ticker.mask();
        std::optional<QPoint> onBoth;
        for (const QRect& r : ink)
            for (int x = r.left(); !onBoth && x <= r.right(); ++x)
                if (r.top() / lineHeight == 1 && ink.contains(QPoint(x, r.top() - lineHeight)))
                    onBoth = QPoint(x, r.top());
        QVERIFY(onBoth);
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(OnScreen(shell.ticker, *onBoth)));
        QTRY_VERIFY_WITH_TIMEOUT(ChartHigh(shell.program.chartHover.Shown()) == expected[1],
                                 ScreenWait);
        dir.Write("code.txt", "sz399001\r\nsh000001");
        shell.controller->RefreshNow();
        QVERIFY(shell.Settle());
        // At once with the new lines, not at the next hover.
        QVERIFY(shell.program.chartHover.Shown());
        QCOMPARE(ChartHigh(shell.program.chartHover.Shown()), expected[0]);
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("700")});
        QTRY_VERIFY(!shell.program.chartHover.Shown());
    }

    // Two funds on the real window: one with the day's estimate beside its NAV, one whose NAV is
    // late; hovering the first says which figure is the estimate and which the NAV, with its date.
    void aFundsLineAndItsTooltip()
    {
        PressRecorder below(Qt::white);
        QVERIFY(Exposed(below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        dir.Write("code.txt", "of161725\r\nof110011");
        Shell shell(dir);
        shell.quotes.autoAnswer = false;
        // Dated by the clock the program reads: the NAV of the last weekday, the estimate today.
        const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
        const std::string navDate = engine::ExpectedNavDate(now);
        const std::string today = engine::market::ChinaDate(now);
        shell.quotes.Answer("var hq_str_f_161725=\"Fund A,0.5582,2.2743,0.532," + navDate + ",387.846\";\n"
                            "var hq_str_fu_161725=\"Fund A,14:50:00,0.5486,0.5582,2.2743,0,-1.7198," + today + ",0.5479,-1.8452\";\n"
                            "var hq_str_f_110011=\"Fund B,4.2438,6.0338,4.1945,2026-08-10,17.0448\";\n"
                            "var hq_str_fu_110011=\"\";\n");
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        // The marks depend on the time: drawn as of now.
        QVERIFY(DrawsRows(shell.ticker, {}, now));
        QString text;
        for (const ui::TickerRow& row : RowsOf(shell.ticker, {}, now))
            text += row.text + QLatin1String("\r\n");
        QCOMPARE(text, QStringLiteral("4.92 | 0.5582, 估 0.5486\r\n1.18 | 4.2438, 净值日 08-10\r\n"));
        const int lineHeight = QFontMetrics(shell.ticker.findChild<ui::TickerLabel*>()->font()).lineSpacing();
        std::optional<QPoint> onFirst;
        for (const QRect& r : shell.ticker.mask())
            if (!onFirst && r.center().y() / lineHeight == 0 && r.width() >= 2)
                onFirst = r.center();
        QVERIFY(onFirst);
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(OnScreen(shell.ticker, *onFirst)));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text().contains(QStringLiteral("显示估值 0.5486 -1.72%，14:50:00 北京时间 估算，不是净值")),
                                 ScreenWait);
        QVERIFY2(QToolTip::text().contains(QStringLiteral("最新净值 0.5582 +4.92%，净值日期 ") + QString::fromStdString(navDate)),
                 qPrintable(QToolTip::text()));
        QVERIFY(!QToolTip::text().contains(QStringLiteral("净值晚于")));
        // For the README: VARNEX_SCREENSHOTS=folder keeps a picture of the fund's lines and the tooltip.
        if (const QString folder = qEnvironmentVariable("VARNEX_SCREENSHOTS"); !folder.isEmpty()) {
            QTest::qWait(500);
            QGuiApplication::primaryScreen()->grabWindow(0, shell.ticker.x() - 10, shell.ticker.y() - 10, 660, 110)
                .save(folder + QStringLiteral("/fund.png"));
        }
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("700")});
    }

    // "红涨绿跌": a line going up is drawn red, one going down green (screenshot of the real window).
    void coloursFollowTheDirection()
    {
        PressRecorder below(Qt::white);
        QVERIFY(Exposed(below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n0\r\n1\r\n0\r\n");
        Shell shell(dir);
        shell.quotes.autoAnswer = false;
        shell.quotes.Answer("var quote_sh000001=\"N,10.00,10.00,10.50,1,1\";\nvar quote_sz399001=\"N,10.00,10.00,9.50,1,1\";\n");
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("5.00 | 10.50,\r\n-5.00 | 9.50,\r\n"));
        const int lineHeight = QFontMetrics(shell.ticker.findChild<ui::TickerLabel*>()->font()).lineSpacing();
        // Every ink pixel is red or green; the first line's are red (a comma of it may reach into the
        // second line's rows), the second line's green.
        const auto coloured = [&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            int redAbove = 0, greenBelow = 0, greenAbove = 0, neither = 0;
            for (const QRect& r : shell.ticker.mask())
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QColor c(shot.pixel(shell.ticker.pos() + QPoint(x, y)));
                        const bool isRed = c.red() > 150 && c.green() < 80 && c.blue() < 80;
                        const bool isGreen = c.green() > 100 && c.red() < 80 && c.blue() < 80;
                        if (!isRed && !isGreen)
                            ++neither;
                        else if (y < lineHeight)
                            (isRed ? redAbove : greenAbove)++;
                        else if (isGreen)
                            ++greenBelow;
                    }
            return redAbove > 20 && greenBelow > 20 && greenAbove == 0 && neither == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(coloured(), ScreenWait);
    }

    // Shanghai, Beijing, Hong Kong and the US in one list, through the simulator's own layouts: the
    // real program asks for them in one request and records each under its own key; the same
    // assembly in this process shows each one's price and percent, and the names when asked.
    void aMixedListOfMarketsEndToEnd()
    {
        const char* paths = "sh600000 10.00 10.40\nbj920118 10.00 9.50\nhk00700 400.00 402.40\ngb_aapl 190.00 199.50\n";
        const char* codes = "sh600000\r\nbj920118\r\nhk00700\r\ngb_aapl";
        {
            Backdrop backdrop;
            QVERIFY(QTest::qWaitForWindowExposed(&backdrop, ScreenWait));
            RecordedQuotes quotes(paths);
            ProgramCopy copy;
            QVERIFY(copy.copied);
            copy.dir.Write("code.txt", codes);
            QProcess ticker;
            QVERIFY(copy.Start(ticker, quotes.HostOption()));
            QTRY_VERIFY_WITH_TIMEOUT(!quotes.server.Requests().empty(), ScreenWait);
            QCOMPARE(quotes.server.Requests().front().target, std::string("/list=sh600000,bj920118,hk00700,gb_aapl"));
            QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
            QTRY_VERIFY_WITH_TIMEOUT(InkPoint(*TickerRect(ticker)).has_value(), ScreenWait);
            QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
            QVERIFY(ticker.waitForFinished(ScreenWait));
            const std::string prices = copy.dir.Read("price.txt");
            for (const char* recorded : {"10.40\r\nquote_sh600000=\"", "9.50\r\nquote_bj920118=\"", "402.40\r\nquote_hk00700\r\n",
                                         "199.50\r\nquote_gb_aapl\r\n"})
                QVERIFY2(prices.find(recorded) != std::string::npos, prices.c_str());
        }
        TempDir dir;
        dir.Write("code.txt", codes);
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n1\r\n");
        RecordedQuotes quotes(paths);
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(quotes.server.Port()) + "/list=");
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        QVERIFY(Exposed(shell.ticker));
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("4.00 | 10.40,\r\n-5.00 | 9.50,\r\n0.60 | 402.40,\r\n5.00 | 199.50,\r\n"));
        QCOMPARE(TickerNames(shell.ticker),
                 (QStringList{QStringLiteral("浦发银行"), QStringLiteral("北交所股"), QStringLiteral("腾讯控股"), QStringLiteral("苹果")}));
    }

    // A US line after New York's close, from the simulator over loopback, with "显示盘前盘后价格"
    // on: the after-hours price on the line, marked, and in the tooltip with its time.
    void aUsLineAfterHoursWithTheSettingOn()
    {
        using namespace std::chrono;
        // 17:40 in New York on a Wednesday in winter (EST), 22:40 UTC.
        const engine::market::Instant afterClose = engine::market::Instant(sys_days(year(2026) / 12 / 16)) + hours(22) + minutes(40);
        tools::QuoteSimulator simulator(23);
        simulator.SetClock([afterClose] { return system_clock::to_time_t(afterClose); });
        tools::LoopbackServer server([&](const tools::LoopbackRequest& request) { return simulator.Handle(request); });
        TempDir dir;
        dir.Write("code.txt", "gb_aapl");
        dir.Write("setting.txt", "0\r\n30\r\n80\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n");
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(server.Port()) + "/list=", QDBusConnection::sessionBus(),
                    [afterClose] { return afterClose; });
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        QVERIFY(Exposed(shell.ticker));
        QVERIFY(shell.ticker.Settings().showExtendedHours);
        const QString row = RowsOf(shell.ticker, {}, afterClose).front().text;
        QVERIFY2(row.contains(QStringLiteral(", 盘后 ")), qPrintable(row));
        QVERIFY(DrawsRows(shell.ticker, {}, afterClose));
        const QPoint onText = shell.ticker.pos() + shell.ticker.mask().begin()->center();
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(onText + QPoint(1, 0)));
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(onText));
        QTRY_VERIFY_WITH_TIMEOUT(shell.program.chartHover.Shown() != nullptr, ScreenWait);
        const QString tip = TipText(shell.program.chartHover.Shown());
        QVERIFY2(QRegularExpression(QStringLiteral("\n盘后 [0-9.]+ [+-][0-9.]+% \\d\\d:\\d\\d 纽约时间")).match(tip).hasMatch(),
                 qPrintable(tip));
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("700")});
    }

    // Holdings in the real program: the day's P/L as one more line while "显示当日盈亏" is on, the
    // file never written by a refresh; and in the same assembly here, a held line's tooltip with
    // its figures above the chart.
    void holdingsEndToEnd()
    {
        const char* paths = "sh600000 10.20 10.50 10.50\nhk00700 400.00 402.40 402.40\n";
        const char* codes = "sh600000\r\nhk00700";
        const std::string lots = "sh600000 1000 10.00\r\nhk00700 200 390.5\r\n";
        const char* withLine = "0\r\n30\r\n50\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n";
        for (const bool shown : {true, false}) {
            RecordedQuotes quotes(paths);
            ProgramCopy copy;
            QVERIFY(copy.copied);
            copy.dir.Write("code.txt", codes);
            copy.dir.Write("holding.txt", lots);
            copy.dir.Write("setting.txt", shown ? withLine : "0\r\n30\r\n50\r\n0\r\n1\r\n");
            QProcess ticker;
            QVERIFY(copy.Start(ticker, quotes.HostOption()));
            QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
            // Two stocks, and the P/L line when it is on: lines x 10 points x 2 + 10.
            QTRY_COMPARE_WITH_TIMEOUT(TickerRect(ticker)->height(), ui::TickerWindow::HeightFor(shown ? 3 : 2, 10), ScreenWait);
            QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
            QTRY_VERIFY_WITH_TIMEOUT(quotes.requests >= 2, ScreenWait);
            QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
            QVERIFY(ticker.waitForFinished(ScreenWait));
            QCOMPARE(copy.dir.Read("holding.txt"), lots);
        }

        RecordedQuotes quotes(paths);
        TempDir dir;
        dir.Write("code.txt", codes);
        dir.Write("holding.txt", lots);
        dir.Write("setting.txt", withLine);
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(quotes.server.Port()) + "/list=");
        QVERIFY(shell.Start());
        QVERIFY(shell.Settle());
        shell.controller->RefreshNow(); // a second price, so that the line has a chart
        QVERIFY(shell.Settle());
        QVERIFY(Exposed(shell.ticker));
        QVERIFY(DrawsRows(shell.ticker, QStringLiteral("当日盈亏 +300.00 CNY，+480.00 HKD")));
        const int lineHeight = QFontMetrics(LabelOf(shell.ticker).font()).lineSpacing();
        std::optional<QPoint> onFirstLine;
        for (const QRect& r : shell.ticker.mask())
            if (!onFirstLine && r.center().y() < lineHeight && r.width() >= 2)
                onFirstLine = r.center();
        QVERIFY(onFirstLine);
        // Each move seen before the next, whatever the load.
        const QString sync = QStringLiteral("--sync");
        Xdotool({QStringLiteral("mousemove"), sync, QStringLiteral("5"), QStringLiteral("700")});
        Xdotool(QStringList{QStringLiteral("mousemove"), sync} + Num(OnScreen(shell.ticker, *onFirstLine) + QPoint(1, 0)));
        Xdotool(QStringList{QStringLiteral("mousemove"), sync} + Num(OnScreen(shell.ticker, *onFirstLine)));
        QTRY_VERIFY_WITH_TIMEOUT(shell.program.chartHover.Shown() != nullptr, ScreenWait);
        QVERIFY2(TipText(shell.program.chartHover.Shown()).startsWith(
                     QStringLiteral("浦发银行 sh600000\n持仓 1000 股，成本 10.0000\n市值 10500.00 CNY\n"
                                    "当日盈亏 +300.00（+2.94%）\n总盈亏 +500.00（+5.00%）\n更新于 ")),
                 qPrintable(TipText(shell.program.chartHover.Shown())));
        Xdotool({QStringLiteral("mousemove"), sync, QStringLiteral("5"), QStringLiteral("700")});
        const int withLineHeight = shell.ticker.height();
        engine::TickerSettings settings = shell.ticker.Settings();
        settings.showDayProfit = false;
        shell.controller->SaveSettings("sh600000\r\nhk00700", settings, false);
        QVERIFY(DrawsRows(shell.ticker));
        QTRY_COMPARE_WITH_TIMEOUT(shell.ticker.height(), withLineHeight - ui::TickerWindow::HeightFor(1, 10) + 10, ScreenWait);
    }

    // Hostile inputs in the real program: a code list with a byte-order mark, lots whose figures
    // pass what a decimal holds, a reply of a hundred thousand lines nobody asked for around a
    // price of 20 digits, and no line for one asked code. The ticker shows and stays the only
    // window (no error box stacks up), the missing code shows grey with its dashes, and the
    // history holds the asked stock alone.
    void hostileInputsNeverHideTheTicker()
    {
        std::string body = "var hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0,10.000,10.000,99999999999999999999,1,1,"
                           "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2026-12-16,10:30:00,00\";\n";
        for (int i = 0; i < 100000; ++i)
            body += "var hq_str_sz" + std::to_string(300000 + i) + "=\"N,1,10,11,1\";\n";
        tools::LoopbackServer server([&](const tools::LoopbackRequest&) {
            return tools::LoopbackReply{tools::HttpResponse("200 OK", body, {"Content-Type: text/html; charset=GBK"})};
        });
        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("code.txt", "\xEF\xBB\xBFsh600000\r\nsz000001");
        copy.dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n");
        copy.dir.Write("holding.txt", "sh600000 9999999999 9999999999\r\nsh600000 9999999999 1\r\nsh600000 9999999999 1\r\n");
        QProcess ticker;
        QVERIFY(copy.Start(ticker, {QStringLiteral("--quote-host"), QStringLiteral("127.0.0.1:%1").arg(server.Port())}));
        QTRY_VERIFY_WITH_TIMEOUT(TickerRect(ticker).has_value(), ScreenWait);
        QCOMPARE(Command(copy, QStringLiteral("--refresh")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() >= 2, ScreenWait);
        QTest::qWait(1000);
        // The ticker is the one window shown: no error box came up.
        const QStringList shown = Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                                                 QStringLiteral("--pid"), QString::number(ticker.processId()),
                                                                 QStringLiteral("--name"), QStringLiteral(".")})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : shown)
            QCOMPARE(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed(), TickerTitle());
        QVERIFY(!shown.isEmpty());
        QVERIFY(server.Requests().front().raw.find("/list=sh600000,sz000001 ") != std::string::npos);
        QCOMPARE(Command(copy, QStringLiteral("--quit")), 0);
        QVERIFY(ticker.waitForFinished(ScreenWait));
        const std::string history = copy.dir.Read("price.txt");
        QCOMPARE(history, std::string("99999999999999999999\r\n99999999999999999999\r\nhq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\r\n"));
    }

    // Settings applied again and again (the code list, the interval, stay-on-top, a bad code
    // between) leave the digits drawn exactly as a fresh start draws them.
    void appliedSettingsLeaveTheDigitsAsAtAFreshStart_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("crisp") << false;
        QTest::newRow("soft, a compositor running") << true;
    }

    void appliedSettingsLeaveTheDigitsAsAtAFreshStart()
    {
        QFETCH(bool, compositor);
        PressRecorder below(Qt::white);
        QVERIFY(Exposed(below));
        QProcess manager;
        if (compositor) {
            manager.start(QStringLiteral("xcompmgr"), {});
            QVERIFY(manager.waitForStarted(ScreenWait));
        }
        // Names of other widths (a Chinese one and a Latin one), shown: their column must leave
        // the digits where a fresh start puts them.
        const std::string reply = "var quote_sh000001=\"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD,10.00,10.00,10.58,1,1\";\n"
                                  "var quote_sz399001=\"AB,10.00,10.00,9.38,1,1\";\n";
        const auto digits = [](Shell& shell) {
            return QGuiApplication::primaryScreen()->grabWindow(0, shell.ticker.x(), shell.ticker.y(), 300, 60).toImage();
        };
        TempDir freshDir;
        freshDir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n1\r\n0\r\n0\r\n1\r\n");
        QImage fresh;
        {
            Shell shell(freshDir);
            shell.quotes.autoAnswer = false;
            for (int i = 0; i < 4; ++i)
                shell.quotes.Answer(reply);
            QVERIFY(shell.Start());
            QVERIFY(Exposed(shell.ticker));
            for (size_t asked = 2; asked <= 4; ++asked) { // as many refreshes as the applies below make
                shell.program.controller->RefreshNow();
                QTRY_VERIFY_WITH_TIMEOUT(shell.quotes.Requests() >= asked && !shell.RefreshInFlight(), ScreenWait);
            }
            QTRY_VERIFY_WITH_TIMEOUT(LabelOf(shell.ticker).IsSmooth() == compositor, ScreenWait);
            QTest::qWait(500);
            fresh = digits(shell);
            shell.ticker.hide();
        }
        TempDir dir;
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n0\r\n1\r\n0\r\n0\r\n1\r\n");
        Shell shell(dir);
        shell.quotes.autoAnswer = false;
        for (int i = 0; i < 4; ++i)
            shell.quotes.Answer(reply);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTRY_VERIFY_WITH_TIMEOUT(LabelOf(shell.ticker).IsSmooth() == compositor, ScreenWait);
        auto* codes = shell.settings.findChild<QPlainTextEdit*>(QStringLiteral("codeEdit"));
        auto* apply = shell.settings.findChild<QPushButton*>(QStringLiteral("applyButton"));
        auto* onTop = shell.settings.findChild<QCheckBox*>(QStringLiteral("stayOnTopBox"));
        auto* names = shell.settings.findChild<QCheckBox*>(QStringLiteral("showNamesBox"));
        QVERIFY(codes && apply && onTop && names);
        int round = 0;
        for (const QString& codeText : {QStringLiteral("sh000001\nsz399001\nsh60000"), QStringLiteral("sh000001\nsz399001"),
                                        QStringLiteral("sh000001\nsz399001\n")}) {
            codes->setPlainText(codeText);
            onTop->setChecked(!onTop->isChecked());
            names->setChecked(round++ > 0); // off, then on again
            apply->click();
            QTest::qWait(300);
        }
        QTRY_VERIFY_WITH_TIMEOUT(shell.quotes.Requests() >= 4 && !shell.RefreshInFlight(), ScreenWait);
        QTest::qWait(500);
        QCOMPARE(TickerText(shell.ticker), QStringLiteral("5.80 | 10.58,10.58,10.58,10.58,\r\n-6.20 | 9.38,9.38,9.38,9.38,\r\n"));
        const QImage after = digits(shell);
        int differing = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                differing += fresh.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        // A ticker that jumped shows nothing at its place: where it really is, says the window system.
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ; the ticker thinks it is at %2,%3; %4")
                                                .arg(differing).arg(shell.ticker.x()).arg(shell.ticker.y())
                                                .arg(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                                     QString::number(shell.ticker.winId())}))));
        if (compositor) {
            manager.terminate();
            manager.waitForFinished(ScreenWait);
        }
    }

    // "描边" over black: the digits read, with ink of both colours inside the shape; a click on the
    // outline reaches the ticker, one two pixels beside it the window below.
    void anOutlineReadsOnBlackAndTakesTheClicks()
    {
        PressRecorder below(Qt::black);
        QVERIFY(Exposed(below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n0\r\n0\r\n1\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(300);
        const QRegion shape = shell.ticker.mask();
        QImage shot;
        int white = 0, black = 0, other = 0;
        const auto outlined = [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                white = black = other = 0;
                for (const QRect& r : shape)
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x) {
                            const QRgb c = shot.pixel(shell.ticker.pos() + QPoint(x, y)) & 0xFFFFFF;
                            (c == 0xFFFFFF ? white : c == 0 ? black : other)++;
                        }
                return white > 50 && black > 20 && other == 0;
            };
        QTRY_VERIFY_WITH_TIMEOUT(outlined(), ScreenWait);
        // Outside the shape, only the black window below shows.
        const QRect around = shape.boundingRect().adjusted(-3, -3, 3, 3);
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (!shape.contains(QPoint(x, y)))
                    QCOMPARE(shot.pixel(shell.ticker.pos() + QPoint(x, y)) & 0xFFFFFF, 0u);

        // The leftmost pixel of the shape's first row is outline; two pixels left of it is outside.
        const QRect first = *shape.begin();
        const QPoint outlinePixel = shell.ticker.pos() + first.topLeft();
        QCOMPARE(shot.pixel(outlinePixel) & 0xFFFFFF, 0xFFFFFFu);
        QSignalSpy shown(shell.tray.Menu(), &QMenu::aboutToShow);
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(outlinePixel) + QStringList{QStringLiteral("mousedown"), QStringLiteral("3")});
        QTRY_COMPARE(shown.size(), 1);
        QTest::qWait(150);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        shell.tray.Menu()->close();
        QTRY_VERIFY(!shell.tray.Menu()->isVisible());
        QCOMPARE(below.presses, 0);
        // Well away from the text the desktop takes the click.
        Click(shell.ticker.pos() + QPoint(shape.boundingRect().left() - 8, first.y()), 1);
        QTRY_COMPARE(below.presses, 1);
    }

    // Instant right clicks (press and release at once) two to four pixels beside a stroke, between
    // two glyphs of a line, open our menu; eight pixels beyond the text the window below has them.
    void theAreaAboutTheStrokesTakesThePointer()
    {
        PressRecorder below;
        QVERIFY(Exposed(below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(300);
        const QRegion shape = shell.ticker.mask();
        const QPoint stroke = StrokeAfterAGap(shape);
        QVERIFY2(stroke.x() >= 0, "no gap of four pixels between two glyphs");
        const QPoint origin = shell.ticker.pos();
        QMenu* menu = shell.tray.Menu();
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        for (int d = 2; d <= 4; ++d) {
            Click(origin + stroke - QPoint(d, 0), 3);
            QTRY_COMPARE(shown.size(), d - 1);
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        // An instant left click beside a stroke moves nothing.
        Click(origin + stroke - QPoint(3, 0), 1);
        QTest::qWait(300);
        QCOMPARE(shell.ticker.pos(), origin);
        QCOMPARE(below.presses, 0);
        const QRect text = shape.boundingRect();
        Click(origin + QPoint(text.left() + text.width() / 2, text.bottom() + 8), 1);
        QTRY_COMPARE(below.presses, 1);
        Click(origin + QPoint(text.right() + 8, text.top() + 2), 1);
        QTRY_COMPARE(below.presses, 2);
    }

    // Up to four pixels right of the last ink, or below the lowest, a press reaches the ticker (past
    // the window's own edge when the digits fill it).
    void theAreaAboutTheStrokesReachesPastTheEdge()
    {
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(300);
        const QRegion shape = shell.ticker.mask();
        QPoint rightmost(-1, -1);
        QPoint lowest(-1, -1);
        for (const QRect& r : shape) {
            if (r.right() > rightmost.x())
                rightmost = QPoint(r.right(), r.top());
            if (r.bottom() > lowest.y())
                lowest = QPoint(r.left(), r.bottom());
        }
        QMenu* menu = shell.tray.Menu();
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        const QPoint origin = shell.ticker.pos();
        int expected = 0;
        for (const QPoint& beside : {rightmost + QPoint(3, 0), lowest + QPoint(0, 3)}) {
            Click(origin + beside, 3);
            ++expected;
            QTRY_COMPARE(shown.size(), expected);
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
    }

    // A window manager that replaces the one running (or starts after the ticker) frames it anew:
    // the pixels beside the strokes still take the pointer, without the ticker being moved.
    void theAreaAboutTheStrokesOutlivesTheWindowManager()
    {
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(300);
        const QPoint stroke = StrokeAfterAGap(shell.ticker.mask());
        QVERIFY2(stroke.x() >= 0, "no gap of four pixels between two glyphs");
        qint64 manager = 0;
        QVERIFY(QProcess::startDetached(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--replace")},
                                        QString(), &manager));
        // The test that ends the window manager ends this one.
        qputenv("VARNEX_TEST_WM_PID", QByteArray::number(manager));
        QMenu* menu = shell.tray.Menu();
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        for (int attempt = 0; attempt < 20 && shown.isEmpty(); ++attempt) {
            QTest::qWait(250);
            Click(shell.ticker.pos() + stroke - QPoint(2, 0), 3);
            QTest::qWait(250);
        }
        QCOMPARE(shown.size(), 1);
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    }

    // Under a compositor the text has soft edges, and still only the digits (soft edges included)
    // show and take the mouse; without one, exact pixels again. Followed while the ticker runs.
    void softEdgesWhileACompositorRuns()
    {
        PressRecorder below;
        QVERIFY(Exposed(below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n");
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QVERIFY(!LabelOf(shell.ticker).IsSmooth());
        const QRegion crisp = shell.ticker.mask();
        QVERIFY(!crisp.isEmpty());

        QProcess compositor;
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(compositor.waitForStarted(ScreenWait));
        QTRY_VERIFY_WITH_TIMEOUT(LabelOf(shell.ticker).IsSmooth(), ScreenWait);
        // Soft edges: the text's own pixels are no longer all fully opaque.
        QImage drawn(shell.ticker.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        shell.ticker.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        bool partlyTransparent = false;
        for (const QRect& r : shell.ticker.mask())
            for (int x = r.left(); x <= r.right(); ++x)
                partlyTransparent = partlyTransparent || (qAlpha(drawn.pixel(x, r.top())) > 0 && qAlpha(drawn.pixel(x, r.top())) < 255);
        QVERIFY(partlyTransparent);
        QTest::qWait(300);
        // Beside the digits, clicks still reach the window below.
        Click(shell.ticker.pos() + QPoint(600, 4), 1);
        QTRY_COMPARE(below.presses, 1);
        // On them, the ticker takes the click: the menu opens.
        QSignalSpy shown(shell.tray.Menu(), &QMenu::aboutToShow);
        const QPoint onText = shell.ticker.pos() + crisp.begin()->center();
        Xdotool(QStringList{QStringLiteral("mousemove")} + Num(onText) + QStringList{QStringLiteral("mousedown"), QStringLiteral("3")});
        QTRY_COMPARE(shown.size(), 1);
        QTest::qWait(150);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        shell.tray.Menu()->close();
        QCOMPARE(below.presses, 1);

        compositor.terminate();
        QVERIFY(compositor.waitForFinished(ScreenWait));
        QTRY_VERIFY_WITH_TIMEOUT(!LabelOf(shell.ticker).IsSmooth(), ScreenWait);
        Click(shell.ticker.pos() + QPoint(600, 4), 1);
        QTRY_COMPARE(below.presses, 2);
    }

    // At any display scale (QT_SCALE_FACTOR, Xft.dpi; run by CTest with each), every pixel the text
    // draws on the screen lies inside the window's shape, and the window scales with the text.
    void scaledTextStaysInsideTheShape()
    {
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n80\r\n0\r\n0\r\n1\r\n"); // large, outlined
        Shell shell(dir);
        QVERIFY(shell.Start());
        QVERIFY(Exposed(shell.ticker));
        QTest::qWait(200);
        const qreal ratio = shell.ticker.devicePixelRatioF();
        qInfo("device pixel ratio %.2f", ratio);
        // Sizes follow the text: the height formula and the 629-pixel width scale as the font does
        // (within the one device pixel that rounding a fractional scale may take).
        const QRect native = WindowRect(QString::number(shell.ticker.windowHandle()->winId()));
        QVERIFY2(std::abs(native.height() - (2 * 14 * 2 + 10) * ratio) <= 1, qPrintable(QString::number(native.height())));
        QVERIFY2(std::abs(native.width() - 629 * ratio) <= 1, qPrintable(QString::number(native.width())));
        // The window's native shape, in device pixels.
        QRegion shape;
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_shape_get_rectangles_reply(
            Connection(), xcb_shape_get_rectangles(Connection(), xcb_window_t(shell.ticker.windowHandle()->winId()), XCB_SHAPE_SK_BOUNDING), &error);
        QVERIFY2(reply, qPrintable(QStringLiteral("error %1").arg(error ? error->error_code : -1)));
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        free(reply);
        QVERIFY(!shape.isEmpty());
        // What the text paints, at the device's resolution.
        QImage drawn((QSizeF(shell.ticker.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        shell.ticker.findChild<ui::TickerLabel*>()->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int ink = 0;
        int outside = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > 0) {
                    ++ink;
                    outside += shape.contains(QPoint(x, y)) ? 0 : 1;
                }
        QVERIFY(ink > 100);
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 of %2 ink pixels outside the shape").arg(outside).arg(ink)));
    }

    // The program itself under a shifted clock: how often it asks, by the market's hours.
    void tradingHoursInTheRealProgram_data()
    {
        QTest::addColumn<QString>("start");  // local time of the start, in the zone below
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("tradeDate"); // the quotes' date; empty: today's, by the real clock
        QTest::newRow("saturday, option on") << "2026-12-19 10:00:00" << "Asia/Shanghai" << QByteArray("0\r\n8\r\n50\r\n1\r\n") << 30 << 1
                                             << QString();
        // Monday 21:00 in New York is Tuesday 10:00 in China.
        QTest::newRow("tuesday 10:00 China, New York machine") << "2026-12-14 21:00:00" << "America/New_York"
                                                             << QByteArray("0\r\n8\r\n50\r\n1\r\n") << 20 << 3 << QString();
        QTest::newRow("saturday, option off") << "2026-12-19 10:00:00" << "Asia/Shanghai" << QByteArray("0\r\n8\r\n50\r\n0\r\n") << 20 << 3
                                              << QString();
        // A weekday holiday: the quotes still carry Monday's date on Tuesday 10:00 in China.
        QTest::newRow("tuesday holiday") << "2026-12-15 10:00:00" << "Asia/Shanghai" << QByteArray("0\r\n8\r\n50\r\n1\r\n") << 30 << 1
                                         << QStringLiteral("2026-12-14");
        QTest::newRow("tuesday, dated today") << "2026-12-15 10:00:00" << "Asia/Shanghai" << QByteArray("0\r\n8\r\n50\r\n1\r\n") << 20
                                              << 3 << QStringLiteral("2026-12-15");
    }

    void tradingHoursInTheRealProgram()
    {
        QFETCH(QString, start);
        QFETCH(QString, zone);
        QFETCH(QByteArray, settings);
        QFETCH(int, seconds);
        QFETCH(int, requests);
        QFETCH(QString, tradeDate);
        tools::QuoteSimulator simulator(17);
        if (!tradeDate.isEmpty()) {
            // The simulator dates by the real clock: so many days back that it shows this date.
            const QDate chinaToday = QDateTime::currentDateTimeUtc().addSecs(8 * 3600).date();
            simulator.SetDaysBack(int(QDate::fromString(tradeDate, Qt::ISODate).daysTo(chinaToday)));
        }
        tools::LoopbackServer server([&](const tools::LoopbackRequest& r) { return simulator.Handle(r); });
        ProgramCopy copy;
        QVERIFY(copy.copied);
        copy.dir.Write("setting.txt", settings.toStdString());
        copy.env.insert(QStringLiteral("TZ"), zone);
        // Debian's libfaketime: the clock starts at `start` (local time of the zone) and runs on.
        copy.env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"));
        copy.env.insert(QStringLiteral("FAKETIME"), QLatin1Char('@') + start);
        QProcess ticker;
        QVERIFY(copy.Start(ticker, {QStringLiteral("--quote-host"), QStringLiteral("127.0.0.1:%1").arg(server.Port())}));
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() >= 1, ScreenWait);
        QTest::qWait(seconds * 1000 - 1000); // the first request came about a second after the start
        const size_t asked = server.Requests().size();
        ::kill(pid_t(ticker.processId()), SIGTERM);
        QVERIFY(ticker.waitForFinished(ScreenWait));
        QCOMPARE(ticker.exitCode(), 0);
        QVERIFY2(int(asked) == requests, qPrintable(QStringLiteral("%1 requests").arg(asked)));
    }

    // The event loop's worst gap while requests hang on the network.
    void theEventLoopIsNeverHeldByTheNetwork()
    {
        std::atomic<int> served{0};
        tools::QuoteSimulator simulator(5);
        tools::LoopbackServer server([&](const tools::LoopbackRequest& request) {
            if (served++ == 0)
                return simulator.Handle(request);
            return tools::LoopbackReply{{}, false, true};
        });
        TempDir dir;
        Shell shell(dir, {}, "http://127.0.0.1:" + std::to_string(server.Port()) + "/list=");
        QVERIFY(shell.Start());
        QVERIFY(!TickerText(shell.ticker).isEmpty());

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 worstGap = 0;
        QTimer idle;
        idle.setInterval(0);
        QObject::connect(&idle, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstGap = std::max(worstGap, now - last);
            last = now;
        });
        clock.start();
        idle.start();
        shell.controller->RefreshNow();
        QTRY_VERIFY(server.Requests().size() >= 2);
        for (int i = 0; i < 10; ++i) {
            shell.controller->RefreshNow(); // in flight: starts nothing
            QTest::qWait(100);
        }
        QElapsedTimer quitClock;
        quitClock.start();
        shell.controller->Quit();
        const qint64 quitTime = quitClock.elapsed();
        idle.stop();
        QCOMPARE(server.Requests().size(), size_t(2));
        qInfo("worst event-loop gap %lld us; quit took %lld ms", worstGap / 1000, quitTime);
        // Generous for a loaded machine; a request on the event loop would hold it for its whole 10 s limit.
        QVERIFY2(worstGap < 1'000'000'000, qPrintable(QString::number(worstGap / 1000) + " us"));
        QVERIFY2(quitTime < 1000, qPrintable(QString::number(quitTime)));
        QVERIFY(dir.Exists("price.txt"));
    }

    // A window manager that ends just as the ticker asks to be shown (one replaced at the start of
    // a session) takes the request with it: the ticker asks again and shows all the same. Runs
    // last, since it ends this display's window manager.
    void aLostShowingIsAskedForAgain()
    {
        const auto manager = pid_t(qEnvironmentVariableIntValue("VARNEX_TEST_WM_PID"));
        if (manager <= 0)
            QSKIP("run-under-xvfb names the window manager");
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n"); // stays on top
        Shell shell(dir);
        ::kill(manager, SIGSTOP);
        QVERIFY(shell.Start());
        QTest::qWait(500); // the request waits with the stopped window manager...
        QVERIFY(!shell.ticker.windowHandle()->isExposed());
        ::kill(manager, SIGKILL); // ...and ends with it
        QVERIFY(Exposed(shell.ticker));
        const WId id = shell.ticker.windowHandle()->winId();
        QVERIFY(IsViewable(id));
        // Shown as the first showing would have: off the taskbar, and above the others.
        const QList<QByteArray> state = NetWmState(id);
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR") && state.contains("_NET_WM_STATE_ABOVE"), state.join(' ').constData());
        QVERIFY(!TickerText(shell.ticker).isEmpty());
    }
};

VARNEX_QTEST_MAIN(TestX11Windows)
#include "TestX11Windows.moc"
