#include "control/TickerController.h"

#include "engine/Errors.h"
#include "engine/FileSystem.h"
#include "engine/HistoryJournal.h"
#include "net/HttpClient.h"
#include "varnex/BuildConfig.h"

#include <QCoreApplication>
#include <QTimer>

namespace varnex::control {

namespace {

// The given GET, or one on the client, which is created for it.
BlockingGet OrClient(BlockingGet given, std::unique_ptr<net::HttpClient>& client)
{
    if (given.get)
        return given;
    client = std::make_unique<net::HttpClient>();
    net::HttpClient* owned = client.get();
    return {[owned](const std::string& url) { return owned->Get(url); }, [owned] { owned->Abort(); }};
}

} // namespace

TickerController::TickerController(ControllerSetup setup, QObject* parent)
    : QObject(parent)
    , m_files(std::move(setup.files))
    , m_quoteBaseUrl(setup.quoteBaseUrl.empty() ? std::string(config::QuoteBaseUrl) : std::move(setup.quoteBaseUrl))
    , m_versionCheckUrl(setup.versionCheckUrl.empty() ? std::string(config::VersionCheckUrl)
                                                      : std::move(setup.versionCheckUrl))
    , m_decimalSeparator(setup.decimalSeparator)
    , m_autostart(setup.autostartEntry.isEmpty()
                      ? Autostart::EntryPathFor(QString::fromLatin1(config::AppId.data(), static_cast<qsizetype>(config::AppId.size())))
                      : setup.autostartEntry,
                  setup.autostartCommand.isEmpty() ? QStringList{QCoreApplication::applicationFilePath()}
                                                   : setup.autostartCommand)
{
    m_quoteFetch = std::make_unique<BackgroundGet>(OrClient(std::move(setup.quoteGet), m_quoteClient));
    m_versionFetch = std::make_unique<BackgroundGet>(OrClient(std::move(setup.versionGet), m_versionClient));
    connect(m_quoteFetch.get(), &BackgroundGet::Finished, this, &TickerController::OnQuoteFinished);
    connect(&m_journal, &JournalWriter::Failed, this, &TickerController::OnJournalFailed);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setInterval(engine::RefreshIntervalMs(m_settings.refresh));
    connect(m_refreshTimer, &QTimer::timeout, this, &TickerController::OnRefreshTimer);
    m_versionCheckTimer = new QTimer(this);
    m_versionCheckTimer->setObjectName(QStringLiteral("versionCheckTimer"));
    m_versionCheckTimer->setInterval(setup.versionCheckDelayMs);
    connect(m_versionCheckTimer, &QTimer::timeout, this, &TickerController::OnVersionCheckTimer);
    m_refreshTimer->start();
    m_versionCheckTimer->start();
}

TickerController::~TickerController()
{
    m_quoteFetch->Stop();
    m_versionFetch->Stop();
    SaveHistoryOnce();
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

void TickerController::LoadHistory()
{
    // No other copy runs now (the caller holds the marker), so no save of anyone's is under way.
    m_files.RemoveSaveTemporaries();
    // A history that exists but cannot be read stays as it is on disk: writing this run's few
    // prices over it would destroy it.
    m_historyUnreadable = !Reported([this] { m_files.LoadPriceHistory(m_history); });
    OpenJournal();
}

void TickerController::OpenJournal()
{
    namespace fs = engine::fs;
    const std::string journalPath = m_files.PathOf(engine::JournalFileName);
    const std::string pricePath = m_files.PathOf(engine::PriceFileName);
    try {
        std::optional<engine::JournalContents> journal;
        if (fs::FileExists(journalPath))
            journal = engine::ReadJournal(fs::ReadWholeFile(journalPath)); // nothing: a torn header
        std::string base = fs::FileIdentity(pricePath);
        if (!m_historyUnreadable) {
            if (journal && journal->base == base && !journal->records.empty()) {
                // The last run did not end cleanly: its refreshes go where they belong.
                for (const auto& record : journal->records)
                    engine::ReplayChanges(m_history, record);
                m_files.SavePriceHistory(m_history);
                base = fs::FileIdentity(pricePath);
            }
            // Whatever it held is in "price.txt" now; a journal over another version of the file
            // is one whose run had already written it.
            journal.reset();
            fs::RemoveFile(journalPath);
        }
        if (!journal) {
            m_journal.Start(fs::AppendOnlyFile::Create(journalPath, engine::JournalHeader(base)));
        } else if (journal->base == base) {
            // A run that could not read "price.txt" either: its journal goes on, to be taken in
            // once the file reads again.
            m_journal.Start(fs::AppendOnlyFile::Reopen(journalPath, journal->wholeBytes));
        } else {
            throw engine::EngineError("The journal \"" + journalPath + "\" belongs to another version of \""
                                      + pricePath + "\" and is left as it is");
        }
    } catch (const std::exception& e) {
        OnJournalFailed(QString::fromLocal8Bit(e.what()));
    }
}

void TickerController::OnJournalFailed(const QString& message)
{
    if (m_journalFailureReported)
        return;
    m_journalFailureReported = true;
    emit ErrorReported(message + QStringLiteral(". The prices of this run are written to \"price.txt\" when it ends"));
}

void TickerController::Start()
{
    m_starting = true;
    ApplySettings();
    if (m_starting && !m_quoteFetch->Busy()) {
        m_starting = false;
        emit Started();
    }
}

std::optional<EditableSettings> TickerController::ReadEditableSettings()
{
    EditableSettings editable;
    if (!Reported([&] { editable.codes = m_files.LoadCodeList(); }))
        return std::nullopt;
    Reported([&] {
        if (const auto lines = m_files.LoadTickerSettings())
            engine::ReadSettingLines(*lines, editable.settings);
    });
    return editable;
}

int TickerController::RefreshIntervalMs() const
{
    return m_refreshTimer->interval();
}

bool TickerController::RefreshNow()
{
    return Reported([this] { Refresh(); });
}

void TickerController::ApplySettings()
{
    Reported([this] {
        if (const auto lines = m_files.LoadTickerSettings()) {
            engine::TickerSettings read = m_settings;
            try {
                engine::ReadSettingLines(*lines, read);
            } catch (...) {
                Apply(read); // the lines before the missing one count
                throw;
            }
            Apply(read);
        }
        Refresh();
    });
}

void TickerController::SaveSettings(const QByteArray& codeText, const engine::TickerSettings& settings,
                                    bool startAtLogin)
{
    Reported([&] {
        m_files.SaveCodeText(std::string_view(codeText.constData(), static_cast<size_t>(codeText.size())));
        m_files.SaveTickerSettings(engine::WriteSettingLines(settings));
        if (startAtLogin != m_autostart.IsOn())
            m_autostart.Set(startAtLogin);
        emit SettingsSaved();
        Apply(settings);
        Refresh();
    });
}

void TickerController::Apply(const engine::TickerSettings& settings)
{
    m_settings = settings;
    emit StayOnTopChanged(settings.stayOnTop);
    // The same interval again must not restart the count.
    const int interval = engine::RefreshIntervalMs(settings.refresh);
    if (m_refreshTimer->interval() != interval)
        m_refreshTimer->setInterval(interval);
}

void TickerController::Refresh()
{
    // Refreshes never overlap; settings applied meanwhile take effect from the next one.
    if (m_quitting || m_quoteFetch->Busy())
        return;
    const engine::QuoteRequest request = engine::QuoteRequestFor(m_files.LoadCodeList(), m_quoteBaseUrl);
    emit TickerLayoutChanged(static_cast<int>(request.codeLines), engine::FontSizePoints(m_settings.size));
    if (request.url.empty()) {
        FinishRefresh({});
        return;
    }
    m_quoteFetch->Start(request.url);
}

void TickerController::OnQuoteFinished(bool succeeded, const QByteArray& body, const QString& error)
{
    if (!succeeded) {
        FinishRefresh(engine::RefreshOutcome::RequestFailed(error.toStdString()));
        return;
    }
    engine::RefreshOutcome outcome = engine::ApplyQuoteReply(
        m_history, std::string_view(body.constData(), static_cast<size_t>(body.size())), m_decimalSeparator);
    if (!outcome.changes.empty())
        m_journal.Append(engine::JournalRecord(outcome.changes));
    FinishRefresh(outcome);
}

void TickerController::FinishRefresh(const engine::RefreshOutcome& outcome)
{
    if (outcome.Updated())
        emit TickerTextChanged(QByteArray::fromStdString(outcome.text));
    emit RefreshFinished(outcome);
    if (m_starting) {
        m_starting = false;
        emit Started();
    }
}

void TickerController::OnRefreshTimer()
{
    RefreshNow();
}

void TickerController::OnVersionCheckTimer()
{
    // Once per run; the reply and any failure are ignored.
    m_versionCheckTimer->stop();
    m_versionFetch->Start(m_versionCheckUrl);
}

void TickerController::Quit()
{
    m_quitting = true;
    m_refreshTimer->stop();
    m_versionCheckTimer->stop();
    m_quoteFetch->Stop();
    m_versionFetch->Stop();
    SaveHistoryOnce();
}

void TickerController::SaveHistoryOnce(bool reportErrors)
{
    if (m_historySaved)
        return;
    m_historySaved = true;
    m_journal.Finish();
    if (m_historyUnreadable)
        return; // the journal stays, to be taken in once "price.txt" reads again
    const auto save = [this] {
        m_files.SavePriceHistory(m_history);
        const std::string journalPath = m_files.PathOf(engine::JournalFileName);
        if (engine::fs::FileExists(journalPath))
            engine::fs::RemoveFile(journalPath);
    };
    if (reportErrors) {
        Reported(save);
        return;
    }
    try {
        save();
    } catch (const std::exception&) {
        // Nowhere left to report to; the old file and the journal are untouched.
    }
}

} // namespace varnex::control
