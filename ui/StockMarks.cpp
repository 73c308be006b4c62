#include "ui/StockMarks.h"

#include <optional>

namespace varnex::ui {

StockMarks::StockMarks(QObject* parent, control::WallClock clock, std::unique_ptr<control::WakeTimer> timer)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : control::SystemWallClock())
    , m_timer(timer ? std::move(timer) : std::make_unique<control::SystemWakeTimer>())
{
    connect(m_timer.get(), &control::WakeTimer::Woke, this, &StockMarks::Expire);
}

void StockMarks::Mark(const QString& code)
{
    m_marks.insert(code.toLower(), m_clock() + MarkTime);
    Expire();
    emit Changed();
}

void StockMarks::Clear()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    m_timer->Stop();
    emit Changed();
}

void StockMarks::Expire()
{
    const engine::market::Instant now = m_clock();
    std::optional<engine::market::Instant> nextEnd;
    bool dropped = false;
    for (auto mark = m_marks.begin(); mark != m_marks.end();) {
        if (*mark <= now) {
            mark = m_marks.erase(mark);
            dropped = true;
            continue;
        }
        nextEnd = nextEnd ? std::min(*nextEnd, *mark) : *mark;
        ++mark;
    }
    if (nextEnd)
        m_timer->WakeAt(*nextEnd);
    else
        m_timer->Stop();
    if (dropped)
        emit Changed();
}

} // namespace varnex::ui
