#include "app/CommandInbox.h"

namespace varnex::app {

CommandInbox::CommandInbox(const std::string& socketPath)
    : m_server(socketPath)
{
    m_holding = QObject::connect(&m_server, &platform::CommandServer::Received,
                                 [this](platform::Command command) { m_held.push_back(command); });
}

void CommandInbox::DeliverTo(QObject* context, std::function<void(platform::Command)> act)
{
    QObject::disconnect(m_holding);
    for (const platform::Command command : m_held)
        QMetaObject::invokeMethod(context, [act, command] { act(command); }, Qt::QueuedConnection);
    m_held.clear();
    QObject::connect(&m_server, &platform::CommandServer::Received, context, std::move(act));
}

} // namespace varnex::app
