#pragma once

#include "control/LineFileWatcher.h"
#include "control/WakeTimer.h"
#include "engine/DataFiles.h"
#include "engine/Holdings.h"
#include "engine/QuoteRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

namespace varnex::control {

// A held stock's last reckoning, and whether this refresh made it: one that did not (its line
// failed, showed no trade, or left the code list) keeps the figures of its time.
struct HeldStock
{
    engine::Reckoning reckoning;
    bool current = false;
};

// The holdings: the lots of "holding.txt", reckoned after every refresh. A refresh never writes
// the file; only a save of its tab does.
class HoldingsWatcher : public QObject
{
    Q_OBJECT
public:
    HoldingsWatcher(engine::DataFiles files, WallClock clock, QObject* parent = nullptr);

    // Reads "holding.txt" (no file: nothing held). A failure is reported and leaves the lots as
    // they were.
    void Load();
    // The file's text as last read or written, for the editor.
    const QByteArray& Text() const { return m_file.Text(); }
    // The file, for its tab.
    LineFileWatcher& File() { return m_file; }
    // Each held stock that has been reckoned, in the order the lots first name them.
    const std::vector<HeldStock>& Stocks() const { return m_stocks; }
    const HeldStock* Find(const std::string& code) const;

public slots:
    void OnRefreshFinished(const engine::RefreshOutcome& outcome);
    // The lines shown before the first reply, from the prices the history recorded: the figures
    // as of those prices, not current, until a refresh prices the stocks.
    void OnRecordedShown(const std::vector<engine::QuoteLine>& lines);

signals:
    void Changed();
    void ErrorReported(const QString& message);

private:
    void TakeLots(const QByteArray& text);
    // The lots against these lines; a stock they do not price is reckoned from its last line that
    // did, not current.
    void Reckon(const std::vector<engine::QuoteLine>& lines);

    WallClock m_clock;
    LineFileWatcher m_file;
    std::vector<engine::Lot> m_lots;
    std::vector<HeldStock> m_stocks;
    std::vector<engine::QuoteLine> m_lastLines; // of the last refresh that succeeded
    std::map<uint64_t, engine::QuoteLine> m_pricedLines; // each stock's newest line with a trade, by code
    bool m_lastLinesCurrent = false; // and no refresh has failed since
};

} // namespace varnex::control
