#pragma once

#include "control/WakeTimer.h"
#include "engine/QuoteRefresh.h"
#include "engine/Settings.h"

#include <QObject>

#include <optional>
#include <string>

namespace varnex::control {

// Why the last refresh left the text as it was.
struct FailedRefresh
{
    engine::RefreshFailure failure;
    std::string reason; // the failure's own message

    bool operator==(const FailedRefresh& other) const
    {
        return failure.kind == other.failure.kind && failure.status == other.failure.status
            && failure.line == other.failure.line && failure.code == other.failure.code && reason == other.reason;
    }
};

// The digits' state, as data: whether they are stale, since when they are current, why the last
// refresh failed, and when the market opens next while it is closed (refreshing only while it trades).
struct TickerState
{
    bool stale = false;
    std::optional<engine::market::Instant> lastSuccess;
    std::optional<FailedRefresh> lastFailure;
    std::optional<engine::market::Instant> nextOpen;

    bool operator==(const TickerState&) const = default;
};

// Follows the refreshes and the clock. Stale: no refresh has succeeded yet, the last one failed, or (refreshing only while
// the market trades) the market is open, not closed for the day, and the text is older than three
// refresh intervals. It sleeps until the next instant its state can change by time alone.
class TickerStatus : public QObject
{
    Q_OBJECT
public:
    TickerStatus(WallClock clock, WakeTimer& timer, QObject* parent = nullptr);

    const TickerState& State() const { return m_state; }

    void Apply(const engine::TickerSettings& settings);
    void RefreshEnded(const engine::RefreshOutcome& outcome);
    // A weekday holiday: closed until this opening, and the digits current all the same.
    void SetClosedUntil(engine::market::Instant opening);
    // Not closed today after all.
    void ClearClosed();
    // Looks at the clock again.
    void Update();

signals:
    void Changed(const control::TickerState& state);

private:
    // The state with its stale flag and market note worked out for now; announced when it changed.
    void Publish(TickerState next);

    WallClock m_clock;
    WakeTimer& m_timer;
    engine::TickerSettings m_settings;
    TickerState m_state;
    std::optional<engine::market::Instant> m_closedUntil;
};

} // namespace varnex::control
