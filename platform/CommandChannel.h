#pragma once

#include "base/FileDescriptor.h"
#include "platform/Commands.h"

#include <QObject>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnex::platform {

// The running copy's socket: beside its single-instance marker, in the same private folder.
std::string CommandSocketPath(const std::string& markerPath);

// The running copy's end: a Unix-domain socket that takes one command a connection, from
// processes of the same user only. Nothing here waits: connections are accepted and read as
// they become ready, each within a short time and a few bytes, and the oldest of too many open
// ones is dropped, so neither an idle client nor a flood holds the event loop or shuts out the
// next command. Anything but a known command is ignored.
class CommandServer : public QObject
{
    Q_OBJECT
public:
    // Listens at path, replacing a socket that a copy which did not end cleanly left behind (the
    // caller holds the single-instance marker). Throws std::runtime_error when it cannot.
    explicit CommandServer(std::string path, QObject* parent = nullptr);
    ~CommandServer() override;
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

signals:
    // Acted on before the sender is answered: a sender of "quit" learns of it once the history is written.
    void Received(platform::Command command);

private:
    struct Client;
    void Accept();
    void Read(Client* client);
    void Drop(Client* client);
    // Out of the list, no longer read or timed; the descriptor stays open.
    std::unique_ptr<Client> Detach(Client* client);

    std::string m_path;
    base::FileDescriptor m_fd;
    bool m_refusalLogged = false; // once an episode, until a command is taken
    std::deque<std::unique_ptr<Client>> m_clients;
};

// The other end. Sends the command to the copy listening at path and waits, at most answerTimeMs,
// for its answer (a quit writes the history first).
enum class SendResult { Done, NotRunning, Failed };
SendResult SendCommand(const std::string& path, Command command, std::string& error, int answerTimeMs = 30000);

} // namespace varnex::platform
