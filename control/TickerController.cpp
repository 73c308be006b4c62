#include "control/TickerController.h"

#include "engine/Errors.h"
#include "engine/FileSystem.h"
#include "engine/HistoryJournal.h"
#include "net/HttpClient.h"
#include "varnex/BuildConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace varnex::control {

namespace {

using engine::RefreshFailure;

// The given GET, or one on the client, which is created for it.
BlockingGet OrClient(BlockingGet given, std::unique_ptr<net::HttpClient>& client)
{
    if (given.get)
        return given;
    client = std::make_unique<net::HttpClient>();
    net::HttpClient* owned = client.get();
    return {[owned](const std::string& url) { return owned->Get(url); }, [owned] { owned->Abort(); }};
}

// Longest sleep of the planning timer: after a suspend or a jump of the wall clock the plan is
// looked at again within this time.
constexpr int PlanCheckMs = 60000;

QString LocalTime(engine::market::Instant instant, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count()).toLocalTime().toString(format);
}

} // namespace

QString RefreshFailureText(const engine::RefreshOutcome& outcome)
{
    const RefreshFailure& failure = outcome.failure;
    switch (failure.kind) {
    case RefreshFailure::Kind::CannotConnect:
        return QStringLiteral("无法连接行情服务器（连接被拒绝）");
    case RefreshFailure::Kind::HostNotFound:
        return QStringLiteral("找不到行情服务器");
    case RefreshFailure::Kind::TimedOut:
        return QStringLiteral("行情服务器应答超时");
    case RefreshFailure::Kind::HttpStatus:
        return QStringLiteral("行情服务器返回 HTTP 状态 %1").arg(failure.status);
    case RefreshFailure::Kind::TooFewFields:
        return QStringLiteral("回复第 %1 行不足五个字段").arg(failure.line);
    case RefreshFailure::Kind::PreviousCloseInvalid:
        return QStringLiteral("回复第 %1 行的昨收价不是数字或为零").arg(failure.line);
    case RefreshFailure::Kind::NoQuote:
        return QStringLiteral("没有代码 \"%1\" 的行情").arg(QString::fromLocal8Bit(failure.code.c_str()));
    case RefreshFailure::Kind::Network:
        return QStringLiteral("网络错误：%1").arg(QString::fromLocal8Bit(outcome.reason.c_str()));
    case RefreshFailure::Kind::Reply:
    case RefreshFailure::Kind::None:
        break;
    }
    return QStringLiteral("回复无法读取：%1").arg(QString::fromLocal8Bit(outcome.reason.c_str()));
}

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
    , m_clock(std::move(setup.clock))
{
    m_quoteFetch = std::make_unique<BackgroundGet>(OrClient(std::move(setup.quoteGet), m_quoteClient));
    m_versionFetch = std::make_unique<BackgroundGet>(OrClient(std::move(setup.versionGet), m_versionClient));
    connect(m_quoteFetch.get(), &BackgroundGet::Finished, this, &TickerController::OnQuoteFinished);
    connect(&m_journal, &JournalWriter::Failed, this, &TickerController::OnJournalFailed);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setInterval(RefreshIntervalMs());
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

std::chrono::seconds TickerController::IntervalSeconds() const
{
    return std::chrono::seconds(std::max(1, RefreshIntervalMs() / 1000));
}

engine::market::Instant TickerController::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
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
    const bool wasTradingHoursOnly = m_settings.tradingHoursOnly;
    m_settings = settings;
    emit StayOnTopChanged(settings.stayOnTop);
    emit TickerLookChanged(settings.colour, settings.outline);
    if (settings.tradingHoursOnly) {
        PlanTimer();
    } else if (wasTradingHoursOnly || m_refreshTimer->interval() != RefreshIntervalMs()) {
        // A plain repeating tick; the same interval again must not restart the count.
        m_refreshTimer->setSingleShot(false);
        m_refreshTimer->start(RefreshIntervalMs());
    }
    UpdateTickerState();
}

void TickerController::PlanTimer()
{
    // Asleep until the next refresh is due, but looking at the wall clock at least every minute:
    // the timer's own clock stops while the machine sleeps, and the wall clock may jump.
    const auto now = Now();
    if (now < m_lastRefreshAt)
        m_lastRefreshAt = now; // the clock went back: plan from now
    const auto due = engine::market::NextTimerRefresh(m_lastRefreshAt, IntervalSeconds());
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->start(static_cast<int>(std::clamp<long long>(wait, 0, PlanCheckMs)));
}

void TickerController::Refresh()
{
    // Refreshes never overlap; settings applied meanwhile take effect from the next one.
    if (m_quitting || m_quoteFetch->Busy())
        return;
    // A refresh that fails before its request (an unreadable code list) counts as one too, so
    // that the plan moves on instead of trying again at once.
    m_lastRefreshAt = Now();
    if (m_settings.tradingHoursOnly)
        PlanTimer();
    const engine::QuoteRequest request = engine::QuoteRequestFor(m_files.LoadCodeList(), m_quoteBaseUrl);
    emit TickerLayoutChanged(static_cast<int>(request.codeLines), engine::FontSizePoints(m_settings.size));
    if (request.url.empty()) {
        FinishRefresh({});
        return;
    }
    m_quoteFetch->Start(request.url);
}

void TickerController::OnQuoteFinished(bool succeeded, const QByteArray& body, const QString& error,
                                       const engine::RefreshFailure& failure)
{
    if (!succeeded) {
        FinishRefresh(engine::RefreshOutcome::RequestFailed(error.toLocal8Bit().toStdString(), failure));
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
    if (outcome.Updated()) {
        m_lastSuccessAt = Now();
        m_lastFailure.reset();
        const auto directions = engine::LineDirections(outcome.text, m_decimalSeparator);
        emit TickerTextChanged(QByteArray::fromStdString(outcome.text), QList<int>(directions.begin(), directions.end()));
    } else if (outcome.status != engine::RefreshOutcome::Status::NoCodes) {
        m_lastFailure = outcome;
    }
    UpdateTickerState();
    emit RefreshFinished(outcome);
    if (m_starting) {
        m_starting = false;
        emit Started();
    }
}

void TickerController::OnRefreshTimer()
{
    if (m_settings.tradingHoursOnly) {
        const auto now = Now();
        const bool due = now >= m_lastRefreshAt
            && now >= engine::market::NextTimerRefresh(m_lastRefreshAt, IntervalSeconds());
        UpdateTickerState();
        if (due && !m_quoteFetch->Busy())
            RefreshNow(); // which plans the next one
        else
            PlanTimer();
        return;
    }
    RefreshNow();
}

void TickerController::UpdateTickerState()
{
    const auto now = Now();
    bool stale = m_lastFailure.has_value();
    if (m_settings.tradingHoursOnly && engine::market::IsOpen(now) && m_lastSuccessAt
        && now - *m_lastSuccessAt > 3 * IntervalSeconds())
        stale = true;

    QStringList lines;
    lines << (m_lastSuccessAt ? QStringLiteral("更新于 %1").arg(LocalTime(*m_lastSuccessAt, QStringLiteral("HH:mm:ss")))
                              : QStringLiteral("尚未更新"));
    if (m_lastFailure)
        lines << RefreshFailureText(*m_lastFailure);
    if (m_settings.tradingHoursOnly && !engine::market::IsOpen(now))
        lines << QStringLiteral("休市中，下次开盘 %1")
                     .arg(LocalTime(engine::market::NextSession(now).open, QStringLiteral("M月d日 HH:mm")));
    const QString toolTip = lines.join(QLatin1Char('\n'));
    if (stale != m_stale || toolTip != m_toolTip) {
        m_stale = stale;
        m_toolTip = toolTip;
        emit TickerStateChanged(m_stale, m_toolTip);
    }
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
