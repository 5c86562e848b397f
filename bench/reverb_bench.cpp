// The reverb per block of 256 frames at 44100 Hz in every room at full
// "Decay": on a steady signal, and on the silence after a burst, where a tail
// decaying into subnormals would cost more than the signal. The signal is
// made before the timing, so that only the reverb is measured.
#include "dsp/modulation_time/ReverbDSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

enum { kDecay = 1, kMode = 3 };

void BM_Reverb(benchmark::State& state, bool silenceAfterBurst)
{
    const int block = 256;
    // Blocks of signal made once and played in turn.
    const int cycle = 64;
    CBRVReverbDSP reverb(44100, block);
    reverb.GetParameter(ParamKey(kDecay))->SetValue(100);
    reverb.GetParameter(ParamKey(kMode))->SetValue(double(state.range(0)));
    std::vector<float> signalL(size_t(cycle * block)), signalR(size_t(cycle * block));
    for (size_t i = 0; i < signalL.size(); ++i) {
        signalL[i] = float(0.4 * std::sin(0.05 * double(i)));
        signalR[i] = float(0.4 * std::sin(0.031 * double(i)));
    }
    std::vector<float> left(block), right(block);
    float* io[2] = {left.data(), right.data()};
    float inPeaks[2], outPeaks[2];
    auto fill = [&](int b) {
        const bool quiet = silenceAfterBurst && b >= 20;
        const size_t at = size_t(b % cycle) * block;
        for (int i = 0; i < block; ++i) {
            left[size_t(i)] = quiet ? 0.0f : signalL[at + size_t(i)];
            right[size_t(i)] = quiet ? 0.0f : signalR[at + size_t(i)];
        }
    };
    // Ten seconds in: the full-decay tails have fallen far below the burst.
    for (int b = 0; b < 1723; ++b) {
        fill(b);
        reverb.Process(io, io, inPeaks, outPeaks, block);
    }
    int b = 1723;
    for (auto _ : state) {
        fill(b++);
        reverb.Process(io, io, inPeaks, outPeaks, block);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}

BENCHMARK_CAPTURE(BM_Reverb, signal, false)->DenseRange(0, 6);
BENCHMARK_CAPTURE(BM_Reverb, silence_after_burst, true)->DenseRange(0, 6);

} // namespace
