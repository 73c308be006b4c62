#pragma once

#include "control/BackgroundGet.h"

#include <QObject>

#include <chrono>
#include <string>

class QTimer;

namespace varnex::control {

// Asks the maker's site once, a while after the start; the reply and any failure are ignored.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    // An empty get: a client of its own.
    VersionCheck(std::string url, BlockingGet get, std::chrono::milliseconds delay, QObject* parent = nullptr);

    // Abandons the request at once, or never makes it.
    void Stop();

private:
    std::string m_url;
    BackgroundGet m_fetch;
    QTimer* m_timer;
};

} // namespace varnex::control
