#include "control/AlertWatcher.h"

#include <ctime>

namespace varnex::control {

AlertWatcher::AlertWatcher(engine::DataFiles files, WallClock clock, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_clock(std::move(clock))
{
}

void AlertWatcher::Load()
{
    try {
        TakeRules(QByteArray::fromStdString(m_files.LoadAlertText()));
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
}

void AlertWatcher::Save(const QByteArray& text)
{
    if (text == m_text)
        return;
    try {
        m_files.SaveAlertText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        TakeRules(text);
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
}

void AlertWatcher::TakeRules(const QByteArray& text)
{
    std::vector<engine::AlertRule> rules;
    for (auto& line : engine::ReadAlertLines(std::string_view(text.constData(), static_cast<size_t>(text.size()))))
        if (line.rule)
            rules.push_back(std::move(*line.rule));
    m_watch.SetRules(std::move(rules));
    m_text = text;
}

void AlertWatcher::OnRefreshFinished(const engine::RefreshOutcome& outcome)
{
    if (!outcome.Updated() || m_watch.Rules().empty())
        return;
    const std::time_t now = m_clock().time_since_epoch().count();
    std::tm local{};
    localtime_r(&now, &local);
    for (const auto& firing : m_watch.Check(outcome.lines, outcome.codes, outcome.decimalSeparator, local)) {
        const QString summary = QString::fromUtf8(firing.summary.c_str());
        emit Fired({summary, QString::fromStdString(firing.code), summary, QString::fromLocal8Bit(firing.body.c_str())});
    }
}

} // namespace varnex::control
