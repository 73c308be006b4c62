#include "control/BackgroundGet.h"

#include "net/HttpClient.h"

namespace varnex::control {

BackgroundGet::BackgroundGet(BlockingGet get, QObject* parent)
    : QObject(parent)
    , m_get(std::move(get))
    , m_thread([this] { Run(); })
{
}

BackgroundGet::~BackgroundGet()
{
    Stop();
    m_thread.join();
}

void BackgroundGet::Start(const std::string& url)
{
    if (m_busy)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        ++m_ticket;
        m_pendingUrl = url;
    }
    m_busy = true;
    m_wake.notify_all();
}

void BackgroundGet::Stop()
{
    m_busy = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
        ++m_ticket;
        m_pendingUrl.reset();
    }
    if (m_get.abort)
        m_get.abort();
    m_wake.notify_all();
}

void BackgroundGet::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pendingUrl; });
        if (m_stopping)
            return;
        const std::string url = std::move(*m_pendingUrl);
        m_pendingUrl.reset();
        const unsigned long long ticket = m_ticket;
        lock.unlock();

        bool succeeded = false;
        QByteArray body;
        QString error;
        engine::RefreshFailure failure{engine::RefreshFailure::Kind::Network, 0, 0, {}};
        try {
            const std::string bytes = m_get.get(url);
            body = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
            succeeded = true;
            failure.kind = engine::RefreshFailure::Kind::None;
        } catch (const net::HttpError& e) {
            error = QString::fromLocal8Bit(e.what());
            using Kind = net::HttpError::Kind;
            switch (e.GetKind()) {
            case Kind::CannotConnect:
                failure.kind = engine::RefreshFailure::Kind::CannotConnect;
                break;
            case Kind::HostNotFound:
                failure.kind = engine::RefreshFailure::Kind::HostNotFound;
                break;
            case Kind::TimedOut:
                failure.kind = engine::RefreshFailure::Kind::TimedOut;
                break;
            case Kind::Status:
                failure.kind = engine::RefreshFailure::Kind::HttpStatus;
                failure.status = e.Status();
                break;
            case Kind::Other:
                break;
            }
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("request failed");
        }
        QMetaObject::invokeMethod(
            this, [this, ticket, succeeded, body, error, failure] { Deliver(ticket, succeeded, body, error, failure); },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void BackgroundGet::Deliver(unsigned long long ticket, bool succeeded, const QByteArray& body, const QString& error,
                            const engine::RefreshFailure& failure)
{
    {
        std::lock_guard lock(m_mutex);
        if (ticket != m_ticket)
            return; // abandoned meanwhile
    }
    m_busy = false;
    emit Finished(succeeded, body, error, failure);
}

} // namespace varnex::control
