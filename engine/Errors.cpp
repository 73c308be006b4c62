#include "engine/Errors.h"

#include <cstring>

namespace varnex::engine {

ListIndexError::ListIndexError(long long index)
    : EngineError("List index out of bounds (" + std::to_string(index) + ")")
{
}

std::string SystemErrorText(int errorNumber)
{
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("Error ") + std::to_string(errorNumber);
}

EngineError OpenFileError(const std::string& path, int errorNumber)
{
    return EngineError("Cannot open file \"" + path + "\". " + SystemErrorText(errorNumber));
}

EngineError CreateFileError(const std::string& path, int errorNumber)
{
    return EngineError("Cannot create file \"" + path + "\". " + SystemErrorText(errorNumber));
}

} // namespace varnex::engine
