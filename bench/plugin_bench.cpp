// Every built plug-in module through the VST binary interface, loaded by its
// entry point as a host loads it, against the same pedal through the
// algorithm interface:
//   PlugIn/<name>/<block>  the guitar-like phrase at 48 kHz in stereo, ns per
//                          sample both ways; windows are timed in pairs as
//                          in pedal_bench.cpp (an algorithm window, then a
//                          plug-in window, the fastest of three passes per
//                          position)
// and the adapter's own cost per block (the call through the plug-in record,
// the host tempo query, the editor flag): calls of no frames through both
// interfaces, where nothing else is left to time. The two are different
// builds of the same pedal code, so per-sample differences of a few per cent
// are code placement, not adapter work.
//   Automation/<name>      the phrase in blocks of 256 frames while a host
//                          automates every parameter before every block and
//                          changes its tempo, "Sync coeff" held on a note
//                          value so that "Rate" and "Tempo" changes take the
//                          tempo-sync path: "allocs/block" must be 0, as on
//                          any block of the audio thread.
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#if defined(BRV_BENCH_PLUGINS)
#include "tests/kit/registry.h"
#include "tools/vsthost/HostedPlugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

struct PlugInModule {
    const char* name;   // the pedal's deliverable base name
    const char* path;
};

const PlugInModule kModules[] = {
#define BRV_BENCH_PLUGIN(name, path) {name, path},
#include "brv_bench_plugins.inc"
#undef BRV_BENCH_PLUGIN
};

struct PlugIn {
    std::unique_ptr<vsthost::HostedPlugin> plugin;
    void Process(float** in, float** out, int frames) { plugin->Process(in, out, frames); }
};

constexpr int kWindows = 8;
constexpr int kPasses = 3;

constexpr int kEmptyCalls = 20000;

// The fastest of a few runs of kEmptyCalls calls with no frames, ns per call.
template <class Target>
double EmptyCallNs(Target& target)
{
    float silence[2][1] = {{0}, {0}}, scratch[2][1] = {{0}, {0}};
    float* in[2] = {silence[0], silence[1]};
    float* out[2] = {scratch[0], scratch[1]};
    double fastest = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEmptyCalls; ++i)
            target.Process(in, out, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest / kEmptyCalls * 1e9;
}

void RunPlugIn(benchmark::State& state, const PlugInModule& module, const kit::PedalInfo& pedal, int block)
{
    std::string error;
    std::unique_ptr<vsthost::HostedPlugin> plugin = vsthost::HostedPlugin::Load(module.path, &error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    plugin->Configure(float(bench::kRate), block);
    bench::BlockRunner<PlugIn> viaPlugIn(PlugIn{std::move(plugin)}, block);
    bench::BlockRunner<bench::Algorithm> direct(bench::Algorithm{kit::Create(pedal, bench::kRate, block)}, block);
    viaPlugIn.Feed(bench::Inputs(bench::kSignal));
    direct.Feed(bench::Inputs(bench::kSignal));
    viaPlugIn.StepProbed(bench::kWarmUpFrames);
    direct.StepProbed(bench::kWarmUpFrames);

    bench::PairedWindows windows(kWindows);
    double adapterNs = 0;
    const size_t allocations = bench::AllocationCount();
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass) {
            viaPlugIn.Feed(bench::Inputs(bench::kSignal));
            direct.Feed(bench::Inputs(bench::kSignal));
            windows.Time(direct, viaPlugIn);
        }
        adapterNs = EmptyCallNs(viaPlugIn.target) - EmptyCallNs(direct.target);
        state.SetIterationTime(windows.NsPerSample() * 1e-9 * double(bench::kWindowFrames));
    }
    const size_t allocated = bench::AllocationCount() - allocations;

    state.counters["plug-in"] = windows.NsPerSample();
    state.counters["algorithm"] = windows.SignalNsPerSample();
    state.counters["adapter_ns/block"] = adapterNs;
    state.counters["allocs/block"] =
        double(allocated) / (2.0 * kWindows * kPasses * double(bench::kWindowFrames / size_t(block)) +
                             10.0 * kEmptyCalls);
}

constexpr int kAutomationBlock = 256;
constexpr int kAutomatedBlocks = 2000;   // about 10.7 s

// A value in 0..1 per block and parameter, different at every block.
float Sweep(int block, int parameter)
{
    const double x = 0.13 + 0.6180339887 * double(block) + 0.2113 * double(parameter);
    return float(x - std::floor(x));
}

void RunAutomation(benchmark::State& state, const PlugInModule& module, const kit::PedalInfo& pedal)
{
    std::string error;
    const size_t beforeLoad = bench::AllocationCount();
    std::unique_ptr<vsthost::HostedPlugin> plugin = vsthost::HostedPlugin::Load(module.path, &error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Creating an instance allocates inside the module: if the count did not
    // see that, it could not see an allocation per block either.
    if (bench::AllocationCount() == beforeLoad) {
        state.SkipWithError("the module's allocations do not reach this program's count");
        return;
    }
    plugin->Configure(float(bench::kRate), kAutomationBlock);
    // The plug-in's parameter indices are the algorithm's keys.
    int syncIndex = -1;
    kit::Create(pedal, bench::kRate, kAutomationBlock)->GetParameterByName("Sync coeff", &syncIndex);
    const int parameters = plugin->effect()->numParams;

    bench::BlockRunner<PlugIn> runner(PlugIn{std::move(plugin)}, kAutomationBlock);
    vsthost::HostedPlugin& host = *runner.target.plugin;
    runner.Feed(bench::Inputs(bench::kSignal));
    int block = 0;
    auto automatedBlock = [&] {
        for (int i = 0; i < parameters; ++i) {
            float v = Sweep(block, i);
            if (i == syncIndex)
                v = 0.25f + 0.75f * v;   // a note value, never "Off"
            host.SetParameter(i, v);
        }
        host.host().tempo = 60.0 + 120.0 * double(Sweep(block, parameters));
        runner.Step();
        ++block;
    };
    // Once through first: what is built on first use is not per block.
    for (int b = 0; b < 64; ++b)
        automatedBlock();

    const size_t allocations = bench::AllocationCount();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < kAutomatedBlocks; ++b)
            automatedBlock();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        state.SetIterationTime(took.count());
    }
    const double blocks = double(kAutomatedBlocks) * double(state.iterations());
    state.counters["allocs/block"] = double(bench::AllocationCount() - allocations) / blocks;
    state.counters["automated"] = seconds / (blocks * kAutomationBlock) * 1e9;
}

} // namespace

void bench::RegisterPlugInBenchmarks()
{
    for (const PlugInModule& module : kModules) {
        for (const kit::PedalInfo& pedal : kit::RegisteredPedals()) {
            if (pedal.name != module.name)
                continue;
            for (int block : kBlockSizes) {
                benchmark::RegisterBenchmark(
                    ("PlugIn/" + pedal.name + "/" + std::to_string(block)).c_str(),
                    [&module, &pedal, block](benchmark::State& s) { RunPlugIn(s, module, pedal, block); })
                    ->UseManualTime()
                    ->Iterations(1);
            }
            benchmark::RegisterBenchmark(
                ("Automation/" + pedal.name).c_str(),
                [&module, &pedal](benchmark::State& s) { RunAutomation(s, module, pedal); })
                ->UseManualTime()
                ->Iterations(1);
        }
    }
}

#else

// This build has no plug-in modules (they are built for Linux hosts only).
void bench::RegisterPlugInBenchmarks() {}

#endif
