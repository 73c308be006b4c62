#pragma once

#include <QString>

#include <string_view>

namespace varnex::base {

// The executable's file name without directory, cut at its first ".", every character after the
// first in lower case, at most 127 characters.
QString ProgramTitleFor(const QString& executablePath);
QString ProgramTitle();

// A text of the build's settings or of a table of the program's own (UTF-8), for the toolkit.
inline QString TextOf(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// First character of the user's decimal separator, "." when it is not a single byte.
char DecimalSeparator();

} // namespace varnex::base
