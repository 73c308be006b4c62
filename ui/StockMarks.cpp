#include "ui/StockMarks.h"

#include <QTimer>

#include <algorithm>

namespace varnex::ui {

StockMarks::StockMarks(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("markTimer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StockMarks::Expire);
}

void StockMarks::Mark(const QString& code)
{
    constexpr int MarkMs = 60000;
    m_marks.insert(code.toLower(), QDeadlineTimer(MarkMs));
    Expire();
    emit Changed();
}

void StockMarks::Clear()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    m_timer->stop();
    emit Changed();
}

void StockMarks::Expire()
{
    qint64 nextEnd = -1;
    bool dropped = false;
    for (auto mark = m_marks.begin(); mark != m_marks.end();) {
        if (mark->hasExpired()) {
            mark = m_marks.erase(mark);
            dropped = true;
            continue;
        }
        const qint64 left = mark->remainingTime();
        nextEnd = nextEnd < 0 ? left : std::min(nextEnd, left);
        ++mark;
    }
    if (nextEnd >= 0)
        m_timer->start(static_cast<int>(nextEnd));
    else
        m_timer->stop();
    if (dropped)
        emit Changed();
}

} // namespace varnex::ui
