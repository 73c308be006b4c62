/*
 * Answers HTTP requests on a 127/8 address with whatever the caller's handler returns. The
 * constructor binds, listens and starts an acceptor thread, which gives each accepted connection a
 * worker; the worker cuts request heads from the byte stream, records them, calls the handler and
 * sends its reply. One mutex guards the stop flag, open descriptors, recorded requests and worker
 * list. Handlers run outside it, so several workers can be inside the same handler at once.
 */
#include "loopback/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace varnex::tools {

namespace {
constexpr size_t MaxRequestHead = 64 * 1024;

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // A send may take only part: 4 of 10 bytes leaves 6 for the next round. MSG_NOSIGNAL turns
        // a vanished peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}
} // namespace

std::string HttpResponse(const std::string& status, const std::string& body, const std::vector<std::string>& headers)
{
    std::string response = "HTTP/1.1 " + status + "\r\n";
    for (const auto& header : headers)
        response += header + "\r\n";
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    response += body;
    return response;
}

LoopbackServer::LoopbackServer(Handler handler, uint16_t port, const std::string& host)
    : m_handler(std::move(handler))
{
    in_addr bound {};
    if (::inet_pton(AF_INET, host.c_str(), &bound) != 1 || (ntohl(bound.s_addr) >> 24) != 127)
        throw std::runtime_error("not a loopback address: " + host);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr = bound;
    address.sin_port = htons(port);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 16) != 0) {
        // Saved first, as close may overwrite errno.
        const int error = errno;
        ::close(m_listenFd);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + std::to_string(error));
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, so a throw above leaves no running thread behind.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        // Released before the joins below: workers need this mutex to finish. The shutdowns wake
        // those blocked in recv or send.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_stopped.notify_all();
    ::shutdown(m_listenFd, SHUT_RDWR);
    // Joined before the workers, since the acceptor may still be adding to m_workers.
    m_acceptor.join();
    for (auto& worker : m_workers)
        worker.join();
    ::close(m_listenFd);
}

int LoopbackServer::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

std::vector<LoopbackRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LoopbackServer::WaitAllClosed(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_closed.wait_for(lock, timeout, [this] { return m_openFds.empty(); });
}

bool LoopbackServer::WaitStopped(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_stopped.wait_for(lock, timeout, [this] { return m_stopping; });
}

void LoopbackServer::AcceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken before looking at the flag, so a connection arriving during the stop is either
        // listed in time for the destructor's shutdown or closed here.
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const int connection = ++m_connections;
        m_openFds.push_back(fd);
        m_workers.emplace_back([this, fd, connection] { Serve(fd, connection); });
    }
}

void LoopbackServer::Serve(int fd, int connection)
{
    std::string buffer;
    bool open = true;
    while (open) {
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[4096];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            // Tested before appending, so the buffer can pass the limit by up to one chunk.
            if (got <= 0 || buffer.size() > MaxRequestHead) {
                open = false;
                break;
            }
            buffer.append(chunk, static_cast<size_t>(got));
        }
        if (!open)
            break;
        LoopbackRequest request;
        request.connection = connection;
        request.raw = buffer.substr(0, headEnd + 4);
        // What follows the empty line stays as the start of the next request.
        buffer.erase(0, headEnd + 4);
        const auto firstSpace = request.raw.find(' ');
        const auto secondSpace = request.raw.find(' ', firstSpace + 1);
        if (firstSpace != std::string::npos && secondSpace != std::string::npos)
            request.target = request.raw.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        {
            // Recorded before the handler runs, so requests left hanging are listed too.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }

        const LoopbackReply reply = m_handler(request);
        if (reply.hang) {
            WaitStopped(std::chrono::hours(24));
            break;
        }
        if (reply.dripInterval.count() > 0) {
            for (char byte : reply.bytes) {
                // The wait doubles as the pause: false means the interval passed, true that the
                // server is stopping.
                if (!SendAll(fd, &byte, 1) || WaitStopped(reply.dripInterval)) {
                    open = false;
                    break;
                }
            }
        } else if (!SendAll(fd, reply.bytes.data(), reply.bytes.size())) {
            break;
        }
        if (reply.close)
            break;
    }
    {
        // Closing and delisting under one lock keeps the destructor from shutting down a reused
        // descriptor number.
        std::lock_guard lock(m_mutex);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        std::erase(m_openFds, fd);
    }
    m_closed.notify_all();
}

} // namespace varnex::tools
