#pragma once
#include <cstdint>
#include <cstring>

namespace brv {

// Subnormal guard of the recursive filters: a float whose exponent field is
// zero (zero or subnormal) becomes +0.
inline float FlushSubnormal(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) == 0 ? 0.0f : v;
}

// Sums and products are formed in double and each stored value is rounded to
// float; these name that rounding where it matters.
inline float ToFloat(double v) { return static_cast<float>(v); }

} // namespace brv
