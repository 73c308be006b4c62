#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace varnex::testing {

// Runs the event loop until done() holds, looking again each time sender emits signal: woken by
// the signal, never polling. timeoutMs only bounds a test that would otherwise hang.
template <typename Sender, typename Signal>
bool WaitForSignal(const Sender* sender, Signal signal, const std::function<bool()>& done, int timeoutMs = 5000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    guard.start(timeoutMs);
    loop.exec();
    return done();
}

} // namespace varnex::testing
