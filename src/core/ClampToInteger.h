#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// The conversion of a number that comes from outside (a script argument, a
// script value) to an integer type: truncated toward zero like a cast, but a
// value beyond the type's range gives the nearest end of the range and NaN
// gives 0, where a plain cast would be undefined behaviour. Every bound
// integer parameter goes through it (the generator hook in bindings/).
template <class Integer>
constexpr Integer ClampToInteger(double value)
{
    static_assert(std::is_integral_v<Integer>, "an integer type");
    // Exact for types up to 32 bits; for 64-bit types the upper end rounds up to
    // a power of two, which no in-range value reaches, so the tests stay right.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<Integer>::max());
    if (value != value) return 0;
    if (value <= lowest) return std::numeric_limits<Integer>::min();
    if (value >= highest) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

// Whole grid coordinates (samples, cells) made of floats: rounded down, up or
// toward zero, held within +-2^30 (far outside every grid, far from overflow);
// NaN gives 0.
constexpr double WholeCoordinateLimit = 1 << 30;

inline int WholeFloor(double value)
{
    if (!(value == value)) return 0;
    return static_cast<int>(std::floor(std::clamp(value, -WholeCoordinateLimit, WholeCoordinateLimit)));
}

inline int WholeCeil(double value)
{
    if (!(value == value)) return 0;
    return static_cast<int>(std::ceil(std::clamp(value, -WholeCoordinateLimit, WholeCoordinateLimit)));
}

inline int WholeTruncate(double value)
{
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, -WholeCoordinateLimit, WholeCoordinateLimit));
}
