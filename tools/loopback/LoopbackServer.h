#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnex::tools {

struct LoopbackRequest
{
    int connection = 0;   // 1 for the first accepted connection, 2 for the next...
    std::string raw;      // the request head exactly as received, up to and including the empty line
    std::string target;   // the request target from the request line
};

struct LoopbackReply
{
    std::string bytes;                           // sent as they are
    bool close = false;                          // close the connection after sending
    bool hang = false;                           // send nothing and never answer
    std::chrono::milliseconds dripInterval{0};   // send byte by byte with this pause
};

// Serves a loopback address (127.0.0.1 unless told another of 127/8) on a port of its own (0 picks
// a free one), one thread per connection.
// Stops and joins everything in its destructor.
class LoopbackServer
{
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

    explicit LoopbackServer(Handler handler, uint16_t port = 0, const std::string& host = "127.0.0.1");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return m_port; }
    int ConnectionCount() const;
    // Waits until no connection is open any more; false when that takes longer than the timeout.
    bool WaitAllClosed(std::chrono::milliseconds timeout) const;
    std::vector<LoopbackRequest> Requests() const;

private:
    void AcceptLoop();
    void Serve(int fd, int connection);
    bool WaitStopped(std::chrono::milliseconds timeout);

    Handler m_handler;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    mutable std::condition_variable m_closed;
    bool m_stopping = false;
    int m_connections = 0;
    std::vector<int> m_openFds;
    std::vector<LoopbackRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

// "HTTP/1.1 <status>" with Content-Length and the body.
std::string HttpResponse(const std::string& status, const std::string& body,
                         const std::vector<std::string>& headers = {});

} // namespace varnex::tools
