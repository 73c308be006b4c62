#pragma once

#include <QString>

namespace varnex::platform {

// The report's text: the message, with "." appended when its last character sorts after ".".
QString ErrorReportText(const QString& message);

// Shows the general error report: a critical box captioned with the program title, one OK button.
void ShowErrorReport(const QString& message);

} // namespace varnex::platform
