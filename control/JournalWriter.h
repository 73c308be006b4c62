#pragma once

#include "base/FileSystem.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace varnex::control {

// Appends records to the journal on a thread of its own, each one on the disk before the next is
// written, so that a slow disk never holds the windows. After the first failure it writes nothing
// more and says so once.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    explicit JournalWriter(QObject* parent = nullptr);
    // Finishes what is queued.
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void Start(base::fs::AppendOnlyFile file);
    void Append(std::string record);
    // Waits until everything queued is on the disk (or has failed), then closes the file.
    void Finish();

signals:
    void Failed(const QString& message);

private:
    void Run();

    std::optional<base::fs::AppendOnlyFile> m_file;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::string> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_failed = false;
    std::thread m_thread;
};

} // namespace varnex::control
