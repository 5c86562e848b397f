#pragma once
// Test and benchmark signals, reproducible sample for sample.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

std::vector<float> Sine(double freq, double rate, size_t frames, double amplitude = 1.0,
                        double phase = 0.0);
std::vector<float> Dc(float value, size_t frames);
std::vector<float> Silence(size_t frames);
// Uniform white noise in [-amplitude, amplitude], reproducible by seed.
std::vector<float> Noise(size_t frames, double amplitude = 1.0, uint32_t seed = 1);
// `burstFrames` of full-scale noise followed by silence up to `frames`.
std::vector<float> Burst(size_t frames, size_t burstFrames, double amplitude = 1.0);
// A plucked-string-like phrase: decaying harmonic notes, peak about 0.5.
std::vector<float> GuitarLike(double rate, size_t frames);

} // namespace kit
