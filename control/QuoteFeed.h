#pragma once

#include "control/BackgroundGet.h"
#include "engine/DataFiles.h"
#include "engine/QuoteRefresh.h"

#include <QObject>

#include <string>
#include <vector>

namespace varnex::control {

class HistoryKeeper;

// The quotes: the code list makes the request, the reply goes into the history, and the outcome
// (the ticker text with its line records, or why there is none) comes back. At most one request
// is in flight; the GET runs on a thread of its own.
class QuoteFeed : public QObject
{
    Q_OBJECT
public:
    // baseUrl: the request's prefix, "http://host/list="; an empty get: a client of its own.
    QuoteFeed(engine::DataFiles files, std::string baseUrl, BlockingGet get, HistoryKeeper& history,
              QObject* parent = nullptr);

    bool Busy() const { return m_fetch.Busy(); }
    void SetDecimalSeparator(char separator) { m_decimalSeparator = separator; }
    char DecimalSeparator() const { return m_decimalSeparator; }
    // The codes of the last request made, trimmed, in order.
    const std::vector<std::string>& Codes() const { return m_codes; }
    // Reads the code list (throws when it cannot: no request then), announces its line count and
    // asks for the quotes; Finished follows. Does nothing while a request is in flight.
    void Refresh();
    // Abandons the request in flight at once and takes no more; its outcome never comes.
    void Stop() { m_fetch.Stop(); }

signals:
    // The code list's line count, blank lines included, at the start of each refresh.
    void CodeLinesRead(int codeLines);
    void Finished(const engine::RefreshOutcome& outcome);

private:
    void OnFetched(bool succeeded, const QByteArray& body, const GetFailure& failure);
    void LogOutcome(const engine::RefreshOutcome& outcome);

    engine::DataFiles m_files;
    std::string m_baseUrl;
    HistoryKeeper& m_history;
    char m_decimalSeparator = '.';
    std::vector<std::string> m_codes;
    bool m_failing = false; // the last refresh failed: the failure is logged already
    BackgroundGet m_fetch;
};

} // namespace varnex::control
