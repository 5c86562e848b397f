/*
 * Runs the same tests on the guitar and bass pedals, with a small case struct supplying the model
 * numbers, step and presets in which they differ. Each pedal holds a left and a right cabinet,
 * which the tests inspect directly. Setting a parameter or loading a preset only leaves a
 * recomputation pending; the next processed block carries it out, unless the pedal is bypassed.
 * The tests therefore set a value, run a block, often one with no frames, and only then look at
 * the cabinets.
 */
#include "dsp/amp/SpeakerSimulatorBassDSP.h"
#include "dsp/amp/SpeakerSimulatorGuitarDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The two pedals are one frame around different cabinets: every test runs on
// both, with what differs between them here.
struct GuitarCase {
    using Pedal = CBRVSpeakerSimulatorGuitarDSP;
    static constexpr unsigned defaultModel = 7, lastModel = 14;
    // Presets select models 2 and 5, which are not multiples of 7, so the step does not limit the
    // models that a preset can reach.
    static constexpr double speakerStep = 7;
    // The order matters: the preset test expects entry n of this list under preset key n, counting
    // from 0.
    static std::vector<std::pair<const char*, unsigned>> PresetModels()
    {
        return {{"Default", 7}, {"Small Combo", 2}, {"Vintage Combo", 5}, {"Vintage Cabinet", 13},
                {"Standard Cabinet", 10}};
    }
};

struct BassCase {
    using Pedal = CBRVSpeakerSimulatorBassDSP;
    static constexpr unsigned defaultModel = 2, lastModel = 5;
    static constexpr double speakerStep = 1;
    // Default and Off Axis both select model 2, so going by the model alone cannot tell these two
    // apart.
    static std::vector<std::pair<const char*, unsigned>> PresetModels()
    {
        return {{"Default", 2}, {"On Axis", 0}, {"On Axis H", 1}, {"Off Axis", 2},
                {"Off Axis H", 3}, {"Far", 4}, {"Far H", 5}};
    }
};

template <class Case>
class SpeakerSimulator : public ::testing::Test {
protected:
    using Pedal = typename Case::Pedal;
    static std::unique_ptr<Pedal> Make(double rate) { return std::make_unique<Pedal>(rate, 256); }

    // Flattens one channel's states to z1, z2, z1, z2 and so on, so that two snapshots can be
    // compared with ==. Channel 0 is the left cabinet and any other number the right.
    static std::vector<float> State(const Pedal& p, int channel)
    {
        std::vector<float> s;
        for (const SectionState& st : (channel == 0 ? p.leftCabinet : p.rightCabinet)->states) {
            s.push_back(st.z1);
            s.push_back(st.z2);
        }
        return s;
    }
    static bool StateIsZero(const Pedal& p, int channel)
    {
        for (float x : State(p, channel))
            if (x != 0)
                return false;
        return true;
    }
};

using Cases = ::testing::Types<GuitarCase, BassCase>;
// Each TYPED_TEST below is compiled once per case struct. The fixture is then a dependent base
// class, which is why its helpers are called through this->.
TYPED_TEST_SUITE(SpeakerSimulator, Cases);

// Left and right carry different signals, noise and a sine, so that swapped or shared channels do
// not go unnoticed.
kit::Stereo Signal(double rate, size_t frames = 2048)
{
    return {kit::Noise(frames, 0.5, 21), kit::Sine(440, rate, frames, 0.3)};
}

// Runs one block of no frames: the pending recomputation happens, nothing else.
void Update(CBRVDSPAlgInterface& alg) { kit::Run(alg, {{}, {}}, 256); }

TYPED_TEST(SpeakerSimulator, PassesInputThroughBelow44100AndFlagsIt)
{
    // 44099 and 44100 sit on either side of the limit, which is itself a supported rate.
    for (double rate : {32000.0, 44099.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        auto p = this->Make(rate);
        const bool unsupported = rate < 44100;
        EXPECT_EQ(bool(p->wrongSampleRate), unsupported);
        EXPECT_EQ(p->IsSampleRateUnsupported(), unsupported);
        const kit::Stereo in = Signal(rate);
        auto r = kit::Run(*p, in, 256);
        if (unsupported) {
            EXPECT_EQ(r.out.left, in.left);
            EXPECT_EQ(r.out.right, in.right);
            EXPECT_EQ(r.outPeaks[0], r.inPeaks[0]);
        } else {
            EXPECT_NE(r.out.left, in.left);
            EXPECT_GT(kit::Rms(r.out.right), 1e-3);
        }
    }
    // A full recomputation at a supported rate lifts the gate.
    auto p = this->Make(32000);
    p->SetSampleRate(48000);
    const kit::Stereo in = Signal(48000, 512);
    auto r = kit::Run(*p, in, 512);
    EXPECT_FALSE(p->IsSampleRateUnsupported());
    EXPECT_NE(r.out.left, in.left);
}

TYPED_TEST(SpeakerSimulator, VolumeIsInDecibels)
{
    // The gain is 10^(dB / 20): -40 dB gives 0.01, 20 dB gives 10 and -6 dB gives 0.501187.
    const struct { double db, gain; } cases[] = {{-40, 0.01}, {20, 10}, {0, 1}, {-6, 0.501187}};
    const kit::Stereo in = Signal(44100);
    auto reference = this->Make(44100);
    const auto at0 = kit::Run(*reference, in, 256).out.left;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.db << " dB");
        auto p = this->Make(44100);
        kit::SetReal(*p, 0, c.db);
        const auto out = kit::Run(*p, in, 256).out.left;
        EXPECT_NEAR(p->volumeGain, c.gain, 1e-6 * c.gain);
        EXPECT_EQ(p->leftCabinet->volume, p->volumeGain);
        EXPECT_EQ(p->rightCabinet->volume, p->volumeGain);
        // Volume is a plain factor on the output, so each sample is the 0 dB sample times the
        // gain. The tolerance is relative, with 1e-12 added so that it does not shrink to nothing
        // for samples at or near zero. Every 97th sample is checked.
        for (size_t i = 0; i < out.size(); i += 97)
            ASSERT_NEAR(out[i], c.gain * at0[i], 1e-6 * std::fabs(c.gain * at0[i]) + 1e-12) << i;
    }
}

TYPED_TEST(SpeakerSimulator, ParametersAndPresetsSelectTheModels)
{
    auto p = this->Make(44100);
    CParameter* volume = p->GetParameter(ParamKey(0));
    CParameter* speaker = p->GetParameter(ParamKey(1));
    ASSERT_EQ(p->CountParameters(), 2);
    EXPECT_EQ(volume->name, "Volume");
    EXPECT_EQ(volume->labels, std::vector<std::string>{"dB"});
    EXPECT_EQ(volume->type, kParamLinear);
    EXPECT_EQ(volume->minimum, -40);
    EXPECT_EQ(volume->maximum, 20);
    EXPECT_EQ(volume->step, 0.5);
    EXPECT_EQ(volume->defaultValue, 0);
    EXPECT_EQ(speaker->name, "Speaker Type");
    EXPECT_EQ(speaker->type, kParamList);
    EXPECT_EQ(speaker->maximum, double(TypeParam::lastModel));
    EXPECT_EQ(speaker->step, TypeParam::speakerStep);
    EXPECT_EQ(speaker->defaultValue, double(TypeParam::defaultModel));
    // No block has run yet, so the constructor itself must have set up the default model.
    EXPECT_EQ(p->leftCabinet->model, TypeParam::defaultModel);

    const auto presets = TypeParam::PresetModels();
    ASSERT_EQ(p->presets.size(), presets.size());
    int key = 0;
    for (const auto& [name, model] : presets) {
        SCOPED_TRACE(name);
        CPresetRecord* preset = p->GetPreset(key++);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->name, name);
        p->LoadPresetByName(name);
        Update(*p);
        EXPECT_EQ(p->leftCabinet->model, model);
        EXPECT_EQ(p->rightCabinet->model, model);
        // Every preset also sets the volume to 0 dB, which is a gain of 1.
        EXPECT_EQ(p->volumeGain, 1.0f);
    }
    // A host's normalised 1 picks the last model.
    kit::SetNormalized(*p, 1, 1.0);
    Update(*p);
    EXPECT_EQ(p->leftCabinet->model, TypeParam::lastModel);
}

TYPED_TEST(SpeakerSimulator, TypeChangeClearsBothCabinetsAndVolumeChangeDoesNot)
{
    auto p = this->Make(48000);
    kit::Run(*p, Signal(48000), 256);
    ASSERT_FALSE(this->StateIsZero(*p, 0));
    ASSERT_FALSE(this->StateIsZero(*p, 1));
    // Snapshots are taken after the signal. Update processes no frames, so the filters cannot move
    // the states and any difference comes from the parameter change.
    const auto left = this->State(*p, 0), right = this->State(*p, 1);

    kit::SetReal(*p, 0, -12);
    Update(*p);
    // Shows that the recomputation did take place; otherwise unchanged states would say nothing
    // about it.
    EXPECT_FALSE(p->parametersChanged);
    EXPECT_EQ(this->State(*p, 0), left);
    EXPECT_EQ(this->State(*p, 1), right);

    // Model 0 is the default of neither pedal, so this is a real change of model for both.
    kit::SetReal(*p, 1, 0);
    Update(*p);
    EXPECT_EQ(p->leftCabinet->model, 0u);
    EXPECT_TRUE(this->StateIsZero(*p, 0));
    EXPECT_TRUE(this->StateIsZero(*p, 1));
}

TYPED_TEST(SpeakerSimulator, InputPeaksAreMeasuredBeforeInPlaceOutput)
{
    for (double rate : {32000.0, 48000.0}) {
        SCOPED_TRACE(rate);
        auto p = this->Make(rate);
        kit::SetReal(*p, 0, 20);   // output well above the input
        kit::Stereo io = Signal(rate, 1024);
        // The input peaks must be taken before Process, which overwrites these same buffers with
        // its output.
        const float inPeakL = kit::PeakAbs(io.left), inPeakR = kit::PeakAbs(io.right);
        float* buffers[2] = {io.left.data(), io.right.data()};
        float inPeaks[2], outPeaks[2];
        p->Process(buffers, buffers, inPeaks, outPeaks, 1024);
        EXPECT_EQ(inPeaks[0], inPeakL);
        EXPECT_EQ(inPeaks[1], inPeakR);
        EXPECT_EQ(outPeaks[0], kit::PeakAbs(io.left));
        EXPECT_EQ(outPeaks[1], kit::PeakAbs(io.right));
    }
}

TYPED_TEST(SpeakerSimulator, BypassCopiesExactlyAndChangesWaitForSwitchOn)
{
    auto p = this->Make(44100);
    // A value of 1 bypasses the pedal and 0 switches it back on.
    p->SetParameter(kFootswitchKey, 1.0f);
    kit::SetReal(*p, 1, 0);
    const kit::Stereo in = Signal(44100, 700);
    auto r = kit::Run(*p, in, 256);
    EXPECT_EQ(r.out.left, in.left);
    EXPECT_EQ(r.out.right, in.right);
    EXPECT_EQ(p->leftCabinet->model, TypeParam::defaultModel);
    // The cabinets are not run during bypass, so their states are still those of a new pedal.
    EXPECT_TRUE(this->StateIsZero(*p, 0));
    p->SetParameter(kFootswitchKey, 0.0f);
    // The model chosen during bypass is taken up by this first active run, without being set
    // again.
    kit::Run(*p, in, 256);
    EXPECT_EQ(p->leftCabinet->model, 0u);
}

} // namespace
