// Commands from other processes: through the real socket, to the program's own objects.

#include "UiTestSupport.h"

#include "app/CommandInbox.h"
#include "platform/CommandChannel.h"
#include "platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnex;
using varnex::testing::Shell;
using varnex::testing::TempDir;
using platform::Command;

namespace {

// The program's objects with a command server at a socket of the test's own.
struct Listening
{
    explicit Listening(const TempDir& dir, bool listenNow = true)
        : shell(dir)
        , inbox(std::make_unique<app::CommandInbox>(runtime.File("marker.socket")))
    {
        if (listenNow)
            Listen();
    }
    // The program takes its commands, those held until now first.
    void Listen() { shell.program.Listen(std::move(inbox)); }
    // Sends from another thread, as another process would, while this one runs its event loop.
    platform::SendResult Send(Command command)
    {
        auto sent = std::async(std::launch::async, [this, command] {
            std::string error;
            return platform::SendCommand(runtime.File("marker.socket"), command, error);
        });
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return sent.get();
    }
    // A raw connection, left to the test; the server takes it while the event loop runs.
    int Connect()
    {
        QCoreApplication::processEvents();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = runtime.File("marker.socket");
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? fd : (::close(fd), -1);
    }

    TempDir runtime;
    Shell shell;
    std::unique_ptr<app::CommandInbox> inbox;
};

// How many of these raw connections the program still holds open: the ones not yet ended from its side.
int HeldOpen(const std::vector<int>& connections)
{
    int held = 0;
    for (const int fd : connections) {
        char byte;
        if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN)
            ++held;
    }
    return held;
}

} // namespace

class TestCommandChannel : public QObject
{
    Q_OBJECT

private slots:
    void eachCommandIsTheActionOfItsName_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("refresh") << int(Command::Refresh);
        QTest::newRow("settings") << int(Command::Settings);
        QTest::newRow("show") << int(Command::Show);
        QTest::newRow("toggle") << int(Command::Toggle);
        QTest::newRow("quit") << int(Command::Quit);
    }

    void eachCommandIsTheActionOfItsName()
    {
        QFETCH(int, command);
        TempDir dir;
        Listening l(dir);
        QVERIFY(l.shell.Start());
        QVERIFY(l.shell.Settle());
        const size_t requests = l.shell.quotes.Requests();
        if (Command(command) == Command::Show)
            l.shell.ticker.hide();
        QCOMPARE(l.Send(Command(command)), platform::SendResult::Done);
        switch (Command(command)) {
        case Command::Refresh:
            QVERIFY(l.shell.quotes.WaitForRequests(requests + 1));
            break;
        case Command::Settings:
            QVERIFY(l.shell.settings.isVisible());
            break;
        case Command::Show:
            QVERIFY(l.shell.ticker.isVisible());
            break;
        case Command::Toggle:
            QVERIFY(!l.shell.ticker.isVisible());
            QCOMPARE(l.Send(Command::Toggle), platform::SendResult::Done);
            QVERIFY(l.shell.ticker.isVisible());
            break;
        case Command::Quit:
            // Answered once the history is on the disk.
            QVERIFY(dir.Exists("price.txt"));
            QVERIFY(!dir.Exists("price.journal"));
            break;
        }
        QCOMPARE(l.shell.quotes.Requests(), requests + (Command(command) == Command::Refresh ? 1 : 0));
    }

    // A command that comes while the program is still being built (a start-up error box shows)
    // is answered at once, and acted on once the program takes its commands.
    void aCommandBeforeTheProgramIsHeldUntilItIsThere()
    {
        TempDir dir;
        Listening l(dir, false);
        QVERIFY(l.shell.Start());
        QVERIFY(l.shell.Settle());
        l.shell.ticker.hide();
        QCOMPARE(l.Send(Command::Show), platform::SendResult::Done);
        QCoreApplication::processEvents();
        QVERIFY(!l.shell.ticker.isVisible());
        l.Listen();
        QVERIFY(!l.shell.ticker.isVisible()); // from the event loop, not inside the call
        QCoreApplication::processEvents();
        QVERIFY(l.shell.ticker.isVisible());
        // Later ones as they come.
        QCOMPARE(l.Send(Command::Toggle), platform::SendResult::Done);
        QVERIFY(!l.shell.ticker.isVisible());
    }

    // An action that opens a modal box runs an event loop of its own, longer than a client is
    // given to speak: the client is answered all the same once the box is closed, and nothing
    // touches it after it was let go.
    void aModalLoopInTheActionOutlastsTheClientsTime()
    {
        TempDir dir;
        Listening listening(dir, false);
        int loops = 0;
        listening.inbox->DeliverTo(&listening.shell.program.actions, [&](Command command) {
            listening.shell.program.actions.Perform(command);
            QEventLoop modal;
            QTimer::singleShot(2500, &modal, &QEventLoop::quit); // past the 2 s a client has
            modal.exec();
            ++loops;
        });
        const int client = listening.Connect();
        QVERIFY(client >= 0);
        QVERIFY(::send(client, "show\n", 5, MSG_NOSIGNAL) == 5);
        QTRY_COMPARE_WITH_TIMEOUT(loops, 1, 10000);
        // Answered, and closed from the program's side: held nowhere any more.
        char answer[8] = {};
        QCOMPARE(::recv(client, answer, sizeof answer, MSG_DONTWAIT), ssize_t(3));
        QCOMPARE(QByteArray(answer), QByteArray("ok\n"));
        QCOMPARE(HeldOpen({client}), 0);
        ::close(client);
        QCOMPARE(listening.Send(Command::Show), platform::SendResult::Done);
    }

    // Without a runtime folder of the session, a shared folder that is not private to this user
    // (another user made it first) is never used for the marker: one in the user's cache is.
    void aForeignSharedFolderIsNotUsed()
    {
        TempDir sharedDir;
        TempDir cacheDir;
        const auto withoutSlash = [](const std::string& path) { return path.substr(0, path.size() - 1); };
        const std::string shared = withoutSlash(sharedDir.Path());
        const std::string cache = withoutSlash(cacheDir.Path());
        const std::string foreign = shared + "/varnex-" + std::to_string(::getuid());
        QVERIFY(::mkdir(foreign.c_str(), 0777) == 0);
        QVERIFY(::chmod(foreign.c_str(), 0777) == 0);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache));
        const std::string chosen = platform::UserRuntimeDirectory(shared);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qunsetenv("XDG_CACHE_HOME");
        QCOMPARE(chosen, cache + "/varnex-" + std::to_string(::getuid()));
        struct stat info {};
        QVERIFY(::stat(chosen.c_str(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        // Its own private one is used when it is there.
        QVERIFY(::chmod(foreign.c_str(), 0700) == 0);
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(platform::UserRuntimeDirectory(shared), foreign);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }

    void nothingListensNothingRuns()
    {
        TempDir runtime;
        std::string error;
        QCOMPARE(platform::SendCommand(runtime.File("none.socket"), Command::Quit, error), platform::SendResult::NotRunning);
        // A socket left by a copy that was killed.
        {
            platform::CommandServer gone(runtime.File("left.socket"));
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, runtime.File("left.socket").c_str());
        QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        ::close(fd); // bound, never listened: refused
        QCOMPARE(platform::SendCommand(runtime.File("left.socket"), Command::Show, error), platform::SendResult::NotRunning);
        platform::CommandServer next(runtime.File("left.socket")); // and taken over by the next copy
    }

    // Idle clients, garbage, a flood: the event loop is never held and a later command still works.
    void badClientsHoldNothing()
    {
        TempDir dir;
        Listening l(dir);
        QVERIFY(l.shell.Start());
        QVERIFY(l.shell.Settle());
        const size_t requests = l.shell.quotes.Requests();
        QElapsedTimer sinceTick;
        qint64 worstGap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, sinceTick.restart());
        });
        sinceTick.start();
        tick.start(5);

        std::vector<int> idle;
        for (int i = 0; i < 50; ++i)
            if (const int fd = l.Connect(); fd >= 0)
                idle.push_back(fd);
        QVERIFY(idle.size() > 20);
        QTest::qWait(100);
        QVERIFY(HeldOpen(idle) <= 8);
        const int garbage = l.Connect();
        const std::string junk = "rm -rf /\nquit\n";
        QVERIFY(::send(garbage, junk.data(), junk.size(), MSG_NOSIGNAL) > 0);
        const int endless = l.Connect();
        const std::string noEnd(4096, 'r');
        (void)::send(endless, noEnd.data(), noEnd.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        QCOMPARE(l.Send(Command::Refresh), platform::SendResult::Done);
        QVERIFY(l.shell.quotes.WaitForRequests(requests + 1));
        // The idle ones are let go after a while; the junk did nothing (no quit: still answering).
        std::vector<int> all = idle;
        all.insert(all.end(), {garbage, endless});
        QTRY_COMPARE_WITH_TIMEOUT(HeldOpen(all), 0, 10000);
        QCOMPARE(l.Send(Command::Show), platform::SendResult::Done);
        QVERIFY(l.shell.ticker.isVisible());
        QVERIFY2(worstGap < 1000, qPrintable(QString::number(worstGap)));
        for (const int fd : idle)
            ::close(fd);
        ::close(garbage);
        ::close(endless);
    }

    // Only the same user is served: a peer of another uid that reaches the socket is dropped.
    void anotherUserIsRefused()
    {
        if (::getuid() != 0)
            QSKIP("needs root to be another user");
        TempDir dir;
        Listening l(dir);
        QVERIFY(l.shell.Start());
        QVERIFY(l.shell.Settle());
        const size_t requests = l.shell.quotes.Requests();
        // Open the way for the other user, so that only the server's own check stands.
        ::chmod(l.runtime.Path().c_str(), 0755);
        ::chmod(l.runtime.File("marker.socket").c_str(), 0666);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            std::string error;
            // Reached, and let go without an answer.
            const auto result = platform::SendCommand(l.runtime.File("marker.socket"), Command::Refresh, error);
            ::_exit(result == platform::SendResult::Failed && error == "the running copy did not answer" ? 0 : 4);
        }
        int status = 0;
        QDeadlineTimer deadline(10000);
        while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QTest::qWait(100);
        QCOMPARE(l.shell.quotes.Requests(), requests);
    }
};

VARNEX_QTEST_MAIN(TestCommandChannel)
#include "TestCommandChannel.moc"
