#include "platform/ErrorReport.h"

#include "base/Logging.h"
#include "base/ProgramInfo.h"

#include <QMessageBox>

namespace varnex::platform {

QString ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorReport(const QString& message)
{
    // In the log too, where a box that was closed unread, or never seen, leaves nothing.
    qCWarning(base::LogReports).noquote() << message;
    QMessageBox box(QMessageBox::Critical, base::ProgramTitle(), ErrorReportText(message), QMessageBox::Ok);
    box.exec();
}

} // namespace varnex::platform
