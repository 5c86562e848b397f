// The amp pedals as a family: sound at any sample rate a host may set, and a
// full recomputation that leaves nothing of a bad block behind.
#include "dsp/amp/BassPreampDSP.h"
#include "dsp/amp/BluesDriveGuitarDSP.h"
#include "dsp/amp/CleanPreampGuitarDSP.h"
#include "dsp/amp/CrunchPreampGuitarDSP.h"
#include "dsp/amp/HiGainPreampGuitarDSP.h"
#include "dsp/amp/PowerAmpGuitarDSP.h"
#include "dsp/amp/SpeakerSimulatorBassDSP.h"
#include "dsp/amp/SpeakerSimulatorGuitarDSP.h"
#include "dsp/amp/ToneControlBassDSP.h"
#include "dsp/amp/ToneControlGuitarDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

struct AmpPedal {
    const char* name;
    std::function<CBRVDSPAlgInterface*(double, int)> create;
};

void PrintTo(const AmpPedal& p, std::ostream* os) { *os << p.name; }

template <class Pedal>
AmpPedal Entry(const char* name)
{
    return {name, [](double rate, int block) -> CBRVDSPAlgInterface* { return new Pedal(rate, block); }};
}

const AmpPedal kPedals[] = {
    Entry<CBRVBluesDriveGuitarDSP>("BluesDrive"),
    Entry<CBRVCleanPreampGuitarDSP>("CleanPreamp"),
    Entry<CBRVCrunchPreampGuitarDSP>("CrunchPreamp"),
    Entry<CBRVHiGainPreampGuitarDSP>("HiGainPreamp"),
    Entry<CBRVBassPreampDSP>("BassPreamp"),
    Entry<CBRVPowerAmpGuitarDSP>("PowerAmp"),
    Entry<CBRVSpeakerSimulatorGuitarDSP>("GuitarSpeakerSimulator"),
    Entry<CBRVSpeakerSimulatorBassDSP>("BassSpeakerSimulator"),
    Entry<CBRVToneControlGuitarDSP>("GuitarToneControl"),
    Entry<CBRVToneControlBassDSP>("BassToneControl"),
};

// -1 stands for the state right after construction.
std::vector<int> PresetChoices(CBRVDSPAlgInterface& alg)
{
    std::vector<int> keys = {-1};
    for (int k = 0; k < alg.CountFactoryPresets(); ++k)
        keys.push_back(k);
    return keys;
}

// As a host creates a pedal: a full recomputation is due on the first block.
std::unique_ptr<CBRVDSPAlgInterface> Make(const AmpPedal& p, double rate, int preset)
{
    std::unique_ptr<CBRVDSPAlgInterface> alg(p.create(rate, 256));
    if (preset >= 0)
        alg->LoadPreset(preset);
    alg->SetSampleRate(rate);
    return alg;
}

class AmpFamily : public ::testing::TestWithParam<AmpPedal> {};

std::string PedalName(const ::testing::TestParamInfo<AmpPedal>& info) { return info.param.name; }

// Corners and centres stay below the rate's limit, so no section turns
// unstable when a host sets a rate far below the audio rates; far above them
// (and past the float range) the stages keep the rate they were designed for.
TEST_P(AmpFamily, EveryPresetStaysFiniteAtEveryRate)
{
    for (double rate : {1.0, 7.0, 100.0, 1000.0, 8000.0, 11025.0, 22050.0, 44100.0, 96000.0, 192000.0,
                        384000.0, 768000.0, 1e7, 1e39}) {
        const size_t frames = std::clamp<size_t>(size_t(std::min(rate, 1e6) / 20), 4096, 40000);
        // The phrase at an audio rate: at a rate of a few hertz, or of
        // megahertz, it is just a sequence of samples.
        const std::vector<float> signals[] = {kit::GuitarLike(std::clamp(rate, 8000.0, 768000.0), frames),
                                              kit::Noise(frames, 1.0, 31), kit::Silence(frames),
                                              kit::Burst(frames, frames / 8)};
        auto probe = Make(GetParam(), rate, -1);
        for (int preset : PresetChoices(*probe)) {
            for (size_t s = 0; s < std::size(signals); ++s) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, preset " << preset << ", signal " << s);
                auto alg = Make(GetParam(), rate, preset);
                const kit::BlockResult r = kit::Run(*alg, {signals[s], signals[s]}, 256);
                ASSERT_TRUE(kit::AllFinite(r.out.left));
                ASSERT_TRUE(kit::AllFinite(r.out.right));
                // Bounded by the curves, the level controls and the unscaled
                // high-passes' pass-band gain at the limit.
                EXPECT_LT(kit::PeakAbs(r.out.left), 1e4f);
            }
        }
    }
}

// Music, one block holding a bad sample, then a full recomputation (what the
// frame does after such a block): from there on the pedal plays exactly as a
// fresh instance fed the same music, apart from the blues drive's output
// glide, which a fresh instance runs over its first three blocks.
TEST_P(AmpFamily, FullRecomputationForgetsABadBlock)
{
    const double rate = 44100;
    const int block = 256;
    const size_t settled = 3 * block;
    const auto before = kit::GuitarLike(rate, size_t(rate / 2));
    const auto after = kit::GuitarLike(rate, size_t(rate));
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -FLT_MAX, 1e30f};
    auto probe = Make(GetParam(), rate, -1);
    for (int preset : PresetChoices(*probe)) {
        auto fresh = Make(GetParam(), rate, preset);
        const kit::Stereo want = kit::Run(*fresh, {after, after}, block).out;
        for (float b : bad) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << ", bad sample " << b);
            auto alg = Make(GetParam(), rate, preset);
            kit::Run(*alg, {before, before}, block);
            std::vector<float> poisoned(block, 0.25f);
            poisoned[block / 2] = b;
            kit::Run(*alg, {poisoned, kit::Dc(b, block)}, block);
            alg->Reset();
            alg->UpdateParameters(true);
            const kit::Stereo got = kit::Run(*alg, {after, after}, block).out;
            ASSERT_TRUE(kit::AllFinite(got.left));
            ASSERT_TRUE(kit::AllFinite(got.right));
            size_t differing = 0;
            for (size_t n = settled; n < after.size(); ++n)
                differing += got.left[n] != want.left[n] || got.right[n] != want.right[n];
            EXPECT_EQ(differing, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Amp, AmpFamily, ::testing::ValuesIn(kPedals), PedalName);

// ---- knob laws, rounded where each design rounds ---------------------------

// 10^(dB / 20) with the decibels first held as a float, the gain stored as one.
float GainOfRoundedDb(double db) { return float(std::pow(10.0, double(float(db)) / 20)); }

// Every whole knob position: the pedal's gains against the laws written out.
TEST(AmpKnobLaws, LevelsAndDrivesAtEveryKnobPosition)
{
    CBRVCleanPreampGuitarDSP clean(44100, 256);
    CBRVCrunchPreampGuitarDSP crunch(44100, 256);
    CBRVHiGainPreampGuitarDSP higain(44100, 256);
    CBRVBassPreampDSP bass(44100, 256);
    CBRVBluesDriveGuitarDSP blues(44100, 256);
    for (int k = 0; k <= 100; ++k) {
        SCOPED_TRACE(k);
        const double knob = k;
        for (CBRVDSPAlgInterface* p : {static_cast<CBRVDSPAlgInterface*>(&clean), static_cast<CBRVDSPAlgInterface*>(&crunch),
                                       static_cast<CBRVDSPAlgInterface*>(&higain), static_cast<CBRVDSPAlgInterface*>(&blues)}) {
            kit::SetReal(*p, 0, knob);
            kit::SetReal(*p, 2, knob);
        }
        kit::SetReal(bass, 3, knob);
        for (CBRVDSPAlgInterface* p : {static_cast<CBRVDSPAlgInterface*>(&clean), static_cast<CBRVDSPAlgInterface*>(&crunch),
                                       static_cast<CBRVDSPAlgInterface*>(&higain), static_cast<CBRVDSPAlgInterface*>(&bass)})
            kit::RunMono(*p, {}, 256);
        // The blues drive's level glides over three processed blocks.
        for (int b = 0; b < 3; ++b)
            kit::RunMono(blues, kit::Silence(16), 16);

        const float level = GainOfRoundedDb(knob / 100 * 60 - 40);
        EXPECT_EQ(clean.outputGain, level);
        EXPECT_EQ(crunch.outputGain, level);
        EXPECT_EQ(higain.outputGain, level);
        EXPECT_EQ(clean.drive, float(5.0 * double(GainOfRoundedDb(knob / 100 * 60 - 40))));
        EXPECT_EQ(crunch.drive, float(7.0 * double(GainOfRoundedDb(knob / 100 * 30))));
        EXPECT_EQ(higain.stage1Gain, GainOfRoundedDb(knob / 100 * 60));
        EXPECT_EQ(higain.stage2Gain, float(std::pow(10.0, 0.85)));
        EXPECT_EQ(bass.outputGain, GainOfRoundedDb(20 * (knob / 100) - 40));
        EXPECT_EQ(blues.outputGain, float(std::pow(10.0, (knob / 100 * 60 - 40) / 20)));
    }
}

// The power amp's drive from "Volume": the headroom 101 - V and both
// logarithms held as floats, for every amp type's own gain.
TEST(AmpKnobLaws, PowerAmpDriveAtEveryVolume)
{
    CBRVPowerAmpGuitarDSP amp(44100, 256);
    for (int type = 0; type < 4; ++type) {
        kit::SetReal(amp, 2, type);
        const double typeGain = type < 2 ? 1.0 : double(0.92f);
        for (int v = 0; v <= 100; ++v) {
            kit::SetReal(amp, 0, v);
            kit::RunMono(amp, {}, 256);
            const double num = float(std::log10(double(float(101.0 - v))));
            const double den = float(std::log10(101.0));
            EXPECT_EQ(amp.leftChannel->driveGain, float(10.0 * typeGain * (1.0 - num / den))) << type << " " << v;
        }
    }
}

} // namespace
