/*
 * Manages sets of float delay lines that a pedal holds through an array of pointers.
 * KeepOrReplaceLineSet compares sizes first and calls ReplaceLineSet only on a difference. That
 * one checks, allocates and zeroes in a temporary array before it touches the caller's pointers.
 */
#include "dsp/modulation_time/DelayLines.h"

#include <algorithm>
#include <new>

namespace brv {

bool ReplaceLineSet(float** lines, const double* sizes, int count)
{
    if (count < 1 || count > kMaxLinesPerSet)
        return false;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        // Negated so that a NaN size is refused as well.
        if (!(sizes[i] >= 1 && sizes[i] <= 2147483647.0))
            return false;
        total += sizes[i] * double(sizeof(float));
    }
    if (total > kMaxLineSetBytes)
        return false;

    float* fresh[kMaxLinesPerSet] = {};
    for (int i = 0; i < count; ++i) {
        fresh[i] = new (std::nothrow) float[size_t(sizes[i])];
        if (!fresh[i]) {
            // Frees only the i lines obtained so far; the caller's set is still whole.
            FreeLineSet(fresh, i);
            return false;
        }
        ZeroLine(fresh[i], int64_t(sizes[i]));
    }
    FreeLineSet(lines, count);
    std::copy(fresh, fresh + count, lines);
    return true;
}

bool KeepOrReplaceLineSet(float** lines, double* held, const double* sizes, int count)
{
    bool same = count >= 1 && count <= kMaxLinesPerSet;
    for (int i = 0; same && i < count; ++i)
        same = lines[i] && held[i] == sizes[i];
    if (same)
        return true;
    if (!ReplaceLineSet(lines, sizes, count))
        return false;
    // Recorded only after success, so `held` keeps describing the lines in place.
    std::copy(sizes, sizes + count, held);
    return true;
}

void FreeLineSet(float** lines, int count)
{
    for (int i = 0; i < count; ++i) {
        delete[] lines[i];
        lines[i] = nullptr;
    }
}

void ZeroLine(float* line, int64_t size)
{
    if (line && size > 0)
        std::fill(line, line + size, 0.0f);
}

} // namespace brv
