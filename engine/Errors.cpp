#include "engine/Errors.h"

namespace varnex::engine {

ListIndexError::ListIndexError(long long index)
    : EngineError("List index out of bounds (" + std::to_string(index) + ")")
{
}

} // namespace varnex::engine
