#pragma once

#include "engine/Decimal.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace varnex::engine {

// The figures a reply line may carry, by name: a reader's field table places each one in its
// service's line for each market, and a view asks the record for it by this name.
enum class Figure : unsigned char {
    Price,         // the newest price
    PreviousClose,
    Open,
    High,
    Low,
    Volume,        // as the service counts it (shares, or lots of a hundred)
    ExtendedPrice, // the latest trade outside the regular session, where the service gives one
    ExtendedTime,  // its time, as the service writes it
};
inline constexpr size_t FigureCount = 8;

// A figure as the reply wrote it, and as an exact decimal when it reads as one.
struct FigureValue
{
    std::string text;
    std::optional<Decimal> exact = {};
};

// Where a reader finds each figure in a line: a field (or token) number by Figure, -1 for none.
using FigureFields = std::array<int, FigureCount>;

} // namespace varnex::engine
