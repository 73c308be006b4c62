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

} // namespace varnex::platform
