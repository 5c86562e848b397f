// Every factory program of every pedal, rendered at 44.1 and 48 kHz in
// 256-frame blocks, must hash to the same 64-bit value as the reference
// renders in golden_renders.inc: an optimisation that changes a single bit of
// any output shows here. Pedals with a tempo sync are also rendered locked to
// a note value while the host tempo changes.
//
// After an intended change of sound, regenerate the table with
//   BRV_GOLDEN_PRINT=1 build/tests/dsp_tests --gtest_filter='GoldenRenders.*'
// and paste the printed lines into golden_renders.inc.
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Reference {
    const char* name;
    uint64_t hash;
};
const Reference kReferences[] = {
#include "tests/dsp/golden_renders.inc"
};

constexpr int kBlock = 256;
constexpr double kSeconds = 2.0;
// Host tempos during a synced render, one per quarter of it.
constexpr double kTempos[] = {120, 96.5, 151, 133.25};
// "1/4" in the note-value list.
constexpr double kSyncNote = 3;

uint64_t Hash(const kit::Stereo& s)
{
    uint64_t h = 1469598103934665603ull;   // FNV-1a
    for (const auto* channel : {&s.left, &s.right})
        for (float v : *channel) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 4; ++b) {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

// The two channels differ so that a swapped or shared channel shows.
kit::Stereo Phrase(double rate)
{
    const size_t frames = size_t(rate * kSeconds);
    kit::Stereo in{kit::GuitarLike(rate, frames), {}};
    const std::vector<float> noise = kit::Noise(frames, 0.05, 7);
    in.right.resize(frames);
    for (size_t n = 0; n < frames; ++n)
        in.right[n] = 0.7f * in.left[frames - 1 - n] + noise[n];
    return in;
}

// With `synced`, the program runs locked to a note value, the host's tempo
// arriving as the plug-in adapters pass it on: the tempo, then the sync
// parameter set anew.
kit::Stereo Render(const kit::PedalInfo& pedal, int preset, double rate, bool synced)
{
    auto alg = kit::Create(pedal, rate, kBlock);
    alg->LoadPreset(preset);
    const kit::Stereo in = Phrase(rate);
    int syncKey = -1;
    CParameter* sync = synced ? alg->GetParameterByName("Sync coeff", &syncKey) : nullptr;
    if (sync)
        sync->SetValue(kSyncNote);
    const size_t frames = in.left.size(), quarter = frames / 4;
    kit::Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float inPeaks[2], outPeaks[2];
    size_t nextTempo = 0;
    for (size_t pos = 0; pos < frames; pos += kBlock) {
        if (sync && nextTempo < 4 && pos >= nextTempo * quarter) {
            alg->SetTempo(kTempos[nextTempo++]);
            alg->SetParameter(syncKey, float(sync->GetNormalized()));
        }
        const int n = int(std::min(frames - pos, size_t(kBlock)));
        std::copy_n(in.left.begin() + long(pos), n, inL.begin());
        std::copy_n(in.right.begin() + long(pos), n, inR.begin());
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        alg->Process(ins, outs, inPeaks, outPeaks, n);
        std::copy_n(outL.begin(), n, out.left.begin() + long(pos));
        std::copy_n(outR.begin(), n, out.right.begin() + long(pos));
    }
    return out;
}

TEST(GoldenRenders, EveryFactoryProgramIsBitIdentical)
{
    std::map<std::string, uint64_t> expected;
    for (const auto& r : kReferences)
        expected[r.name] = r.hash;
    const bool print = std::getenv("BRV_GOLDEN_PRINT") != nullptr;
    size_t checked = 0;
    for (const auto& pedal : kit::RegisteredPedals()) {
        auto probe = kit::Create(pedal, 44100, kBlock);
        const int programs = probe->CountFactoryPresets();
        const bool syncs = probe->GetParameterByName("Sync coeff", nullptr) != nullptr;
        for (double rate : {44100.0, 48000.0})
            for (int preset = 0; preset < programs; ++preset)
                for (bool synced : {false, true}) {
                    if (synced && !syncs)
                        continue;
                    char name[160];
                    std::snprintf(name, sizeof name, "%s/%d/%d%s", pedal.name.c_str(), preset, int(rate),
                                  synced ? "/sync" : "");
                    const uint64_t h = Hash(Render(pedal, preset, rate, synced));
                    if (print)
                        std::printf("    {\"%s\", 0x%016llxull},\n", name, static_cast<unsigned long long>(h));
                    auto it = expected.find(name);
                    if (it == expected.end()) {
                        ADD_FAILURE() << name << ": no reference render";
                        continue;
                    }
                    EXPECT_EQ(it->second, h) << name << " differs from its reference render";
                    ++checked;
                }
    }
    EXPECT_EQ(checked, expected.size()) << "reference renders without a program";
}

} // namespace
