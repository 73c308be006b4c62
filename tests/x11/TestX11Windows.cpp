// Real-window checks on an X server with a window manager (see run-under-xvfb).

#include "TempDir.h"
#include "UiTestSupport.h"

#include "ui/TickerLabel.h"
#include "ui/UnitMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <filesystem>
#include <memory>

using namespace varnex;
using varnex::testing::FakeQuotes;
using varnex::testing::TempDir;

namespace {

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

// Runs a helper program (xdotool) and returns what it printed.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Window ids with this exact name, as xdotool finds them.
QStringList WindowsNamed(const QString& name, qint64 pid = 0)
{
    QStringList args{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
    if (pid)
        args << QStringLiteral("--pid") << QString::number(pid);
    args << QStringLiteral("--name") << QStringLiteral("^%1$").arg(QRegularExpression::escape(name));
    return Run(QStringLiteral("xdotool"), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Click(const QPoint& global, int button)
{
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                    QStringLiteral("click"), QString::number(button)});
}

class PressRecorder : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestX11Windows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ui::TFormMain> ShowTicker(const TempDir& dir, FakeQuotes& quotes)
    {
        ui::FormMainSetup setup;
        setup.files = engine::DataFiles(dir.Path());
        setup.quoteGet = quotes.Get();
        setup.versionGet = [](const std::string&) { return std::string(); };
        setup.quoteBaseUrl = "http://quotes.test/list=";
        auto form = std::make_unique<ui::TFormMain>(std::move(setup));
        form->ShowFirstTime();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return nullptr;
        QTest::qWait(200);
        return form;
    }

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb")); }

    void keptOffTheTaskbarAndCentred()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = ShowTicker(dir, quotes);
        QVERIFY(form);
        const auto state = NetWmState(form->winId());
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), state.join(' ').constData());
        QVERIFY(state.contains("_NET_WM_STATE_SKIP_PAGER"));
        // 1280 x 800 screen, 629 x 50 window.
        QTRY_COMPARE(form->geometry().topLeft(), QPoint((1280 - 629) / 2, (800 - 50) / 2));
    }

    void stayOnTopFlipsWithoutANewNativeWindow()
    {
        TempDir dir;
        FakeQuotes quotes;
        auto form = ShowTicker(dir, quotes);
        QVERIFY(form);
        const WId id = form->winId();
        const QRect geometry = form->geometry();
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n");
        form->ApplySettings();
        QTRY_VERIFY(NetWmState(id).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(form->winId(), id);
        QVERIFY(IsViewable(id));
        QCOMPARE(form->geometry(), geometry);
        dir.Write("setting.txt", "0\r\n30\r\n50\r\n");
        form->ApplySettings();
        QTRY_VERIFY(!NetWmState(id).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(form->winId(), id);
        QVERIFY(IsViewable(id));
    }

    void clicksBesideTheDigitsReachTheWindowBelow()
    {
        PressRecorder below;
        below.setGeometry(0, 0, 1280, 800);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        TempDir dir;
        dir.Write("setting.txt", "1\r\n30\r\n50\r\n"); // stays above the window it lets clicks through to
        FakeQuotes quotes;
        auto form = ShowTicker(dir, quotes);
        QVERIFY(form);

        const QPoint beside = form->mapToGlobal(QPoint(600, 4));
        Click(beside, 1);
        QTRY_COMPARE(below.presses, 1);

        // On a pixel of text: the ticker takes it, and a right click opens the menu every time.
        const QRegion shape = form->mask();
        QVERIFY(!shape.isEmpty());
        const QPoint onText = form->mapToGlobal(shape.begin()->center());
        QSignalSpy shown(form->PopupMenu1, &QMenu::aboutToShow);
        for (int i = 0; i < 2; ++i) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(onText.x()), QString::number(onText.y()), QStringLiteral("mousedown"), QStringLiteral("3")});
            QTRY_COMPARE(shown.size(), i + 1);
            QTest::qWait(200); // a person's click, not a synthetic instant one
            Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("3")});
            QTest::qWait(200);
            QVERIFY(form->PopupMenu1->isVisible());
            form->PopupMenu1->close();
            QTRY_VERIFY(!form->PopupMenu1->isVisible());
        }
        QCOMPARE(below.presses, 1);
    }

    void oneCopyAtATime()
    {
        // The program keeps its files beside itself: run a copy from a folder of its own.
        TempDir dir;
        TempDir runtime;
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        const QString app = QString::fromStdString(dir.File("varnex-lumeo"));
        QVERIFY(QFile::copy(QStringLiteral(VARNEX_APP_PATH), app));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.Path()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        auto start = [&](QProcess& p) {
            p.setProcessEnvironment(env);
            p.start(app, {});
            return p.waitForStarted(5000);
        };

        QProcess first;
        QVERIFY(start(first));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(QStringLiteral("tr"), first.processId()).isEmpty(), 20000);

        QProcess second;
        QVERIFY(start(second));
        QStringList box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = WindowsNamed(QStringLiteral("提示！"), second.processId())).isEmpty(), 20000);
        QVERIFY(WindowsNamed(QStringLiteral("tr"), second.processId()).isEmpty());
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box.first()});
        Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), box.first(), QStringLiteral("Return")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(!dir.Exists("price.txt"));

        // A crash leaves no marker behind.
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        QVERIFY(start(third));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowsNamed(QStringLiteral("tr"), third.processId()).isEmpty(), 20000);

        // A kill ends it as its own quit does: the history is written, exit code 0.
        ::kill(pid_t(third.processId()), SIGTERM);
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(dir.Exists("price.txt"));
    }
};

VARNEX_QTEST_MAIN(TestX11Windows)
#include "TestX11Windows.moc"
