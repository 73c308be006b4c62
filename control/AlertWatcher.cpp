#include "control/AlertWatcher.h"

#include <ctime>

namespace varnex::control {

AlertWatcher::AlertWatcher(engine::DataFiles files, WallClock clock, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_clock(std::move(clock))
    , m_file(std::move(files), engine::AlertFileName, [this](const QByteArray& text) {
        const bool firstRead = !m_rulesRead;
        TakeRules(text);
        m_rulesRead = true;
        if (!m_loaded)
            return;
        // Rules read at last (the file could not be read at the start): the state kept for them
        // holds.
        if (firstRead)
            m_watch.KeepFired(m_firedText);
        KeepFiredState(); // rules saved: those that went are fired no more
    })
{
    connect(&m_file, &LineFileWatcher::ErrorReported, this, &AlertWatcher::ErrorReported);
}

void AlertWatcher::Load()
{
    m_file.Load();
    // The rules that fired in an earlier run stay fired, across a restart or a login, until they
    // re-arm; a later reading keeps the state the rules have now.
    if (!m_loaded) {
        m_loaded = true;
        try {
            m_firedText = m_files.LoadLineFile(engine::AlertStateFileName);
            m_watch.KeepFired(m_firedText);
        } catch (const std::exception& e) {
            emit ErrorReported(QString::fromLocal8Bit(e.what()));
        }
    }
    KeepFiredState();
}

void AlertWatcher::KeepFiredState()
{
    if (!m_rulesRead)
        return;
    std::string fired = m_watch.FiredText();
    if (fired == m_firedText)
        return;
    try {
        m_files.SaveLineFile(engine::AlertStateFileName, fired);
        m_firedText = std::move(fired);
    } catch (const std::exception& e) {
        if (!m_stateFailing) // once an episode: this is tried again after every refresh
            emit ErrorReported(QString::fromLocal8Bit(e.what()));
        m_stateFailing = true;
        return;
    }
    m_stateFailing = false;
}

void AlertWatcher::TakeRules(const QByteArray& text)
{
    std::vector<engine::AlertRule> rules;
    for (auto& line : engine::ReadAlertLines(std::string_view(text.constData(), static_cast<size_t>(text.size()))))
        if (line.item)
            rules.push_back(std::move(*line.item));
    m_watch.SetRules(std::move(rules));
}

void AlertWatcher::OnRefreshFinished(const engine::RefreshOutcome& outcome)
{
    if (!outcome.Updated() || m_watch.Rules().empty())
        return;
    const std::time_t now = m_clock().time_since_epoch().count();
    std::tm local{};
    localtime_r(&now, &local);
    const auto firings = m_watch.Check(outcome.lines, outcome.codes, outcome.decimalSeparator, local, m_clock());
    KeepFiredState();
    for (const auto& firing : firings) {
        const QString summary = QString::fromUtf8(firing.summary.c_str());
        // The title names the stock: its name, then the rule with its code.
        const QString title = firing.name.empty() ? summary : QString::fromStdString(firing.name) + QLatin1Char(' ') + summary;
        const QString englishTitle = firing.englishName.empty()
            ? QString()
            : QString::fromStdString(firing.englishName) + QLatin1Char(' ') + summary;
        emit Fired({summary, QString::fromStdString(firing.code), title, QString::fromLocal8Bit(firing.body.c_str()),
                    englishTitle, firing.compared});
    }
}

} // namespace varnex::control
