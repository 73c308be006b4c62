#include "platform/ErrorReport.h"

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
    QMessageBox box(QMessageBox::Critical, ProgramTitle(), ErrorReportText(message), QMessageBox::Ok);
    box.exec();
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

void Application::Report(const QString& message)
{
    if (m_reporter)
        m_reporter(message);
    else
        ShowErrorReport(message);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Report(QStringLiteral("Unknown error"));
    }
    return false;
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
