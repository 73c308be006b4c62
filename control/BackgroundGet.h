#pragma once

#include "engine/QuoteRefresh.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace varnex::control {

// A blocking GET and the way to cut it short from another thread.
struct BlockingGet
{
    engine::HttpGet get;
    std::function<void()> abort; // may be empty: the GET then runs to its own limits
};

// Runs one blocking GET at a time on a thread of its own and hands the outcome back, as a queued
// signal, on the thread that owns this object. Nothing here waits on the network.
class BackgroundGet : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundGet(BlockingGet get, QObject* parent = nullptr);
    // Stops and joins the thread.
    ~BackgroundGet() override;
    BackgroundGet(const BackgroundGet&) = delete;
    BackgroundGet& operator=(const BackgroundGet&) = delete;

    // True from Start until Finished is delivered or the GET is abandoned.
    bool Busy() const { return m_busy; }
    // Starts a GET; ignored while one is busy or after Stop.
    void Start(const std::string& url);
    // For quitting: cuts the running GET short and takes no more. The outcome of what ran is never
    // delivered. Returns at once.
    void Stop();

signals:
    // failure says what kind of failure it was when the GET threw one of the client's errors.
    void Finished(bool succeeded, const QByteArray& body, const QString& error, const engine::RefreshFailure& failure);

private:
    void Run();
    void Deliver(unsigned long long ticket, bool succeeded, const QByteArray& body, const QString& error,
                 const engine::RefreshFailure& failure);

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
