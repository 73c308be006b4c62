#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

namespace varnex::ui {

// Stocks marked for a while, so that an alert is not missed: each until its minute is up, or
// until they are all seen at once.
class StockMarks : public QObject
{
    Q_OBJECT
public:
    explicit StockMarks(QObject* parent = nullptr);

    void Mark(const QString& code);
    // Seen: every mark goes.
    void Clear();
    bool IsMarked(const QString& code) const { return m_marks.contains(code.toLower()); }

signals:
    void Changed();

private:
    // Drops the marks whose time is up and sleeps until the next one's.
    void Expire();

    QHash<QString, QDeadlineTimer> m_marks; // lower-case codes
    QTimer* m_timer;
};

} // namespace varnex::ui
