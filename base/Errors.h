#pragma once

#include <stdexcept>
#include <string>

namespace varnex::base {

// Every failure the program raises carries the message the user will read in the error report.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file "<path>". <system text>" for the given errno.
Error OpenFileError(const std::string& path, int errorNumber);
// "Cannot create file "<path>". <system text>" for the given errno.
Error CreateFileError(const std::string& path, int errorNumber);

std::string SystemErrorText(int errorNumber);

} // namespace varnex::base
