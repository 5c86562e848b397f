#pragma once
// Pedal test kit: signals, block runners, tone measurement and the registry of
// every pedal that joined the build.
#include "core/DSPAlgInterface.h"
#include "tests/kit/registry.h"
#include "tests/kit/signals.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// ---- running ----------------------------------------------------------------
struct Stereo {
    std::vector<float> left, right;
};

struct BlockResult {
    Stereo out;
    float inPeaks[2] = {0, 0};     // of the last block
    float outPeaks[2] = {0, 0};
};

// Runs `in` through the algorithm in blocks of `block` frames (the last block
// may be shorter); returns the output and the last block's peaks. With
// `inPlace` the output buffers are the input buffers, as some hosts pass them.
BlockResult Run(CBRVDSPAlgInterface& alg, const Stereo& in, int block, bool inPlace = false);
// Mono convenience: the same signal on both channels; returns the left output.
std::vector<float> RunMono(CBRVDSPAlgInterface& alg, const std::vector<float>& in, int block = 256);

// Sets a parameter by its position in the pedal's table through SetParameter,
// as a host would (normalised value).
void SetNormalized(CBRVDSPAlgInterface& alg, int position, double normalized);
// Sets a parameter's real value (what presets do).
void SetReal(CBRVDSPAlgInterface& alg, int position, double real);

// ---- measuring --------------------------------------------------------------
struct Tone {
    double amplitude;
    double phase;   // radians, of a sine: x = A sin(w n + phase)
};
// Amplitude and phase of the component at `freq` in x[start, start+count),
// by correlation with a sine and a cosine (count should span whole periods).
Tone MeasureTone(const std::vector<float>& x, double freq, double rate, size_t start, size_t count);
// Steady-state gain (linear) and phase shift of a mono pedal path at `freq`:
// a sine through the pedal, measured after `settleSeconds`.
Tone Response(CBRVDSPAlgInterface& alg, double freq, double settleSeconds = 0.5,
              double measureSeconds = 0.5, double amplitude = 0.1);
double ToDb(double linear);
double Rms(const std::vector<float>& x, size_t start = 0, size_t count = size_t(-1));
float PeakAbs(const std::vector<float>& x, size_t start = 0, size_t count = size_t(-1));
bool AllFinite(const std::vector<float>& x);
// Per-sample gain of a path, out / in (the input must not be 0).
std::vector<double> GainTrace(const std::vector<float>& in, const std::vector<float>& out);
// Seconds a gain trace takes from 10 % to 90 % of its swing from g[from] to
// `final` (a one-pole filter does this in 2.2 time constants).
double SwingTime(const std::vector<double>& g, size_t from, double final, double rate);

// Runs the body with the processor's flush-to-zero and denormals-are-zero
// modes set (as many hosts run), restoring the previous mode after.
void WithFlushToZero(const std::function<void()>& body);

} // namespace kit
