#pragma once

#include "platform/CommandChannel.h"

#include <QMetaObject>

#include <functional>
#include <string>
#include <vector>

namespace varnex::app {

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

private:
    platform::CommandServer m_server;
    std::vector<platform::Command> m_held;
    QMetaObject::Connection m_holding;
};

} // namespace varnex::app
