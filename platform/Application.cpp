#include "platform/Application.h"

#include "platform/ErrorReport.h"

namespace varnex::platform {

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

} // namespace varnex::platform
