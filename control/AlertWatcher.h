#pragma once

#include "control/LineFileWatcher.h"
#include "control/WakeTimer.h"
#include "engine/AlertRules.h"
#include "engine/DataFiles.h"
#include "engine/QuoteRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace varnex::control {

// A rule that fired: its key (the same rule firing again replaces its earlier notice), the
// stock's code, and the notice's texts.
struct Alert
{
    QString ruleKey;
    QString code;
    QString summary; // the notice's title: "浦发银行 sh600000 ≥ 10.50", the name when known
    QString body;    // "10.52 (+2.13%) 10:31:05"
    // The title with the stock's name in English, where its line has one ("TENCENT hk00700 ≥ 400");
    // empty otherwise.
    QString englishSummary = {};
    // A fund's NAV or estimate, or a stock's price: how the views word the body.
    engine::AlertFiring::Compared compared = engine::AlertFiring::Compared::Price;
};

// The price alerts: the rules of "alert.txt", checked after every refresh that succeeded.
class AlertWatcher : public QObject
{
    Q_OBJECT
public:
    AlertWatcher(engine::DataFiles files, WallClock clock, QObject* parent = nullptr);

    // Reads "alert.txt" (no file: no rules) and which of its rules fired before. A failure is
    // reported and leaves the rules as they were.
    void Load();
    // The file's text as last read or written, for the editor.
    const QByteArray& Text() const { return m_file.Text(); }
    // The file, for its tab.
    LineFileWatcher& File() { return m_file; }

public slots:
    void OnRefreshFinished(const engine::RefreshOutcome& outcome);

signals:
    void Fired(const control::Alert& alert);
    void ErrorReported(const QString& message);

private:
    void TakeRules(const QByteArray& text);
    // Writes which rules are fired when that changed.
    void KeepFiredState();

    engine::DataFiles m_files;
    WallClock m_clock;
    LineFileWatcher m_file;
    engine::AlertWatch m_watch;
    std::string m_firedText; // as last read or written
    bool m_stateFailing = false;
    bool m_loaded = false;
    // The rules were read from the file at least once: only then does the fired state say what
    // they are. An unreadable file leaves the state of its rules as it was.
    bool m_rulesRead = false;
};

} // namespace varnex::control
