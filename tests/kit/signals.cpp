/*
 * Builds whole mono buffers of float samples from closed formulas or an integer recurrence. There
 * is no state between calls, so equal arguments give equal samples. Burst takes its noise from
 * Noise with the default seed; the others stand alone.
 */
#include "tests/kit/signals.h"

#include <algorithm>
#include <cmath>

namespace kit {

std::vector<float> Sine(double freq, double rate, size_t frames, double amplitude, double phase)
{
    std::vector<float> x(frames);
    for (size_t n = 0; n < frames; ++n)
        x[n] = float(amplitude * std::sin(2 * M_PI * freq * double(n) / rate + phase));
    return x;
}

std::vector<float> Dc(float value, size_t frames) { return std::vector<float>(frames, value); }

std::vector<float> Silence(size_t frames) { return std::vector<float>(frames, 0.0f); }

std::vector<float> Noise(size_t frames, double amplitude, uint32_t seed)
{
    std::vector<float> x(frames);
    // Seed 0 is replaced by 1, so both give the same sequence.
    uint32_t s = seed ? seed : 1;
    for (auto& v : x) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the recurrence relies on.
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 lie in 0 to just under 2, so subtracting 1 gives -1 up
        // to just under 1.
        v = float(amplitude * (double(s >> 8) / double(1 << 23) - 1.0));
    }
    return x;
}

std::vector<float> Burst(size_t frames, size_t burstFrames, double amplitude)
{
    std::vector<float> x = Noise(std::min(frames, burstFrames), amplitude);
    x.resize(frames, 0.0f);
    return x;
}

std::vector<float> GuitarLike(double rate, size_t frames)
{
    static const double notes[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 196.0, 110.0};
    std::vector<float> x(frames, 0.0f);
    // At least one frame a note, so that absurdly low rates still end.
    const size_t noteFrames = std::max<size_t>(1, size_t(rate * 0.5));
    for (size_t start = 0, k = 0; start < frames; start += noteFrames, ++k) {
        double f = notes[k % (sizeof notes / sizeof notes[0])];
        // Each note rings for two note lengths and is added to the next one's start: at 48000 Hz
        // notes begin every 24000 frames and last 48000.
        for (size_t n = 0; n < noteFrames * 2 && start + n < frames; ++n) {
            double t = double(n) / rate;
            double env = std::exp(-3.0 * t);
            double v = 0;
            for (int h = 1; h <= 6; ++h)
                v += std::sin(2 * M_PI * f * h * t) / (h * h);
            x[start + n] += float(0.35 * env * v);
        }
    }
    return x;
}

} // namespace kit
