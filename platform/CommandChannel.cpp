#include "platform/CommandChannel.h"

#include "base/Logging.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnex::platform {

namespace {

constexpr size_t LongestMessage = 16;    // a word and its new line, with room to spare
constexpr int ClientTimeMs = 2000;       // to say what it wants
constexpr size_t MostOpenConnections = 8;

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("the socket path " + path + " is too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

std::string Errno(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

std::string CommandSocketPath(const std::string& markerPath)
{
    const std::string suffix = ".lock";
    const bool marked = markerPath.size() > suffix.size() && markerPath.ends_with(suffix);
    return (marked ? markerPath.substr(0, markerPath.size() - suffix.size()) : markerPath) + ".socket";
}

struct CommandServer::Client
{
    base::FileDescriptor fd;
    QSocketNotifier* readable = nullptr;
    QTimer* deadline = nullptr;
    std::string received;
};

CommandServer::CommandServer(std::string path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    const sockaddr_un address = AddressOf(m_path);
    m_fd.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_fd.IsOpen())
        throw std::runtime_error(Errno("cannot make a socket"));
    ::unlink(m_path.c_str()); // left by a copy that was killed; no other copy runs
    if (::bind(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_fd.Get(), static_cast<int>(MostOpenConnections)) != 0)
        throw std::runtime_error(Errno("cannot listen at " + m_path));
    ::chmod(m_path.c_str(), 0600);
    auto* acceptable = new QSocketNotifier(m_fd.Get(), QSocketNotifier::Read, this);
    connect(acceptable, &QSocketNotifier::activated, this, &CommandServer::Accept);
}

CommandServer::~CommandServer()
{
    while (!m_clients.empty())
        Drop(m_clients.front().get());
    ::unlink(m_path.c_str()); // the listening descriptor closes as the server goes
}

void CommandServer::Accept()
{
    for (;;) {
        base::FileDescriptor fd(::accept4(m_fd.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.IsOpen())
            return; // none left now (EAGAIN), or one that went away meanwhile
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
            // Only the same user: the connection closes here.
            if (!m_refusalLogged)
                qCWarning(base::LogCommands) << "refused a command connection from user" << peer.uid << "(pid" << peer.pid << ")";
            m_refusalLogged = true;
            continue;
        }
        if (m_clients.size() >= MostOpenConnections)
            Drop(m_clients.front().get());
        auto client = std::make_unique<Client>();
        Client* raw = client.get();
        raw->fd = std::move(fd);
        raw->readable = new QSocketNotifier(raw->fd.Get(), QSocketNotifier::Read, this);
        connect(raw->readable, &QSocketNotifier::activated, this, [this, raw] { Read(raw); });
        raw->deadline = new QTimer(this);
        raw->deadline->setSingleShot(true);
        connect(raw->deadline, &QTimer::timeout, this, [this, raw] { Drop(raw); });
        raw->deadline->start(ClientTimeMs);
        m_clients.push_back(std::move(client));
    }
}

void CommandServer::Read(Client* client)
{
    char bytes[LongestMessage];
    const ssize_t count = ::recv(client->fd.Get(), bytes, sizeof bytes, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        Drop(client);
        return;
    }
    client->received.append(bytes, static_cast<size_t>(count));
    const size_t end = client->received.find('\n');
    if (end == std::string::npos) {
        if (client->received.size() >= LongestMessage)
            Drop(client); // without end: not one of ours
        return;
    }
    const std::optional<Command> command = CommandNamed(std::string_view(client->received).substr(0, end));
    if (!command) {
        Drop(client);
        return;
    }
    // The action may open a modal box, whose event loop runs this client's deadline and anything
    // else, this server's end included: the client leaves the list first, and only this call
    // answers and closes it.
    const std::unique_ptr<Client> sender = Detach(client);
    m_refusalLogged = false;
    qCDebug(base::LogCommands) << "command" << CommandWord(*command).data();
    emit Received(*command);
    // Small enough for any socket buffer: never waits.
    (void)::send(sender->fd.Get(), "ok\n", 3, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::unique_ptr<CommandServer::Client> CommandServer::Detach(Client* client)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->get() != client)
            continue;
        // Either may be the sender of what is running now.
        client->readable->setEnabled(false);
        client->readable->deleteLater();
        client->deadline->stop();
        client->deadline->deleteLater();
        std::unique_ptr<Client> detached = std::move(*it);
        m_clients.erase(it);
        return detached;
    }
    return nullptr;
}

void CommandServer::Drop(Client* client)
{
    Detach(client); // and its connection closes
}

SendResult SendCommand(const std::string& path, Command command, std::string& error, int answerTimeMs)
{
    sockaddr_un address{};
    try {
        address = AddressOf(path);
    } catch (const std::exception& e) {
        error = e.what();
        return SendResult::Failed;
    }
    const base::FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int fd = connection.Get();
    if (fd < 0) {
        error = Errno("cannot make a socket");
        return SendResult::Failed;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int reason = errno;
        if (reason == ENOENT || reason == ECONNREFUSED)
            return SendResult::NotRunning;
        errno = reason;
        error = Errno("cannot reach the running copy at " + path);
        return SendResult::Failed;
    }
    const std::string message = std::string(CommandWord(command)) + "\n";
    std::string answer;
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size())) {
        pollfd wait{fd, POLLIN, 0};
        char bytes[8];
        while (answer.find('\n') == std::string::npos && ::poll(&wait, 1, answerTimeMs) > 0) {
            const ssize_t count = ::recv(fd, bytes, sizeof bytes, 0);
            if (count <= 0)
                break;
            answer.append(bytes, static_cast<size_t>(count));
        }
    }
    if (answer != "ok\n") {
        error = "the running copy did not answer";
        return SendResult::Failed;
    }
    return SendResult::Done;
}

} // namespace varnex::platform
