#include "base/Errors.h"

#include <cstring>

namespace varnex::base {

std::string SystemErrorText(int errorNumber)
{
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("Error ") + std::to_string(errorNumber);
}

Error OpenFileError(const std::string& path, int errorNumber)
{
    return Error("Cannot open file \"" + path + "\". " + SystemErrorText(errorNumber));
}

Error CreateFileError(const std::string& path, int errorNumber)
{
    return Error("Cannot create file \"" + path + "\". " + SystemErrorText(errorNumber));
}

Error NotAFileError(const std::string& path, const std::string& target)
{
    return Error("Cannot create file \"" + path + "\". \"" + target + "\" is not a regular file");
}

} // namespace varnex::base
