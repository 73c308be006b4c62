#pragma once

#include "platform/CommandChannel.h"

#include <QMetaObject>

#include <functional>
#include <string>
#include <vector>

namespace varnex::app {

struct CommandLine;

// The running copy's marker name; other copies of any version look for it.
std::string SingleInstanceName();

// Delivers a command to the running copy: 0 once it has acted (for "quit", once it has ended),
// 1 with one line on stderr when no copy runs or it cannot be reached.
int SendToRunningCopy(platform::Command command);

// A second start: the running ticker comes forward (shown if hidden), so the user sees where it is.
void BringRunningCopyForward();

// The running copy's end of the command channel. It is opened before the program is built, so
// that a command sent meanwhile (while a start-up error box shows) finds the copy that holds the
// marker; what arrives is held until the program takes it.
class CommandInbox
{
public:
    // Throws std::runtime_error when it cannot listen at socketPath.
    explicit CommandInbox(const std::string& socketPath);
    CommandInbox(const CommandInbox&) = delete;
    CommandInbox& operator=(const CommandInbox&) = delete;

    // From now on every command goes to act: the held ones from the event loop, in order, the
    // later ones as they arrive (a sender of "quit" is answered once it has been acted on).
    void DeliverTo(QObject* context, std::function<void(platform::Command)> act);
    platform::CommandServer& Server() { return m_server; }

private:
    platform::CommandServer m_server;
    std::vector<platform::Command> m_held;
    QMetaObject::Connection m_holding;
};

// The ticker as the copy that runs: the marker taken (or the running copy brought forward and
// this one ended), the program built and its event loop run. The application object exists.
int RunTheTicker(const CommandLine& line);

} // namespace varnex::app
