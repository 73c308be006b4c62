#pragma once

#include <QLoggingCategory>

// The program's log, one category a layer. By default only warnings and errors are written, on
// stderr (the user's journal when started from the desktop); QT_LOGGING_RULES turns the rest on,
// e.g. QT_LOGGING_RULES="varnex.*.debug=true". A log line never holds a request's headers.
namespace varnex::base {

Q_DECLARE_LOGGING_CATEGORY(LogQuote)    // "varnex.quote": requests, replies, failed refreshes
Q_DECLARE_LOGGING_CATEGORY(LogHistory)  // "varnex.history": the price history and its journal
Q_DECLARE_LOGGING_CATEGORY(LogReports)  // "varnex.reports": every error the user is shown
Q_DECLARE_LOGGING_CATEGORY(LogAlerts)   // "varnex.alerts": alerts and their notifications
Q_DECLARE_LOGGING_CATEGORY(LogCommands) // "varnex.commands": commands from other processes
Q_DECLARE_LOGGING_CATEGORY(LogViews)    // "varnex.views": the windows and their words

} // namespace varnex::base
