#pragma once

#include "control/BackgroundGet.h"
#include "control/HistoryKeeper.h"
#include "control/PageSaves.h"
#include "control/QuoteFeed.h"
#include "control/RefreshScheduler.h"
#include "control/SaveOutcome.h"
#include "control/SettingsFiles.h"
#include "control/TickerStatus.h"
#include "control/VersionCheck.h"
#include "control/WakeTimer.h"
#include "engine/QuoteService.h"
#include "engine/DataFiles.h"
#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnex::control {

// What the controller is given. Tests replace the data directory, the GETs, the clock and the timer.
struct ControllerSetup
{
    engine::DataFiles files;
    BlockingGet quoteGet;        // empty get: a quote client of its own
    BlockingGet versionGet;      // empty get: a version-check client of its own
    engine::NamedHosts quoteHosts; // none named: every service at its default host
    std::string versionCheckUrl; // empty: the build's web site
    std::chrono::milliseconds versionCheckDelay{10000};
    char decimalSeparator = '.';
    QString autostartEntry;       // empty: the user's autostart folder, under the desktop id
    QStringList autostartCommand; // empty: this executable, without options
    WallClock clock = SystemWallClock();
    std::unique_ptr<WakeTimer> refreshTimer; // empty: the system's
    std::unique_ptr<WakeTimer> statusTimer;  // empty: the system's
    std::unique_ptr<WakeTimer> versionTimer; // empty: the system's
};

// A line whose reply line was at fault shows what the ticker showed for its code before (grey,
// with the fault): its percent, prices and name. Nothing shown before: "CODE --".
void KeepWhatFaultyLinesShowed(std::vector<engine::QuoteLine>& lines, const std::vector<engine::QuoteLine>& shown);

// Wires the units that keep the history, plan the refreshes, fetch the quotes, follow the digits'
// state and check the version, and keeps the order of the start and the quit. The settings in
// force live here. The views render what it announces and forward the user's actions.
class TickerController : public QObject
{
    Q_OBJECT
public:
    explicit TickerController(ControllerSetup setup = {}, QObject* parent = nullptr);
    // Stops both transfers and writes "price.txt" if Quit has not.
    ~TickerController() override;

    // See HistoryKeeper::Load. The caller holds the single-instance marker.
    void LoadHistory() { m_history.Load(); }
    // The start-up: applies "setting.txt" and makes the first refresh; Started follows once that
    // refresh has finished or failed (at once when no request was made).
    void Start();
    // The files as the settings dialog shows them; see PageSaves::Read. A failure goes to the
    // general error report.
    std::optional<EditableSettings> ReadEditableSettings();
    // The dialog's pages save through these one at a time, each told how its own save went; what
    // they saved takes effect together at ApplySaved, with a single refresh.
    PageSaves& Pages() { return m_pages; }

    const engine::PriceHistory& History() const { return m_history.History(); }
    const engine::TickerSettings& Settings() const { return m_settings; }
    // The time now, on the clock the controller was given.
    engine::market::Instant Now() const { return m_clock(); }
    const TickerState& Status() const { return m_status.State(); }
    bool StartsAtLogin() const { return m_settingsFiles.StartsAtLogin(); }

public slots:
    // "刷新价格": a refresh unless one is in flight. False when it failed before any request.
    bool RefreshNow();
    // Re-reads "setting.txt", applies it and refreshes.
    void ApplySettings();
    // Writes "code.txt" (not for a null codeText: the list was not changed) and "setting.txt" and
    // makes or removes the autostart entry, then applies
    // the settings and refreshes. SettingsSaved follows only when all that was written.
    void SaveSettings(const QByteArray& codeText, const engine::TickerSettings& settings, bool startAtLogin);
    // After the dialog's pages saved: unless none of the code list and the settings was saved, the
    // settings as saved are applied and a refresh made.
    void ApplySaved();
    // Abandons any transfer at once, stops the timers, writes "price.txt" and removes the journal.
    void Quit();
    void SetDecimalSeparator(char separator) { m_feed.SetDecimalSeparator(separator); }
    // See HistoryKeeper::SaveOnce.
    void SaveHistoryOnce(bool reportErrors = true) { m_history.SaveOnce(reportErrors); }

signals:
    // The records of the lines the ticker shows now, one per line.
    void TickerLinesChanged(const std::vector<engine::QuoteLine>& lines);
    // Before the first reply: the lines of the prices the history recorded, just shown.
    void RecordedShown(const std::vector<engine::QuoteLine>& lines);
    // The settings in force, at the start and whenever they are applied.
    // The settings in force, and which of them this change touched (all of them the first time).
    void SettingsChanged(const engine::TickerSettings& settings, const engine::SettingChanges& changed);
    // At the start of each refresh: the code list's line count.
    void TickerLayoutChanged(int codeLines);
    // The end of each refresh that got as far as the code list.
    void RefreshFinished(const engine::RefreshOutcome& outcome);
    void TickerStateChanged(const control::TickerState& state);
    void Started();
    void SettingsSaved();
    // A failure for the general error report.
    void ErrorReported(const QString& message);

private:
    bool Reported(const std::function<void()>& action);
    // timed: on the plan, with nobody waiting for it (the first quote service, while it fails, is
    // tried again only in such a refresh).
    void Refresh(bool timed = false);
    void Apply(const engine::TickerSettings& settings);
    void OnRefreshFinished(const engine::RefreshOutcome& outcome);

    engine::TickerSettings m_settings;
    WallClock m_clock;
    bool m_starting = false;
    bool m_quitting = false;
    bool m_settingsApplied = false;
    bool m_quotesShown = false; // a refresh has shown quotes; before that the codes wait with "--"
    // The lines the ticker shows: a line whose reply line is at fault keeps what it showed.
    std::vector<engine::QuoteLine> m_shownLines;
    HistoryKeeper m_history;
    SettingsFiles m_settingsFiles;
    PageSaves m_pages;
    QuoteFeed m_feed;
    std::unique_ptr<WakeTimer> m_refreshTimer;
    std::unique_ptr<WakeTimer> m_statusTimer;
    RefreshScheduler m_scheduler;
    TickerStatus m_status;
    VersionCheck m_versionCheck;
};

} // namespace varnex::control
