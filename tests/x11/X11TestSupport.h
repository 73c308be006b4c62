#pragma once
// What the real-window tests share: the generous wait, helper programs, and the program itself
// in a folder of its own.

#include "TempDir.h"

#include "loopback/LoopbackServer.h"
#include "quote-sim/QuoteSimulator.h"
#include "varnex/BuildConfig.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <optional>

namespace varnex::testing {

// A loaded machine can stall for seconds: every wait for the screen, a helper program or the
// program under test ends as soon as its condition holds, and fails only after this long.
constexpr int ScreenWait = 30000;

// Runs a helper program (xdotool) and returns what it printed.
// The title the ticker's window is found by.
inline QString TickerTitle()
{
    return QString::fromUtf8(config::TickerWindowTitle.data(), qsizetype(config::TickerWindowTitle.size()));
}

inline QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(ScreenWait);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Window ids with this exact name, as xdotool finds them.
inline QStringList WindowsNamed(const QString& name, qint64 pid = 0)
{
    QStringList args{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
    if (pid)
        args << QStringLiteral("--pid") << QString::number(pid);
    args << QStringLiteral("--name") << QStringLiteral("^%1$").arg(QRegularExpression::escape(name));
    return Run(QStringLiteral("xdotool"), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// x, y, width and height of a window, as xdotool reads them.
inline QRect WindowRect(const QString& id)
{
    const QString out = Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    QRect rect;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const auto parts = line.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const int value = parts[1].toInt();
        if (parts[0] == QLatin1String("X"))
            rect.moveLeft(value);
        else if (parts[0] == QLatin1String("Y"))
            rect.moveTop(value);
        else if (parts[0] == QLatin1String("WIDTH"))
            rect.setWidth(value);
        else if (parts[0] == QLatin1String("HEIGHT"))
            rect.setHeight(value);
    }
    return rect;
}

// The program, copied to a folder of its own (it keeps its files beside itself), with a private
// runtime folder for its single-instance marker.
struct ProgramCopy
{
    ProgramCopy()
    {
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        app = QString::fromStdString(dir.File("varnex-lumeo"));
        copied = QFile::copy(QStringLiteral(VARNEX_APP_PATH), app);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.Path()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    bool Start(QProcess& process, const QStringList& arguments = {}) const
    {
        process.setProcessEnvironment(env);
        process.start(app, arguments);
        return process.waitForStarted(ScreenWait);
    }

    TempDir dir;
    TempDir runtime;
    QString app;
    bool copied = false;
    QProcessEnvironment env;
};

// The program's own command line, next to the running copy; its exit code and what it said.
inline int Command(const ProgramCopy& copy, const QString& option, QString* said = nullptr)
{
    QProcess command;
    copy.Start(command, {option});
    command.waitForFinished(ScreenWait);
    if (said)
        *said = QString::fromLocal8Bit(command.readAllStandardError()).trimmed();
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
}

// The ticker's visible window, if any.
inline std::optional<QRect> TickerRect(const QProcess& ticker)
{
    const QStringList windows = WindowsNamed(TickerTitle(), ticker.processId());
    if (windows.isEmpty())
        return std::nullopt;
    return WindowRect(windows.front());
}

// A white window over the whole screen, so the digits' ink can be found.
struct Backdrop : QWidget
{
    Backdrop()
    {
        setStyleSheet(QStringLiteral("background: white"));
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
    }
};

// A point on the digits of a window: a black pixel of a screenshot, the test's white window behind it.
inline std::optional<QPoint> InkPoint(const QRect& area)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.valid(x, y) && qGray(shot.pixel(x, y)) < 40)
                return QPoint(x, y);
    return std::nullopt;
}

// A point of a top-level window on the screen, from the window's own place. (The toolkit's mapping
// of a top-level window can lag behind a window manager's move: it is not what is tested.)
inline QPoint OnScreen(const QWidget& window, const QPoint& local)
{
    return window.geometry().topLeft() + local;
}

// The simulator on a loopback port, replaying a path, counting the requests.
struct RecordedQuotes
{
    explicit RecordedQuotes(const char* path)
    {
        simulator.ReplayPaths(path);
    }
    QStringList HostOption() const { return {QStringLiteral("--quote-host"), QStringLiteral("127.0.0.1:%1").arg(server.Port())}; }

    tools::QuoteSimulator simulator{1};
    std::atomic<int> requests{0};
    tools::LoopbackServer server{[this](const tools::LoopbackRequest& request) {
        ++requests;
        return simulator.Handle(request);
    }};
};

} // namespace varnex::testing
