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
