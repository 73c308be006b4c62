#pragma once

#include <stdexcept>
#include <string>

namespace varnex::engine {

// Every failure the engine raises carries the message the user will read in the error report.
class EngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ListIndexError : public EngineError
{
public:
    explicit ListIndexError(long long index);
};

// "Cannot open file "<path>". <system text>" for the given errno.
EngineError OpenFileError(const std::string& path, int errorNumber);
// "Cannot create file "<path>". <system text>" for the given errno.
EngineError CreateFileError(const std::string& path, int errorNumber);

std::string SystemErrorText(int errorNumber);

} // namespace varnex::engine
