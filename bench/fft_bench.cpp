// The real FFT at the sizes the pedals use: the octaver's frame sizes (256 to
// 8192, by sample rate) and the tuner's 4096.
#include "dsp/drive_eq_dynamics/RealFFT.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<float> Signal(int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = float(std::sin(0.1 * i) + 0.5 * std::cos(0.37 * i));
    return x;
}

void BM_RealFFT(benchmark::State& state, int direction)
{
    const int n = int(state.range(0));
    CRealFFT fft(n);
    const std::vector<float> input = Signal(n);
    std::vector<float> data = input;
    // The copy back to the input costs a small share of a transform and keeps
    // every pass on the same data.
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin());
        fft.Transform(data.data(), direction);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RealFFTForward(benchmark::State& state) { BM_RealFFT(state, 1); }
void BM_RealFFTInverse(benchmark::State& state) { BM_RealFFT(state, -1); }

} // namespace

BENCHMARK(BM_RealFFTForward)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(BM_RealFFTInverse)->RangeMultiplier(2)->Range(256, 8192);
