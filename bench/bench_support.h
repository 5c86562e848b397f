#pragma once
// What the pedal benchmarks share: the stereo inputs, the processor's
// subnormal flag, an allocation count, and a block runner timed in windows.
#include "core/DSPAlgInterface.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

constexpr double kRate = 48000;
constexpr int kBlockSizes[] = {64, 256, 1024};
// Every input loops over a whole number of the largest block.
constexpr size_t kLoopFrames = 196608;    // 4.096 s
constexpr size_t kBurstFrames = 5120;     // about 0.1 s of full-scale noise
constexpr size_t kWarmUpFrames = 24576;   // about 0.5 s
constexpr size_t kWindowFrames = 12288;   // 0.256 s, the unit of timing

enum Input { kSignal, kNoise, kSilence, kTail };
constexpr const char* kInputNames[] = {"signal", "noise", "silence", "tail"};

struct StereoInput {
    std::vector<float> left, right;
    size_t Frames() const { return left.size(); }
};
// The guitar-like phrase, full-scale noise (a seed per channel), digital
// silence, and the burst that starts a tail; built once, lengths a multiple of
// every block size.
const StereoInput& Inputs(Input input);
const StereoInput& Burst();

// The processor's sticky flag for arithmetic on a subnormal operand (x86; on
// other processors Hit() is always false). Clear before a block, read after.
struct SubnormalFlag {
    static void Clear();
    static bool Hit();
};

// Registration of the benchmarks that create pedals, called from main
// (pedals must not be built during static initialisation).
void RegisterPedalBenchmarks();
void RegisterPlugInBenchmarks();

// Allocations made through operator new since the program started.
size_t AllocationCount();

// A pedal through the algorithm interface, as a BlockRunner target.
struct Algorithm {
    std::unique_ptr<CBRVDSPAlgInterface> alg;
    float inPeaks[2] = {0, 0}, outPeaks[2] = {0, 0};
    void Process(float** in, float** out, int frames) { alg->Process(in, out, inPeaks, outPeaks, frames); }
};

// Runs a target block by block over a looping stereo input. The target has
// Process(float** in, float** out, int frames).
template <class Target>
class BlockRunner {
public:
    BlockRunner(Target target, int block)
        : target(std::move(target)), block(block), outL(size_t(block)), outR(size_t(block))
    {
    }

    void Feed(const StereoInput& input)
    {
        source = &input;
        pos = 0;
    }
    void Step()
    {
        // Inputs are only read: no pedal writes its input buffers.
        float* in[2] = {const_cast<float*>(source->left.data() + pos),
                        const_cast<float*>(source->right.data() + pos)};
        float* out[2] = {outL.data(), outR.data()};
        target.Process(in, out, block);
        pos += size_t(block);
        if (pos == source->Frames())
            pos = 0;
    }
    // Runs `frames` frames; returns how many blocks met a subnormal operand.
    int StepProbed(size_t frames)
    {
        int hits = 0;
        for (size_t n = 0; n < frames; n += size_t(block)) {
            SubnormalFlag::Clear();
            Step();
            hits += SubnormalFlag::Hit() ? 1 : 0;
        }
        return hits;
    }
    // The loud burst that starts a tail; the input is silence after it.
    void Burst()
    {
        Feed(bench::Burst());
        for (size_t n = 0; n < kBurstFrames; n += size_t(block))
            Step();
        Feed(Inputs(kTail));
    }
    // Runs one window of kWindowFrames; returns the seconds it took.
    double TimeWindow()
    {
        const auto start = std::chrono::steady_clock::now();
        for (size_t n = 0; n < kWindowFrames; n += size_t(block))
            Step();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return took.count();
    }

    Target target;
    const int block;

private:
    const StereoInput* source = nullptr;
    size_t pos = 0;
    std::vector<float> outL, outR;
};

// Window times of one input against a reference on the guitar-like phrase,
// timed in pairs (a reference window, then the input's window) so that both
// meet the same load on the machine; per position the fastest of all passes
// is kept, since other load only slows.
struct PairedWindows {
    explicit PairedWindows(size_t windows);
    template <class Reference, class Measured>
    void Time(BlockRunner<Reference>& reference, BlockRunner<Measured>& measured)
    {
        for (size_t i = 0; i < input.size(); ++i) {
            const double s = reference.TimeWindow(), t = measured.TimeWindow();
            signal[i] = std::min(signal[i], s);
            input[i] = std::min(input[i], t);
            paired[i] = std::min(paired[i], t / s);
        }
    }
    // Mean costs in ns per stereo frame, of the input and of the reference.
    double NsPerSample() const;
    double SignalNsPerSample() const;
    // The input's mean cost over the reference's.
    double Ratio() const;
    // The input's slowest window over the reference's mean: a stretch of
    // blocks that stalls shows here even when the mean hides it. Each window
    // is taken against the reference window timed with it, so that a spell
    // of load on the machine, which slows both, does not pass for a stall.
    double WorstRatio() const;
    // The cost difference per block of `block` frames, input minus reference.
    double NsPerBlockOver(int block) const;

    std::vector<double> signal, input;
    std::vector<double> paired;   // per position, the smallest input / reference of a pair
};

} // namespace bench
