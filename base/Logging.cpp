#include "base/Logging.h"

namespace varnex::base {

Q_LOGGING_CATEGORY(LogQuote, "varnex.quote", QtWarningMsg)
Q_LOGGING_CATEGORY(LogHistory, "varnex.history", QtWarningMsg)
Q_LOGGING_CATEGORY(LogReports, "varnex.reports", QtWarningMsg)
Q_LOGGING_CATEGORY(LogAlerts, "varnex.alerts", QtWarningMsg)
Q_LOGGING_CATEGORY(LogCommands, "varnex.commands", QtWarningMsg)
Q_LOGGING_CATEGORY(LogViews, "varnex.views", QtWarningMsg)

} // namespace varnex::base
