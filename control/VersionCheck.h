#pragma once

#include "control/BackgroundGet.h"
#include "control/WakeTimer.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <string>

namespace varnex::control {

// Asks the maker's site once, a while after the start; the reply and any failure are ignored.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    // An empty get: a client of its own; no timer: the system's.
    VersionCheck(std::string url, BlockingGet get, std::unique_ptr<WakeTimer> timer, std::chrono::milliseconds delay,
                 QObject* parent = nullptr);

    // Abandons the request at once, or never makes it.
    void Stop();

private:
    std::string m_url;
    BackgroundGet m_fetch;
    std::unique_ptr<WakeTimer> m_timer;
};

} // namespace varnex::control
