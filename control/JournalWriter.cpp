#include "control/JournalWriter.h"

namespace varnex::control {

JournalWriter::JournalWriter(QObject* parent)
    : QObject(parent)
{
}

JournalWriter::~JournalWriter()
{
    Finish();
}

void JournalWriter::Start(base::fs::AppendOnlyFile file)
{
    Finish();
    std::lock_guard lock(m_mutex);
    m_file.emplace(std::move(file));
    m_stopping = false;
    m_failed = false;
    m_thread = std::thread([this] { Run(); });
}

void JournalWriter::Append(std::string record)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable() || m_stopping || m_failed)
            return;
        m_queue.push_back(std::move(record));
    }
    m_wake.notify_all();
}

void JournalWriter::Finish()
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stopping = true;
        m_wake.notify_all();
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
    }
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_file.reset();
}

void JournalWriter::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            m_idle.notify_all();
            return; // stopping, nothing left
        }
        const std::string record = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();
        QString error;
        try {
            m_file->AppendDurably(record);
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        lock.lock();
        m_writing = false;
        if (!error.isEmpty()) {
            m_failed = true;
            m_queue.clear();
            QMetaObject::invokeMethod(this, [this, error] { emit Failed(error); }, Qt::QueuedConnection);
        }
        m_idle.notify_all();
    }
}

} // namespace varnex::control
