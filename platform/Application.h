#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace varnex::platform {

// The application object: every exception that escapes an event handler ends here and goes to
// the error report, and the program carries on with the next event.
class Application : public QApplication
{
public:
    using Reporter = std::function<void(const QString& message)>;

    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Tests catch reports instead of showing a box.
    void SetReporter(Reporter reporter) { m_reporter = std::move(reporter); }
    void Report(const QString& message);

private:
    Reporter m_reporter;
};

// Hands a failure to the general error report of the running application (the box alone when
// the application is not ours).
void Report(const QString& message);

// Runs action and reports what it throws, for work done outside an event (start-up, shutdown).
void RunReported(const std::function<void()>& action);

} // namespace varnex::platform
