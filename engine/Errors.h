#pragma once

#include "base/Errors.h"

#include <string>

namespace varnex::engine {

// The engine's failures are the program's: one kind, whose message the user reads.
using EngineError = base::Error;
using base::CreateFileError;
using base::OpenFileError;
using base::SystemErrorText;

class ListIndexError : public EngineError
{
public:
    explicit ListIndexError(long long index);
};

} // namespace varnex::engine
