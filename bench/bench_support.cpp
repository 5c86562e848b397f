/*
 * Counts the program's heap allocations, supplies the shared test inputs, reads the processor's
 * subnormal flag and turns paired window times into costs and ratios. Callers take the allocation
 * count before and after a stretch of work and use the difference. The inputs are built on first
 * request, so they should be fetched before such a stretch begins.
 */
#include "bench/bench_support.h"

#include "tests/kit/signals.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

std::atomic<size_t> gAllocations{0};

} // namespace

// Every allocation of the program passes here, so a benchmark can tell
// whether a block allocated anything.
void* operator new(std::size_t size)
{
    // Relaxed order is enough for a plain tally. The default array form of new calls this one, so
    // arrays count too.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

const StereoInput& Inputs(Input input)
{
    // The order follows bench::Input; kTail has no entry and must be mapped to silence before
    // indexing.
    static const StereoInput inputs[] = {
        {kit::GuitarLike(kRate, kLoopFrames), kit::GuitarLike(kRate, kLoopFrames)},
        {kit::Noise(kLoopFrames, 1.0, 1), kit::Noise(kLoopFrames, 1.0, 2)},
        {kit::Silence(kLoopFrames), kit::Silence(kLoopFrames)},
    };
    // A tail is silence after the burst.
    return inputs[input == kTail ? kSilence : input];
}

const StereoInput& Burst()
{
    static const StereoInput burst{kit::Noise(kBurstFrames, 1.0, 3), kit::Noise(kBurstFrames, 1.0, 4)};
    return burst;
}

#if defined(__SSE__)
constexpr unsigned kDenormalOperand = 0x0002u;
constexpr unsigned kExceptionFlags = 0x003Fu;
// The flags belong to the calling thread, so Clear, the block and Hit must run on the same one.
// Masks and rounding mode are kept.
void SubnormalFlag::Clear() { _mm_setcsr(_mm_getcsr() & ~kExceptionFlags); }
bool SubnormalFlag::Hit() { return (_mm_getcsr() & kDenormalOperand) != 0; }
#else
void SubnormalFlag::Clear() {}
bool SubnormalFlag::Hit() { return false; }
#endif

size_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

// Infinity lets the first timing win every minimum.
PairedWindows::PairedWindows(size_t windows)
    : signal(windows, std::numeric_limits<double>::infinity()),
      input(windows, std::numeric_limits<double>::infinity()),
      paired(windows, std::numeric_limits<double>::infinity())
{
}

namespace {

double Mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / double(v.size());
}

} // namespace

double PairedWindows::NsPerSample() const { return Mean(input) / double(kWindowFrames) * 1e9; }

double PairedWindows::SignalNsPerSample() const { return Mean(signal) / double(kWindowFrames) * 1e9; }

double PairedWindows::Ratio() const { return Mean(input) / Mean(signal); }

double PairedWindows::WorstRatio() const
{
    // The pair's ratio, scaled from its stretch of the phrase to the
    // phrase's mean (the phrase costs more in some stretches than others).
    const double mean = Mean(signal);
    double worst = 0;
    // With signal times 2 and 6 (mean 4) and paired ratios 1.5 and 1.1, the windows give 0.75 and
    // 1.65, so 1.65 is returned.
    for (size_t i = 0; i < paired.size(); ++i)
        worst = std::max(worst, paired[i] * signal[i] / mean);
    return worst;
}

double PairedWindows::NsPerBlockOver(int block) const
{
    return (Mean(input) - Mean(signal)) / double(kWindowFrames) * block * 1e9;
}

} // namespace bench
