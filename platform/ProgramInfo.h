#pragma once

#include <QString>

namespace varnex::platform {

// The executable's file name without directory, cut at its first ".", every character after the
// first in lower case, at most 127 characters.
QString ProgramTitleFor(const QString& executablePath);
QString ProgramTitle();

// First character of the user's decimal separator, "." when it is not a single byte.
char DecimalSeparator();

} // namespace varnex::platform
