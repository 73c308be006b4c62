#pragma once

#include "control/Autostart.h"
#include "control/BackgroundGet.h"
#include "control/JournalWriter.h"
#include "engine/DataFiles.h"
#include "engine/MarketClock.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "engine/Settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace varnex::net {
class HttpClient;
}

namespace varnex::control {

// What the controller is given. Tests replace the data directory, the GETs and the timings.
struct ControllerSetup
{
    engine::DataFiles files;
    BlockingGet quoteGet;        // empty get: the controller's own quote client
    BlockingGet versionGet;      // empty get: the controller's own version client
    std::string quoteBaseUrl;    // empty: the build's quote service
    std::string versionCheckUrl; // empty: the build's web site
    int versionCheckDelayMs = 10000;
    char decimalSeparator = '.';
    QString autostartEntry;       // empty: the user's autostart folder, under the desktop id
    QStringList autostartCommand; // empty: this executable, without options
    std::function<engine::market::Instant()> clock; // empty: the system's wall clock
};

// One line saying why a refresh left the text as it was, for a person.
QString RefreshFailureText(const engine::RefreshOutcome& outcome);

// What the settings dialog starts from: the code list and the settings as the files hold them.
struct EditableSettings
{
    engine::LineList codes;
    engine::TickerSettings settings;
};

// Owns the price history, the data files, both HTTP clients, both timers and the settings in force.
// The views render what it announces and forward the user's actions; it shows nothing itself.
// At most one quote request is in flight; its reply is applied here, on the owner's thread.
class TickerController : public QObject
{
    Q_OBJECT
public:
    explicit TickerController(ControllerSetup setup = {}, QObject* parent = nullptr);
    // Stops both transfers and writes "price.txt" if Quit has not.
    ~TickerController() override;

    // Clears away what saves killed halfway left, loads "price.txt" when it exists and takes in
    // the journal of a run that did not end cleanly, then journals every refresh from now on.
    // A "price.txt" that cannot be read is reported and never overwritten; its journal is kept.
    void LoadHistory();
    // The start-up: applies "setting.txt" and makes the first refresh; Started follows once that
    // refresh has finished or failed (at once when no request was made).
    void Start();
    // The files as the settings dialog shows them. A failure is reported; what was read before it
    // is returned (nothing when the code list could not be read).
    std::optional<EditableSettings> ReadEditableSettings();

    const engine::PriceHistory& History() const { return m_history; }
    const engine::TickerSettings& Settings() const { return m_settings; }
    bool RefreshInFlight() const { return m_quoteFetch->Busy(); }
    int RefreshIntervalMs() const { return engine::RefreshIntervalMs(m_settings.refresh); }
    // Whether the digits are stale: the last refresh failed, or (refreshing only while the market
    // trades) the market is open and the text is older than three refresh intervals.
    bool IsStale() const { return m_stale; }
    QString ToolTip() const { return m_toolTip; }
    // Whether the autostart entry exists.
    bool StartsAtLogin() const { return m_autostart.IsOn(); }

public slots:
    // "刷新价格": a refresh unless one is in flight. False when it failed before any request.
    bool RefreshNow();
    // Re-reads "setting.txt", applies it and refreshes.
    void ApplySettings();
    // Writes "code.txt" and "setting.txt" and makes or removes the autostart entry, then applies
    // the settings and refreshes. SettingsSaved follows only when all that was written.
    void SaveSettings(const QByteArray& codeText, const engine::TickerSettings& settings, bool startAtLogin);
    // Abandons any transfer at once, stops the timers, writes "price.txt" and removes the journal.
    void Quit();
    void SetDecimalSeparator(char separator) { m_decimalSeparator = separator; }
    // Writes "price.txt" now and then removes the journal; later calls do nothing. Without
    // reporting, a failure is dropped (at exit the display may already be gone). The journal
    // stays whenever "price.txt" could not be written.
    void SaveHistoryOnce(bool reportErrors = true);

signals:
    // The text, and each line's direction: +1 when its percent change is above zero, -1 below, 0 else.
    void TickerTextChanged(const QByteArray& text, const QList<int>& directions);
    // The colour choice and the outline in force.
    void TickerLookChanged(engine::TextColour colour, bool outline);
    // At the start of each refresh: the code list's line count and the text size in force.
    void TickerLayoutChanged(int codeLines, int fontPoints);
    void StayOnTopChanged(bool onTop);
    // The end of each refresh that got as far as the code list.
    void RefreshFinished(const engine::RefreshOutcome& outcome);
    // The digits' state: stale or not, and the tooltip that says since when and why.
    void TickerStateChanged(bool stale, const QString& toolTip);
    void Started();
    void SettingsSaved();
    // A failure for the general error report.
    void ErrorReported(const QString& message);

private:
    bool Reported(const std::function<void()>& action);
    void Refresh();
    void Apply(const engine::TickerSettings& settings);
    void OnRefreshTimer();
    void OnVersionCheckTimer();
    void OnQuoteFinished(bool succeeded, const QByteArray& body, const QString& error,
                         const engine::RefreshFailure& failure);
    void PlanTimer();
    void UpdateTickerState();
    engine::market::Instant Now() const;
    std::chrono::seconds IntervalSeconds() const;
    void FinishRefresh(const engine::RefreshOutcome& outcome);
    void OpenJournal();
    void OnJournalFailed(const QString& message);

    engine::DataFiles m_files;
    std::string m_quoteBaseUrl;
    std::string m_versionCheckUrl;
    char m_decimalSeparator = '.';
    engine::PriceHistory m_history;
    engine::TickerSettings m_settings;
    bool m_historyUnreadable = false;
    bool m_historySaved = false;
    bool m_starting = false;
    bool m_quitting = false;
    bool m_journalFailureReported = false;
    Autostart m_autostart;
    std::function<engine::market::Instant()> m_clock;
    engine::market::Instant m_lastRefreshAt{};           // the start of the last request
    std::optional<engine::market::Instant> m_lastSuccessAt;
    std::optional<engine::RefreshOutcome> m_lastFailure; // the last refresh's, if it failed
    bool m_stale = false;
    QString m_toolTip;
    JournalWriter m_journal;

    // The clients outlive the threads that use them.
    std::unique_ptr<net::HttpClient> m_quoteClient;
    std::unique_ptr<net::HttpClient> m_versionClient;
    std::unique_ptr<BackgroundGet> m_quoteFetch;
    std::unique_ptr<BackgroundGet> m_versionFetch;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_versionCheckTimer = nullptr;
};

} // namespace varnex::control
