#pragma once

#include "control/JournalWriter.h"
#include "engine/DataFiles.h"
#include "engine/HistoryJournal.h"
#include "engine/MarketClock.h"
#include "engine/PriceHistory.h"

#include <QObject>
#include <QString>

#include <optional>

namespace varnex::control {

// The price history for the whole run: "price.txt" loaded at the start with the journal of a run
// that did not end cleanly taken in, every refresh's changes journalled, the file written once at
// the end. A "price.txt" that cannot be read is never overwritten; its journal is kept.
class HistoryKeeper : public QObject
{
    Q_OBJECT
public:
    explicit HistoryKeeper(engine::DataFiles files, QObject* parent = nullptr);
    // Writes "price.txt" if SaveOnce has not.
    ~HistoryKeeper() override;

    // Clears away what saves killed halfway left, loads "price.txt" when it exists, takes in the
    // journal of a run that did not end cleanly, and journals every change from now on. Only while
    // no other copy runs (the caller holds the marker).
    void Load();

    const engine::PriceHistory& History() const { return m_history; }
    // When the history as loaded was last written to ("price.txt" or the journal of a run that did
    // not end cleanly): its prices are that old or older. Nothing without either file.
    std::optional<engine::market::Instant> RecordedBy() const { return m_recordedBy; }
    engine::PriceHistory& History() { return m_history; }
    // Journals what a refresh changed; nothing when it changed nothing.
    void Record(const engine::HistoryChanges& changes);
    // Writes "price.txt" now and then removes the journal; later calls do nothing. Without
    // reporting, a failure is dropped (at exit the display may already be gone). The journal
    // stays whenever "price.txt" could not be written.
    void SaveOnce(bool reportErrors = true);

signals:
    void ErrorReported(const QString& message);

private:
    void OpenJournal();
    void OnJournalFailed(const QString& message);

    engine::DataFiles m_files;
    engine::PriceHistory m_history;
    JournalWriter m_journal;
    bool m_unreadable = false;
    std::optional<engine::market::Instant> m_recordedBy;
    bool m_saved = false;
    // A refresh recorded something this run: only then is "price.txt" written at the end, so that
    // its time still says when the prices it holds were recorded.
    bool m_changed = false;
    bool m_journalFailureReported = false;
};

} // namespace varnex::control
