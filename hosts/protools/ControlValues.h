#pragma once
#include <cmath>
#include <cstdint>

// Host control values are 32-bit signed integers, the algorithm's normalised
// floats from 0 to 1; both ends map exactly.
inline float controlLongToFloat(int32_t value)
{
    return float((double(value) + 2147483648.0) / 4294967295.0);
}

// Clamped to 0..1; a value that is not a number counts as above 1.
inline int32_t controlFloatToLong(float value)
{
    double x = double(value);
    if (!(x <= 1.0))
        x = 1.0;
    if (x < 0.0)
        x = 0.0;
    const double v = std::floor(x * 4294967295.0 - 2147483648.0 + 0.5);
    return v >= 2147483647.0 ? INT32_MAX : int32_t(v);
}
