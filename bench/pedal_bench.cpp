// Every registered pedal through the algorithm interface, with its default
// preset, at 48 kHz in stereo:
//   Pedal/<name>/<block>  blocks of 64, 256 and 1024 frames; ns per sample
//                         (stereo frame) on each input, the real-time factor
//                         and the ratios of each input's cost to the signal's
//   Preset/<name>/<n>     the phrase at 256 frames with factory preset n, for
//                         settings that cost more than the default (the
//                         exciter's oversampling)
//   Recompute/<name>      one full recomputation (a sample-rate change)
//   Recovery/<name>       a block of NaN in the phrase, then the blocks the
//                         pedal takes to start afresh: "allocs/fault" must
//                         be 0, since the restart runs on the audio thread
//
// Costs are measured in windows of 0.256 s, each input on its own instance:
// 2 s of full-scale noise, 2 s of digital silence, and a loud burst (not
// timed) with the 30.7 s of silence after it, its decaying tail. Every window
// of an input is timed right after a window of the guitar-like phrase on a
// fourth instance, so that both meet the same load on the machine; per
// window position the fastest of three to nine episodes counts (more for a
// cheap pedal, within a second per block size). An input's cost is
// the mean over its windows; for silence and the tail also its slowest
// window ("_worst"), since a state decaying through the subnormal range
// stalls a stretch of blocks that the mean over 30 s would dilute.
//
// "subnormal_s" is how long the tail met subnormal operands in a probe that
// follows it block by block for the processor's flag: it shows on any
// machine, even where subnormal arithmetic happens to be cheap.
// "allocs/block" must stay 0.
#include "bench/bench_support.h"

#include "tests/kit/registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::kRate;
using bench::kWindowFrames;

using Runner = bench::BlockRunner<bench::Algorithm>;

Runner MakeRunner(const kit::PedalInfo& pedal, int block)
{
    return Runner(bench::Algorithm{kit::Create(pedal, kRate, block)}, block);
}

constexpr size_t kSteadyFrames = 8 * kWindowFrames;   // 2 s
constexpr size_t kTailFrames = 120 * kWindowFrames;   // 30.7 s
// At least three episodes; more while they are cheap, since a cheap pedal's
// window is short enough for one disturbance on the machine to fill it.
constexpr int kMinEpisodes = 3, kMaxEpisodes = 9;
constexpr double kEpisodeSeconds = 1.0;   // per pedal and block size, beyond the minimum

void RunPedal(benchmark::State& state, const kit::PedalInfo& pedal, int block)
{
    Runner signal = MakeRunner(pedal, block), noise = MakeRunner(pedal, block),
           silence = MakeRunner(pedal, block), tail = MakeRunner(pedal, block);
    // The first block of each runs the full recomputation.
    signal.Feed(bench::Inputs(bench::kSignal));
    signal.StepProbed(bench::kWarmUpFrames);
    noise.Feed(bench::Inputs(bench::kNoise));
    noise.StepProbed(bench::kWarmUpFrames);
    silence.Feed(bench::Inputs(bench::kSilence));
    const int silenceHits = silence.StepProbed(kSteadyFrames);
    tail.Feed(bench::Inputs(bench::kSignal));
    tail.StepProbed(bench::kWarmUpFrames);

    tail.Burst();
    int tailHits = 0;
    for (size_t n = 0; n < kTailFrames; n += size_t(block))
        tailHits += tail.StepProbed(size_t(block));

    bench::PairedWindows windows[4] = {bench::PairedWindows(0), bench::PairedWindows(kSteadyFrames / kWindowFrames),
                                       bench::PairedWindows(kSteadyFrames / kWindowFrames),
                                       bench::PairedWindows(kTailFrames / kWindowFrames)};
    const size_t allocations = bench::AllocationCount();
    int episodes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto spent = [&] {
            const std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
            return s.count();
        };
        for (int e = 0; e < kMaxEpisodes && (e < kMinEpisodes || spent() < kEpisodeSeconds); ++e, ++episodes) {
            signal.Feed(bench::Inputs(bench::kSignal));
            windows[bench::kNoise].Time(signal, noise);
            signal.Feed(bench::Inputs(bench::kSignal));
            windows[bench::kSilence].Time(signal, silence);
            signal.Feed(bench::Inputs(bench::kSignal));
            tail.Burst();
            windows[bench::kTail].Time(signal, tail);
        }
        // Google Benchmark's own time: a window of the signal, as paired with noise.
        state.SetIterationTime(windows[bench::kNoise].SignalNsPerSample() * 1e-9 * double(kWindowFrames));
    }
    const size_t allocated = bench::AllocationCount() - allocations;
    // Each episode: noise, silence and the tail, each with its signal, and the burst.
    const double timedBlocks =
        double((4 * kSteadyFrames + 2 * kTailFrames + bench::kBurstFrames) / size_t(block)) * double(episodes);

    const double signalNs = windows[bench::kNoise].SignalNsPerSample();
    state.counters["signal"] = signalNs;
    state.counters["x_realtime"] = 1e9 / (signalNs * kRate);
    for (bench::Input input : {bench::kNoise, bench::kSilence, bench::kTail}) {
        const std::string name = bench::kInputNames[input];
        state.counters[name] = windows[input].NsPerSample();
        state.counters[name + "/signal"] = windows[input].Ratio();
        if (input != bench::kNoise)
            state.counters[name + "/signal_worst"] = windows[input].WorstRatio();
    }
    state.counters["subnormal_s"] = double(tailHits) * block / kRate;
    state.counters["silence_subnormal"] = double(silenceHits) * block / double(kSteadyFrames);
    state.counters["allocs/block"] = double(allocated) / timedBlocks;
    state.counters["episodes"] = double(episodes) / double(state.iterations());
}

// One window of the phrase per iteration; the fastest window counts.
void RunPreset(benchmark::State& state, const kit::PedalInfo& pedal, int preset)
{
    Runner runner = MakeRunner(pedal, 256);
    runner.target.alg->LoadPreset(preset);
    runner.Feed(bench::Inputs(bench::kSignal));
    runner.StepProbed(bench::kWarmUpFrames);
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const double took = runner.TimeWindow();
        fastest = std::min(fastest, took);
        state.SetIterationTime(took);
    }
    state.counters["signal"] = fastest / double(kWindowFrames) * 1e9;
    if (const CPresetRecord* record = runner.target.alg->GetPreset(preset))
        state.SetLabel(record->name);
}

// A full recomputation as a sample-rate change asks for it, alternating
// between two rates so that every call redesigns.
void RunRecompute(benchmark::State& state, const kit::PedalInfo& pedal)
{
    Runner runner = MakeRunner(pedal, 256);
    runner.Feed(bench::Inputs(bench::kSignal));
    runner.StepProbed(bench::kWarmUpFrames);
    CBRVDSPAlgInterface& alg = *runner.target.alg;
    bool high = false;
    for (auto _ : state) {
        alg.SetSampleRate(high ? 48000.0 : 44100.0);
        alg.UpdateParameters(true);
        high = !high;
    }
}

constexpr int kFaults = 50;
constexpr int kBlocksAfterFault = 8;

void RunRecovery(benchmark::State& state, const kit::PedalInfo& pedal)
{
    const int block = 256;
    Runner runner = MakeRunner(pedal, block);
    runner.Feed(bench::Inputs(bench::kSignal));
    runner.StepProbed(bench::kWarmUpFrames);
    std::vector<float> bad(static_cast<size_t>(block), std::numeric_limits<float>::quiet_NaN());
    float* badIn[2] = {bad.data(), bad.data()};
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    float* out[2] = {outL.data(), outR.data()};
    size_t allocated = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFaults; ++f) {
            const size_t before = bench::AllocationCount();
            runner.target.Process(badIn, out, block);
            for (int b = 0; b < kBlocksAfterFault; ++b)
                runner.Step();
            allocated += bench::AllocationCount() - before;
        }
    }
    state.counters["allocs/fault"] = double(allocated) / (double(kFaults) * double(state.iterations()));
}

} // namespace

// Called from main: the pedals' own tables are built by then.
void bench::RegisterPedalBenchmarks()
{
    for (const kit::PedalInfo& p : kit::RegisteredPedals()) {
        for (int block : bench::kBlockSizes) {
            benchmark::RegisterBenchmark(("Pedal/" + p.name + "/" + std::to_string(block)).c_str(),
                                         [&p, block](benchmark::State& s) { RunPedal(s, p, block); })
                ->UseManualTime()
                ->Iterations(1);
        }
        const int presets = std::unique_ptr<CBRVDSPAlgInterface>(p.create(kRate, 256))->CountFactoryPresets();
        for (int preset = 0; preset < presets; ++preset) {
            benchmark::RegisterBenchmark(("Preset/" + p.name + "/" + std::to_string(preset)).c_str(),
                                         [&p, preset](benchmark::State& s) { RunPreset(s, p, preset); })
                ->UseManualTime()
                ->MinTime(0.05);
        }
        benchmark::RegisterBenchmark(("Recovery/" + p.name).c_str(),
                                     [&p](benchmark::State& s) { RunRecovery(s, p); })
            ->Iterations(1);
        benchmark::RegisterBenchmark(("Recompute/" + p.name).c_str(),
                                     [&p](benchmark::State& s) { RunRecompute(s, p); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1);
    }
}
