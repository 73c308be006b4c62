#include "control/HistoryKeeper.h"

#include "base/Logging.h"

#include "engine/Errors.h"
#include "base/FileSystem.h"

namespace varnex::control {

HistoryKeeper::HistoryKeeper(engine::DataFiles files, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
{
    connect(&m_journal, &JournalWriter::Failed, this, &HistoryKeeper::OnJournalFailed);
}

HistoryKeeper::~HistoryKeeper()
{
    SaveOnce();
}

void HistoryKeeper::Load()
{
    // No other copy runs now, so no save of anyone's is under way.
    m_files.RemoveSaveTemporaries();
    // Before this run writes either file.
    for (std::string_view name : {engine::PriceFileName, engine::JournalFileName})
        if (const auto seconds = base::fs::ModifiedSeconds(m_files.PathOf(name)))
            if (!m_recordedBy || m_recordedBy->time_since_epoch().count() < *seconds)
                m_recordedBy = engine::market::Instant(std::chrono::seconds(*seconds));
    // A history that exists but cannot be read stays as it is on disk: writing this run's few
    // prices over it would destroy it.
    try {
        m_files.LoadPriceHistory(m_history);
    } catch (const std::exception& e) {
        m_unreadable = true;
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
    OpenJournal();
}

void HistoryKeeper::OpenJournal()
{
    namespace fs = base::fs;
    const std::string journalPath = m_files.PathOf(engine::JournalFileName);
    const std::string pricePath = m_files.PathOf(engine::PriceFileName);
    try {
        std::optional<engine::JournalContents> journal;
        if (fs::FileExists(journalPath))
            journal = engine::ReadJournal(fs::ReadWholeFile(journalPath)); // nothing: a torn header
        std::string base = fs::FileIdentity(pricePath);
        if (!m_unreadable) {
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

void HistoryKeeper::OnJournalFailed(const QString& message)
{
    if (m_journalFailureReported)
        return;
    m_journalFailureReported = true;
    emit ErrorReported(message + QStringLiteral(". The prices of this run are written to \"price.txt\" when it ends"));
}

void HistoryKeeper::Record(const engine::HistoryChanges& changes)
{
    if (changes.empty())
        return;
    m_changed = true;
    qCDebug(base::LogHistory) << changes.size() << "prices to the journal";
    m_journal.Append(engine::JournalRecord(changes));
}

void HistoryKeeper::SaveOnce(bool reportErrors)
{
    if (m_saved)
        return;
    m_saved = true;
    m_journal.Finish();
    if (m_unreadable)
        return; // the journal stays, to be taken in once "price.txt" reads again
    try {
        if (m_changed)
            m_files.SavePriceHistory(m_history);
        const std::string journalPath = m_files.PathOf(engine::JournalFileName);
        if (base::fs::FileExists(journalPath))
            base::fs::RemoveFile(journalPath);
    } catch (const std::exception& e) {
        // Without reporting there is nowhere left to say it; the old file and the journal stay.
        if (reportErrors)
            emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace varnex::control
