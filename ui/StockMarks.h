#pragma once

#include "control/WakeTimer.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace varnex::ui {

// Stocks marked for a while, so that an alert is not missed: each until its minute is up, or
// until they are all seen at once.
class StockMarks : public QObject
{
    Q_OBJECT
public:
    // No clock or timer: the system's.
    explicit StockMarks(QObject* parent = nullptr, control::WallClock clock = {}, std::unique_ptr<control::WakeTimer> timer = {});

    static constexpr std::chrono::seconds MarkTime{60};

    void Mark(const QString& code);
    // Seen: every mark goes.
    void Clear();
    bool IsMarked(const QString& code) const { return m_marks.contains(code.toLower()); }

signals:
    void Changed();

private:
    // Drops the marks whose time is up and sleeps until the next one's.
    void Expire();

    control::WallClock m_clock;
    std::unique_ptr<control::WakeTimer> m_timer;
    QHash<QString, engine::market::Instant> m_marks; // lower-case codes, until when
};

} // namespace varnex::ui
