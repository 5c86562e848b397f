#pragma once
#include <cmath>
#include <cstdint>

// Delay lines of the time pedals: float arrays allocated with array new as
// one set, all or none, so that a failed allocation leaves the lines that a
// pedal already has.
namespace brv {

// A set larger than this is refused like a failed allocation: no tempo or
// sample rate may ask for gigabytes.
constexpr double kMaxLineSetBytes = 1024.0 * 1024.0 * 1024.0;

// Most lines in one set.
constexpr int kMaxLinesPerSet = 32;

// Allocates `count` zeroed lines of sizes[i] entries (whole numbers), then
// frees lines[0 .. count - 1] and puts the new ones in their place. Returns
// false and leaves `lines` untouched when a size is below 1 or above the
// 32-bit range, the set exceeds kMaxLineSetBytes, or an allocation fails.
bool ReplaceLineSet(float** lines, const double* sizes, int count);
// For a full recomputation: keeps the set in place, content and all, when
// every line exists and held[i] already equals sizes[i], so that a restart at
// an unchanged rate allocates nothing; otherwise ReplaceLineSet, recording the
// new sizes in `held`. Returns whether the lines now have these sizes (false:
// refused, lines and `held` untouched).
bool KeepOrReplaceLineSet(float** lines, double* held, const double* sizes, int count);
// Frees each line with array delete and sets its pointer to null.
void FreeLineSet(float** lines, int count);
// Writes 0 into `size` entries (nothing for a null line or size below 1).
void ZeroLine(float* line, int64_t size);

// The whole part of `position` brought into 0 .. size - 1 (size at least 1);
// 0 for a position that is not finite.
inline int32_t WrapPosition(double position, int32_t size)
{
    double p = std::fmod(std::trunc(position), double(size));
    if (p < 0)
        p += size;
    return p >= 0 && p < size ? int32_t(p) : 0;
}

} // namespace brv
