#pragma once

#include <QApplication>

namespace varnex::platform {

// The application object: every exception that escapes an event handler ends here and goes to
// the error report, and the program carries on with the next event.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace varnex::platform
