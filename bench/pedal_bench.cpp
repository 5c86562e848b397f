// Every registered pedal per block of 256 frames at 44100 Hz with its default
// preset: on a guitar-like signal, and on silence after a burst (recursive
// filters decaying into subnormals would show up there).
#include <benchmark/benchmark.h>

#include "brv_pedal_includes.inc"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100;
constexpr int kBlock = 256;

struct Pedal {
    const char* name;
    std::function<CBRVDSPAlgInterface*(double, int)> create;
};

const std::vector<Pedal>& Pedals()
{
    static const std::vector<Pedal> pedals = {
#define BRV_PEDAL(id, name, Class) {#name, [](double rate, int block) -> CBRVDSPAlgInterface* { return new Class(rate, block); }},
#include "brv_pedals.inc"
#undef BRV_PEDAL
    };
    return pedals;
}

// Two seconds of decaying harmonic notes, looped.
std::vector<float> GuitarLike()
{
    const size_t frames = size_t(2 * kRate);
    std::vector<float> x(frames);
    const double notes[4] = {82.41, 110, 146.83, 196};
    for (size_t i = 0; i < frames; ++i) {
        const size_t note = i / (frames / 4);
        const double t = double(i % (frames / 4)) / kRate;
        double v = 0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2 * M_PI * notes[note] * h * t) / h;
        x[i] = float(0.3 * v * std::exp(-3 * t));
    }
    return x;
}

// A tenth of a second of noise, then silence.
std::vector<float> BurstThenSilence()
{
    std::vector<float> x(size_t(2 * kRate), 0.0f);
    uint32_t seed = 1;
    for (size_t i = 0; i < size_t(kRate / 10); ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = float(int32_t(seed) / 2147483648.0);
    }
    return x;
}

void RunPedal(benchmark::State& state, const Pedal& pedal, const std::vector<float>& signal,
              size_t skip)
{
    std::unique_ptr<CBRVDSPAlgInterface> alg(pedal.create(kRate, kBlock));
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    float inPk[2], outPk[2];
    size_t pos = 0;
    auto next = [&] {
        for (int i = 0; i < kBlock; ++i, ++pos) {
            if (pos == signal.size())
                pos = skip;
            inL[size_t(i)] = inR[size_t(i)] = signal[pos];
        }
    };
    // Past the burst before timing, so the silent case measures the decay.
    while (pos < skip) {
        next();
        alg->Process(in, out, inPk, outPk, kBlock);
    }
    for (auto _ : state) {
        next();
        alg->Process(in, out, inPk, outPk, kBlock);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

const int kRegistered = [] {
    static const std::vector<float> guitar = GuitarLike();
    static const std::vector<float> burst = BurstThenSilence();
    for (const Pedal& p : Pedals()) {
        benchmark::RegisterBenchmark((std::string("Pedal/") + p.name + "/signal").c_str(),
                                     [&p](benchmark::State& s) { RunPedal(s, p, guitar, 0); });
        benchmark::RegisterBenchmark((std::string("Pedal/") + p.name + "/silence_after_burst").c_str(),
                                     [&p](benchmark::State& s) { RunPedal(s, p, burst, size_t(kRate / 10)); });
    }
    return 0;
}();

} // namespace
