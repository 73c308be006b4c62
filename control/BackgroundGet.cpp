#include "control/BackgroundGet.h"

namespace varnex::control {

namespace {

BlockingGet OrOwnClient(BlockingGet given, std::vector<net::HostHeader> hostHeaders,
                        std::unique_ptr<net::HttpClient>& client)
{
    if (given.get)
        return given;
    client = std::make_unique<net::HttpClient>(net::HttpLimits{}, std::move(hostHeaders));
    net::HttpClient* owned = client.get();
    return {[owned](const std::string& url) { return owned->Get(url); }, [owned] { owned->Abort(); }};
}

} // namespace

BackgroundGet::BackgroundGet(BlockingGet get, std::vector<net::HostHeader> hostHeaders, QObject* parent)
    : QObject(parent)
    , m_get(OrOwnClient(std::move(get), std::move(hostHeaders), m_client))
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
        GetFailure failure;
        try {
            const std::string bytes = m_get.get(url);
            body = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
            succeeded = true;
        } catch (const net::HttpError& e) {
            failure = {e.GetKind(), e.Status(), QString::fromLocal8Bit(e.what())};
        } catch (const std::exception& e) {
            failure.message = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure.message = QStringLiteral("request failed");
        }
        QMetaObject::invokeMethod(
            this, [this, ticket, succeeded, body, failure] { Deliver(ticket, succeeded, body, failure); },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void BackgroundGet::Deliver(unsigned long long ticket, bool succeeded, const QByteArray& body, const GetFailure& failure)
{
    {
        std::lock_guard lock(m_mutex);
        if (ticket != m_ticket)
            return; // abandoned meanwhile
    }
    m_busy = false;
    emit Finished(succeeded, body, failure);
}

} // namespace varnex::control
