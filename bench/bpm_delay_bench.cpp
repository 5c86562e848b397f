// The tempo-synchronised delay per block of 256 frames at 44100 Hz: short and
// long delays in mono and ping-pong stereo, and the looper playing.
#include "dsp/modulation_time/BPMDelayDSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

enum { kTempo = 1, kDecay = 2, kMode = 4 };

// Sets the delay up, runs it until its buffers hold signal, then times one block per iteration.
void BM_BPMDelay(benchmark::State& state, double tempo, int mode, bool looping)
{
    const int block = 256;
    CBRVBPMDelayDSP delay(44100, block);
    delay.GetParameter(ParamKey(kTempo))->SetValue(tempo);
    delay.GetParameter(ParamKey(kMode))->SetValue(mode);
    if (looping) {
        delay.SetParameter(ParamKey(kDecay), 1.0f);
        // The first press comes before the warm-up blocks, so those are what the looper records;
        // the second press follows them.
        delay.SetParameter(kFootswitchKey, 1.0f);   // sampling
    }
    std::vector<float> left(block), right(block);
    for (int i = 0; i < block; ++i) {
        left[size_t(i)] = float(0.4 * std::sin(0.05 * i));
        right[size_t(i)] = float(0.4 * std::cos(0.031 * i));
    }
    // Input and output share the same buffers, so each call processes what the previous one left
    // there.
    float* io[2] = {left.data(), right.data()};
    float inPeaks[2], outPeaks[2];
    for (int b = 0; b < 400; ++b)   // past two long delays
        delay.Process(io, io, inPeaks, outPeaks, block);
    if (looping)
        delay.SetParameter(kFootswitchKey, 1.0f);   // playing
    for (auto _ : state) {
        delay.Process(io, io, inPeaks, outPeaks, block);
        benchmark::DoNotOptimize(left.data());
    }
    // Items are stereo frames, so items per second divided by 44100 gives the real-time factor.
    state.SetItemsProcessed(state.iterations() * block);
}

// The arguments are tempo, mode and looping. These names match no family in the table reporter, so
// the results appear only in the console output.
BENCHMARK_CAPTURE(BM_BPMDelay, mono_short, 1200.0, 0, false);
BENCHMARK_CAPTURE(BM_BPMDelay, mono_long, 40.0, 0, false);
BENCHMARK_CAPTURE(BM_BPMDelay, stereo_long, 40.0, 1, false);
BENCHMARK_CAPTURE(BM_BPMDelay, looper_playing, 120.0, 0, true);

} // namespace
