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
// "Cannot create file "<path>". "<target>" is not a regular file": a save replaces regular files
// only, never a device, a pipe or a folder that a link leads to.
Error NotAFileError(const std::string& path, const std::string& target);

std::string SystemErrorText(int errorNumber);

} // namespace varnex::base
