#pragma once

#include "engine/QuoteService.h"
#include "platform/Commands.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace varnex::app {

// What the command line asks for. Read before any window or marker exists, so that --help,
// --version and a bad option work without a display and disturb no running copy.
struct CommandLine
{
    engine::NamedHosts quoteHosts;                  // the services' hosts the run names
    std::optional<platform::Command> command;       // for the running copy; no ticker starts
    QStringList arguments;                          // as given after the program, for a start at login
    std::optional<int> exitNow;                     // with what to print first:
    QString output;                                 // on stdout
    QString error;                                  // on stderr
};

// arguments: the program's own, the program's path first. dataFolder: where this copy keeps
// its files, for --help.
CommandLine ParseCommandLine(const QStringList& arguments, const std::string& dataFolder);

} // namespace varnex::app
