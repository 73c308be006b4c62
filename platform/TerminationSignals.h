#pragma once

#include "base/FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

namespace varnex::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the event loop, so that a logout
// or a kill ends the program the same way its own "quit" does.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Received(int signalNumber);

private:
    void OnReadable();
    base::FileDescriptor m_readEnd;
    base::FileDescriptor m_writeEnd;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace varnex::platform
