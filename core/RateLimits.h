#pragma once
#include <algorithm>

// What keeps the pedals' designs valid at any sample rate a host may set;
// at the audio rates neither limit is reached.
namespace brv {

// The highest design frequency as a share of the rate: the section designs
// stay stable up to here, and tan() is still far from its pole.
constexpr double kHighestDesignShare = 0.45;

inline double BelowRateLimit(double frequency, double sampleRate)
{
    return std::min(frequency, kHighestDesignShare * sampleRate);
}

// A one-pole smoother's step, the share of the distance to its target that it
// covers per sample: beyond 1 it overshoots, beyond 2 it diverges, as a time
// constant shorter than a sample (at rates of a few kHz) would ask.
inline double StepAtMostWhole(double step) { return std::min(step, 1.0); }

} // namespace brv
