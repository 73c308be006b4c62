#pragma once

#include "platform/CommandChannel.h"

#include <string>

class QTranslator;

namespace varnex::app {

struct CommandLine;

// The running copy's marker name; other copies of any version look for it.
std::string SingleInstanceName();

// Delivers a command to the running copy: 0 once it has acted (for "quit", once it has ended),
// 1 with one line on stderr when no copy runs or it cannot be reached. words: the translation the
// interface speaks, none for its own words.
int SendToRunningCopy(platform::Command command, const QTranslator* words = nullptr);

// A second start: the running ticker comes forward (shown if hidden), so the user sees where it is.
void BringRunningCopyForward();

// The ticker as the copy that runs: the marker taken (or the running copy brought forward and
// this one ended), the program built and its event loop run. The application object exists.
int RunTheTicker(const CommandLine& line);

} // namespace varnex::app
