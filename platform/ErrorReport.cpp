#include "platform/ErrorReport.h"

#include "platform/Application.h"

#include "platform/Logging.h"

#include "platform/ProgramInfo.h"

#include <QMessageBox>

#include <exception>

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
    qCWarning(LogReports).noquote() << message;
    QMessageBox box(QMessageBox::Critical, ProgramTitle(), ErrorReportText(message), QMessageBox::Ok);
    box.exec();
}

void Report(const QString& message)
{
    if (auto* app = dynamic_cast<Application*>(QCoreApplication::instance()))
        app->Report(message);
    else
        ShowErrorReport(message);
}

void RunReported(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        Report(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace varnex::platform
