#pragma once
// A refresh timer that wakes only when the test fires it, and says what it was last asked.

#include "control/WakeTimer.h"

#include <chrono>
#include <optional>

namespace varnex::testing {

class FakeWakeTimer : public control::WakeTimer
{
public:
    void Repeat(std::chrono::milliseconds interval) override
    {
        repeating = interval;
        wakeAt.reset();
        ++repeatCalls;
    }
    void WakeAt(engine::market::Instant instant) override
    {
        repeating.reset();
        wakeAt = instant;
    }
    void Stop() override
    {
        repeating.reset();
        wakeAt.reset();
    }
    bool Active() const { return repeating || wakeAt; }
    // What the timer does at its time: a one-shot wake-up is used up.
    void Fire()
    {
        if (!repeating)
            wakeAt.reset();
        emit Woke();
    }

    std::optional<std::chrono::milliseconds> repeating;
    std::optional<engine::market::Instant> wakeAt;
    int repeatCalls = 0;
};

} // namespace varnex::testing
