#include "control/TickerController.h"

#include "base/ProgramInfo.h"
#include "engine/QuoteRefresh.h"
#include "varnex/BuildConfig.h"

#include <QCoreApplication>

#include <algorithm>

namespace varnex::control {

namespace {

std::string OrDefault(std::string given, std::string_view fallback)
{
    return given.empty() ? std::string(fallback) : std::move(given);
}

Autostart AutostartFor(const ControllerSetup& setup)
{
    const QString entry = !setup.autostartEntry.isEmpty() ? setup.autostartEntry
        : Autostart::EntryPathFor(base::TextOf(config::AppId));
    const QStringList command = !setup.autostartCommand.isEmpty() ? setup.autostartCommand
                                                                  : QStringList{QCoreApplication::applicationFilePath()};
    return Autostart(entry, command);
}

// Every service of the table, in its order, each at its own host: the one the run names for it,
// else its default, unless the run is held to the ones it names.
std::vector<QuoteSource> QuoteSourcesFor(const engine::NamedHosts& hosts)
{
    std::vector<QuoteSource> sources;
    for (const engine::QuoteService& service : engine::QuoteServices()) {
        if (const std::string* named = hosts.BaseUrlOf(service))
            sources.push_back({&service, *named});
        else if (!hosts.heldToNamed)
            sources.push_back({&service, engine::QuoteBaseUrlFor(service, service.defaultHost)});
    }
    return sources;
}

} // namespace

void KeepWhatFaultyLinesShowed(std::vector<engine::QuoteLine>& lines, const std::vector<engine::QuoteLine>& shown)
{
    for (engine::QuoteLine& line : lines) {
        if (!line.Faulty())
            continue;
        const auto before = std::find_if(shown.begin(), shown.end(),
                                         [&line](const engine::QuoteLine& earlier) { return earlier.code == line.code; });
        if (before == shown.end() || before->state == engine::QuoteLine::State::Missing)
            continue;
        line.percent = before->percent;
        line.direction = before->direction;
        line.shown = before->shown;
        if (line.name.empty())
            line.name = before->name;
    }
}

TickerController::TickerController(ControllerSetup setup, QObject* parent)
    : QObject(parent)
    , m_clock(setup.clock)
    , m_history(setup.files)
    , m_settingsFiles(setup.files, AutostartFor(setup))
    , m_pages(m_settingsFiles, m_settings)
    , m_feed(setup.files, QuoteSourcesFor(setup.quoteHosts), std::move(setup.quoteGet), m_history)
    , m_refreshTimer(setup.refreshTimer ? std::move(setup.refreshTimer) : std::make_unique<SystemWakeTimer>())
    , m_statusTimer(setup.statusTimer ? std::move(setup.statusTimer) : std::make_unique<SystemWakeTimer>())
    , m_scheduler(*m_refreshTimer, setup.clock)
    , m_status(setup.clock, *m_statusTimer)
    , m_versionCheck(OrDefault(std::move(setup.versionCheckUrl), config::VersionCheckUrl), std::move(setup.versionGet),
                     std::move(setup.versionTimer), setup.versionCheckDelay)
{
    m_feed.SetDecimalSeparator(setup.decimalSeparator);
    connect(&m_history, &HistoryKeeper::ErrorReported, this, &TickerController::ErrorReported);
    connect(&m_feed, &QuoteFeed::CodeLinesRead, this, &TickerController::TickerLayoutChanged);
    connect(&m_feed, &QuoteFeed::Finished, this, &TickerController::OnRefreshFinished);
    connect(&m_scheduler, &RefreshScheduler::RefreshDue, this, [this] { Reported([this] { Refresh(true); }); });
    connect(&m_scheduler, &RefreshScheduler::Woke, &m_status, &TickerStatus::Update);
    connect(&m_scheduler, &RefreshScheduler::ClosedUntil, &m_status, &TickerStatus::SetClosedUntil);
    connect(&m_scheduler, &RefreshScheduler::Reopened, &m_status, &TickerStatus::ClearClosed);
    connect(&m_status, &TickerStatus::Changed, this, &TickerController::TickerStateChanged);
    m_scheduler.Apply(m_settings);
}

TickerController::~TickerController()
{
    m_feed.Stop();
    m_versionCheck.Stop();
}

bool TickerController::Reported(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void TickerController::Start()
{
    m_starting = true;
    ApplySettings();
    if (m_starting && !m_feed.Busy()) {
        m_starting = false;
        emit Started();
    }
}

std::optional<EditableSettings> TickerController::ReadEditableSettings()
{
    return m_pages.Read([this](const QString& message) { emit ErrorReported(message); });
}

void TickerController::ApplySaved()
{
    if (const std::optional<engine::TickerSettings> saved = m_pages.TakeSaved()) {
        Reported([&] {
            Apply(*saved);
            Refresh();
        });
    }
}

bool TickerController::RefreshNow()
{
    return Reported([this] { Refresh(); });
}

void TickerController::ApplySettings()
{
    Reported([this] {
        engine::TickerSettings read = m_settings;
        try {
            m_settingsFiles.ReadOnto(read);
        } catch (...) {
            Apply(read); // the lines before the missing one count; no refresh
            throw;
        }
        Apply(read);
        Refresh();
    });
}

void TickerController::SaveSettings(const QByteArray& codeText, const engine::TickerSettings& settings,
                                    bool startAtLogin)
{
    Reported([&] {
        // A null text: the list was not changed, and an edit of the file made meanwhile stays.
        const auto codes = codeText.isNull()
            ? std::nullopt
            : std::optional<std::string_view>(std::in_place, codeText.constData(), static_cast<size_t>(codeText.size()));
        m_settingsFiles.Save(codes, settings, startAtLogin, &m_settings);
        emit SettingsSaved();
        Apply(settings);
        Refresh();
    });
}

void TickerController::Apply(const engine::TickerSettings& settings)
{
    const engine::SettingChanges changed =
        m_settingsApplied ? engine::ChangedSettings(m_settings, settings) : engine::SettingChanges::All();
    m_settings = settings;
    m_settingsApplied = true;
    m_feed.SetChoice(settings.quoteSource);
    m_scheduler.Apply(settings);
    m_status.Apply(settings);
    emit SettingsChanged(settings, changed);
}

void TickerController::Refresh(bool timed)
{
    // Refreshes never overlap; settings applied meanwhile take effect from the next one.
    if (m_quitting || m_feed.Busy())
        return;
    // One that fails before its request (an unreadable code list) counts as one too, so that the
    // plan moves on instead of trying again at once.
    m_scheduler.RefreshStarted();
    m_feed.Refresh(timed);
    // The code list was read again: its markets are the ones whose hours count.
    auto markets = engine::MarketsOfCodes(m_feed.Codes());
    m_scheduler.SetMarkets(markets);
    m_status.SetMarkets(std::move(markets));
    // Until the first quotes arrive the codes show with the prices the history recorded for them
    // (offline, the only ones there are), so that the ticker is seen (and its tooltip found) at a
    // glance.
    if (!m_quotesShown && m_feed.Busy()) {
        std::vector<engine::QuoteLine> lines =
            engine::RecordedLines(m_history.History(), m_feed.Codes(), m_feed.DecimalSeparator());
        for (engine::QuoteLine& line : lines)
            if (!line.shown.empty())
                line.recordedBy = m_history.RecordedBy();
        m_shownLines = lines;
        emit TickerLinesChanged(lines);
        emit RecordedShown(lines);
    }
}

void TickerController::OnRefreshFinished(const engine::RefreshOutcome& outcome)
{
    if (outcome.Updated()) {
        m_quotesShown = true;
        std::vector<engine::QuoteLine> lines = outcome.lines;
        KeepWhatFaultyLinesShowed(lines, m_shownLines);
        m_shownLines = lines;
        emit TickerLinesChanged(lines);
    }
    m_scheduler.RefreshEnded(outcome);
    m_status.RefreshEnded(outcome);
    emit RefreshFinished(outcome);
    if (m_starting) {
        m_starting = false;
        emit Started();
    }
}

void TickerController::Quit()
{
    m_quitting = true;
    m_scheduler.Stop();
    m_statusTimer->Stop();
    m_feed.Stop();
    m_versionCheck.Stop();
    m_history.SaveOnce();
}

} // namespace varnex::control
