// State and host-facing behaviour shared by the drive and equaliser pedals:
// Reset equals a fresh object, block splits and in-place buffers change
// nothing, and every preset stays finite over the host sample rates.
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// FamilyPedals looks these names up in the registry and Name passes them on as test name suffixes,
// so they must be unique and hold only letters, digits and underscores.
const char* const kFamily[] = {"qd_distortion", "qdk_bass_distortion", "yu_overdrive",
                               "yuk_bass_overdrive", "myk_bass_graphic_eq",
                               "myw_guitar_graphic_eq", "zm_parametric_eq"};

// The result follows the registry's order, not that of kFamily. Its pointers refer to elements
// that RegisteredPedals returns, so those must stay in place until the last test has run.
std::vector<const kit::PedalInfo*> FamilyPedals()
{
    std::vector<const kit::PedalInfo*> found;
    for (const auto& p : kit::RegisteredPedals())
        if (std::find(std::begin(kFamily), std::end(kFamily), p.name) != std::end(kFamily))
            found.push_back(&p);
    return found;
}

// Tests that compare two objects build both with Make, so they start from equal settings and their
// outputs can be compared exactly, without a tolerance.
class DriveEqFamily : public ::testing::TestWithParam<const kit::PedalInfo*> {
protected:
    std::unique_ptr<CBRVDSPAlgInterface> Make(double rate = 44100)
    {
        auto alg = kit::Create(*GetParam(), rate, 512);
        // A non-default setting, so that each stage takes part.
        for (int i = 0; i < alg->CountParameters(); ++i) {
            // List parameters keep their default. The others rise with their index in normalized
            // units: parameter 0 gets 0.3, parameter 4 gets 0.5.
            CParameter* p = alg->GetParameter(ParamKey(i));
            if (p->type != kParamList)
                kit::SetNormalized(*alg, i, 0.3 + 0.05 * i);
        }
        return alg;
    }
    // The channels carry different signals, so swapped channels or state shared between them would
    // change a result.
    static kit::Stereo Music(size_t frames)
    {
        return {kit::GuitarLike(44100, frames), kit::Noise(frames, 0.3, 9)};
    }
};

TEST_P(DriveEqFamily, ResetThenInputEqualsAFreshObject)
{
    auto fresh = Make();
    auto used = Make();
    // Fills one object's state with earlier sound before Reset. Blocks of 333 leave 20 of the
    // 20000 frames for a short last block.
    kit::Run(*used, Music(20000), 333);
    used->Reset();
    const kit::Stereo in = Music(30000);
    auto a = kit::Run(*fresh, in, 256);
    auto b = kit::Run(*used, in, 256);
    EXPECT_EQ(a.out.left, b.out.left);
    EXPECT_EQ(a.out.right, b.out.right);
}

TEST_P(DriveEqFamily, OutputDoesNotDependOnTheBlockSplit)
{
    const kit::Stereo in = Music(12000);
    auto reference = Make();
    auto whole = kit::Run(*reference, in, 12000);
    // Sizes 7 and 64 do not divide 12000 and end on blocks of 2 and 32 frames. State that advances
    // once per block instead of once per sample would make these outputs differ from the single
    // large block.
    for (int block : {1, 2, 3, 7, 64, 1000}) {
        SCOPED_TRACE(block);
        auto alg = Make();
        auto r = kit::Run(*alg, in, block);
        EXPECT_EQ(r.out.left, whole.out.left);
        EXPECT_EQ(r.out.right, whole.out.right);
    }
}

TEST_P(DriveEqFamily, InPlaceBuffersGiveTheSameOutputAndInputPeaks)
{
    const kit::Stereo in = Music(2048);
    auto separate = Make();
    auto expected = kit::Run(*separate, in, 2048);

    auto alg = Make();
    std::vector<float> left = in.left, right = in.right;
    float* buffers[2] = {left.data(), right.data()};
    float inPeaks[2], outPeaks[2];
    // Input and output are the same pointers, so each input sample has to be read before its place
    // is written.
    alg->Process(buffers, buffers, inPeaks, outPeaks, 2048);
    EXPECT_EQ(left, expected.out.left);
    EXPECT_EQ(right, expected.out.right);
    // The peaks are checked against the untouched copy in `in`: a pedal that measured its input
    // after writing the output would report the output's peak here.
    EXPECT_EQ(inPeaks[0], kit::PeakAbs(in.left));
    EXPECT_EQ(inPeaks[1], kit::PeakAbs(in.right));
    EXPECT_EQ(outPeaks[0], kit::PeakAbs(left));
    EXPECT_EQ(outPeaks[1], kit::PeakAbs(right));
}

TEST_P(DriveEqFamily, EveryPresetAndExtremeStaysFiniteAtEveryRate)
{
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0,
                        96000.0, 176400.0, 192000.0}) {
        auto alg = kit::Create(*GetParam(), rate, 512);
        std::vector<std::vector<float>> settings;
        // Presets hold values in real units, like the extremes below, so SetReal can apply both
        // kinds of setting in the same way.
        for (auto& entry : alg->presets)
            settings.push_back(entry.second->values);
        // Adds two settings: all parameters at their minimum, then all at their maximum.
        for (double x : {0.0, 1.0}) {
            std::vector<float> extreme;
            for (int i = 0; i < alg->CountParameters(); ++i) {
                const CParameter* p = alg->GetParameter(ParamKey(i));
                extreme.push_back(float(p->minimum + x * (p->maximum - p->minimum)));
            }
            settings.push_back(extreme);
        }
        // One object runs through the whole list without Reset, so each setting also starts from
        // the state that the one before it left.
        for (const auto& values : settings) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, first value " << values[0]);
            for (int i = 0; i < alg->CountParameters(); ++i)
                kit::SetReal(*alg, i, values[size_t(i)]);
            // Loud sound, then silence, in which a stable pedal does not grow
            // (the widest notch near half the rate rings for many seconds).
            const size_t frames = size_t(rate / 2);
            // The right channel's sine lies near half the rate, at 3280 Hz for a rate of 8000.
            kit::Stereo in{kit::Noise(frames, 0.9, 4), kit::Sine(0.41 * rate, rate, frames, 0.9)};
            in.left.resize(frames * 2, 0.0f);
            in.right.resize(frames * 2, 0.0f);
            auto r = kit::Run(*alg, in, 512);
            for (const auto* out : {&r.out.left, &r.out.right}) {
                ASSERT_TRUE(kit::AllFinite(*out));
                // Compares the first and last quarter of the silence. At 8000 Hz, frames is 4000,
                // so the silence starts at sample 4000 and the late window at 7000. The 1e-6
                // leaves room for residue when both are almost zero.
                const float early = kit::PeakAbs(*out, frames, frames / 4);
                const float late = kit::PeakAbs(*out, frames * 7 / 4);
                EXPECT_LE(late, early + 1e-6f);
            }
        }
    }
}

// At rates of a few kHz and below a smoothing time is shorter than a sample:
// the gate and the compressor (without make-up gain) then follow at once,
// and their gain never leaves 0..1, whatever the preset.
TEST(DynamicsAtLowRates, GainStaysWithinUnity)
{
    for (const char* name : {"hu_noise_gate", "yk_compressor"}) {
        const kit::PedalInfo* info = nullptr;
        for (const auto& p : kit::RegisteredPedals())
            if (p.name == name)
                info = &p;
        ASSERT_NE(info, nullptr);
        for (double rate : {1.0, 7.0, 100.0, 1000.0, 4000.0}) {
            // Serves only to count the presets; each preset then runs on a new object, free of the
            // previous one's state.
            auto probe = kit::Create(*info, rate, 64);
            for (int preset = 0; preset < probe->CountFactoryPresets(); ++preset) {
                SCOPED_TRACE(::testing::Message() << name << " @" << rate << " preset " << preset);
                auto alg = kit::Create(*info, rate, 64);
                alg->LoadPreset(preset);
                // Make-up gain may lift the output above the input, which would break the bound
                // checked below.
                if (std::string(name) == "yk_compressor")
                    kit::SetReal(*alg, 4, 0);
                // A loud start, then near silence and faint noise, makes the gain move both ways.
                std::vector<float> in = kit::Burst(3000, 300, 0.9);
                const std::vector<float> quiet = kit::Noise(2000, 0.01, 3);
                in.insert(in.end(), quiet.begin(), quiet.end());
                const std::vector<float> out = kit::RunMono(*alg, in, 64);
                // Output sample i is held against input sample i, so the pedals must not delay the
                // signal. No tolerance is needed, because a product with a factor of at most 1
                // cannot round above the input's magnitude.
                for (size_t i = 0; i < in.size(); ++i)
                    ASSERT_LE(std::fabs(out[i]), std::fabs(in[i])) << i;
            }
        }
    }
}

std::string Name(const ::testing::TestParamInfo<const kit::PedalInfo*>& info)
{
    return info.param->name;
}

INSTANTIATE_TEST_SUITE_P(Pedals, DriveEqFamily, ::testing::ValuesIn(FamilyPedals()), Name);

} // namespace
