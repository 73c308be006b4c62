#pragma once

#include "net/HttpClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnex::control {

// A blocking GET and the way to cut it short from another thread. The GET returns the body
// bytes and throws on any failure (net::HttpError says which kind).
struct BlockingGet
{
    std::function<std::string(const std::string& url)> get;
    std::function<void()> abort; // may be empty: the GET then runs to its own limits
};

// Why a GET failed: the client's kind of failure (Other for any error not the client's), the
// reply's status for Kind::Status, and the message.
struct GetFailure
{
    net::HttpError::Kind kind = net::HttpError::Kind::Other;
    long status = 0;
    QString message;
};

// Runs one blocking GET at a time on a thread of its own and hands the outcome back, as a queued
// signal, on the thread that owns this object. Nothing here waits on the network.
class BackgroundGet : public QObject
{
    Q_OBJECT
public:
    // An empty get: an HTTP client of its own, which adds hostHeaders to its requests.
    explicit BackgroundGet(BlockingGet get, std::vector<net::HostHeader> hostHeaders = {}, QObject* parent = nullptr);
    // Stops and joins the thread.
    ~BackgroundGet() override;
    BackgroundGet(const BackgroundGet&) = delete;
    BackgroundGet& operator=(const BackgroundGet&) = delete;

    // Starts a GET; ignored while one is busy or after Stop.
    void Start(const std::string& url);
    // For quitting: cuts the running GET short and takes no more. The outcome of what ran is never
    // delivered. Returns at once.
    void Stop();

signals:
    // The body, or (succeeded false) why there is none.
    void Finished(bool succeeded, const QByteArray& body, const GetFailure& failure);

private:
    void Run();
    void Deliver(unsigned long long ticket, bool succeeded, const QByteArray& body, const GetFailure& failure);

    std::unique_ptr<net::HttpClient> m_client; // outlives the thread that uses it
    BlockingGet m_get;
    bool m_busy = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::string> m_pendingUrl;
    unsigned long long m_ticket = 0; // under m_mutex: which Start an outcome belongs to
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace varnex::control
