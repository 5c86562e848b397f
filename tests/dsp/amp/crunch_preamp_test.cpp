/*
 * Checks the crunch preamp as a processor, whose knobs and presets must reach the stages of both
 * channels, and as a single stage driven by hand. Filters are judged by their coefficients or
 * through SectionResponse, and the complete chain by a tone small enough to stay on the linear
 * part of the curves. RunStage and MakeStage serve the tests that need direct access to a stage,
 * where the SectionState members show whether a setter disturbed the filter memory.
 */
#include "dsp/amp/CrunchPreampGuitarDSP.h"
#include "tests/dsp/amp/section_response.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using amptest::Complex;
using amptest::Db;
using amptest::SectionResponse;

// The zeros are at 0 and -4527 rad/s, the poles at about -30.9 and -6669 rad/s. The gain thus
// rises from nothing at DC to a plateau of 4527 / 6669 = 0.68 above some 5 Hz, and to 1 well above
// 1 kHz.
Complex ShapePrototype(Complex s)
{
    return s * (s + 4526.935265) / (s * s + 6700.049385 * s + 205769.7848);
}

TEST(CrunchPreamp, KnobsSetDriveLevelAndTheFixedStageValues)
{
    const struct { double gain, boost, output; float drive, level; } cases[] = {
        {0, 2, 66, 7.0f, 0.95499259f}, {100, 15, 100, 221.35944f, 10.0f},
        {50, 8, 0, 39.363892f, 0.01f}, {80, 12, 40, 110.94253f, 0.15848932f}};
    // Drive is 7 times (gain * 0.3) dB and level is (output * 0.6 - 40) dB. Gain 50 gives 15 dB,
    // so 7 * 5.6234 = 39.364; output 40 gives -16 dB, so 0.15849.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.boost << " " << c.output);
        CBRVCrunchPreampGuitarDSP p(44100, 256);
        kit::SetReal(p, 0, c.gain);
        kit::SetReal(p, 1, c.boost);
        kit::SetReal(p, 2, c.output);
        kit::RunMono(p, {}, 256);
        EXPECT_NEAR(p.drive, c.drive, 2e-7 * c.drive);
        EXPECT_NEAR(p.outputGain, c.level, 2e-7 * c.level);
        for (const CCrunchPreampStage* st : {p.leftStage.get(), p.rightStage.get()}) {
            EXPECT_EQ(st->drive, p.drive);
            EXPECT_EQ(st->outputGain, p.outputGain);
            EXPECT_EQ(st->midBoost, float(c.boost));
            EXPECT_EQ(st->inputGain, 1.0f);
            EXPECT_EQ(st->thirdStageGain, 18.0f);
            EXPECT_EQ(st->midFrequency, 2000.0f);
            EXPECT_EQ(st->midQ, 0.2f);
        }
    }
}

TEST(CrunchPreamp, ShapeFilterIsTheBilinearImageOfItsPrototype)
{
    for (double fs : {44100.0, 96000.0}) {
        SCOPED_TRACE(fs);
        CCrunchPreampStage st;
        st.SetSampleRate(float(fs));
        for (double f : {10.0, 100.0, 700.0, 3000.0, 15000.0})
            EXPECT_LT(amptest::RelativeError(SectionResponse(st.shapeFilter, f, fs),
                                             ShapePrototype(amptest::WarpedS(f, fs))), 1e-4)
                << f << " Hz";
        // A zero at DC; half the rate maps to s -> infinity, where H -> 1.
        EXPECT_LT(std::abs(SectionResponse(st.shapeFilter, 0, fs)), 1e-6);
        EXPECT_NEAR(std::abs(SectionResponse(st.shapeFilter, fs / 2, fs)), 1.0, 1e-5);
        // The output high-pass is compared with a section designed here for 100 Hz at the same
        // rate, so the feedback terms can be required to match exactly.
        BiquadSection hp;
        designUnscaledHighPassSection(100, float(fs), &hp);
        EXPECT_EQ(st.outputHighPass.a1, hp.a1);
        EXPECT_EQ(st.outputHighPass.a2, hp.a2);
        EXPECT_EQ(st.outputHighPass.gain, 1.0f);
    }
}

// The shaping filter's coefficients, worked out with its constants scaled by
// 200000 as the design writes them, with c = 2 fs rounded to float.
TEST(CrunchPreamp, ShapeFilterCoefficientsAreTheScaledDesignsRoundedOnce)
{
    for (float fs : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(fs);
        CCrunchPreampStage st;
        st.SetSampleRate(fs);
        const double c = float(2.0 * fs);
        const double d = 200000 * c * c + 1340009877 * c + 41153956960;
        // Putting s = c (1 - z^-1) / (1 + z^-1) into the prototype gives these terms. The
        // numerator has no constant term, so a factor c cancels from b1 and b2. For a1, 320 * 1250
        // = 400000 and 320 * 257212231 = 2 * 41153956960, which is 2 (p0 - c^2) with everything
        // scaled by 200000.
        EXPECT_EQ(st.shapeFilter.gain, float((200000 * c * c + 905387053 * c) / d));
        EXPECT_EQ(st.shapeFilter.b1, float(-400000 * c / (200000 * c + 905387053)));
        EXPECT_EQ(st.shapeFilter.b2, float((200000 * c - 905387053) / (200000 * c + 905387053)));
        EXPECT_EQ(st.shapeFilter.a1, float(-320 * (1250 * c * c - 257212231) / d));
        EXPECT_EQ(st.shapeFilter.a2, float((200000 * c * c - 1340009877 * c + 41153956960) / d));
    }
}

TEST(CrunchPreamp, CleanPresetPeaksTwoDecibelsAtTwoKilohertz)
{
    const double fs = 48000;
    CBRVCrunchPreampGuitarDSP p(fs, 256);
    p.LoadPresetByName("Clean");
    kit::RunMono(p, {}, 256);
    EXPECT_EQ(p.drive, 7.0f);
    const BiquadSection& mid = p.leftStage->midFilter;
    // The gain at the centre says nothing about q, so the probes on both sides check the width of
    // the peak as well.
    EXPECT_NEAR(Db(SectionResponse(mid, 2000, fs)), 2.0, 1e-3);
    for (double f : {100.0, 700.0, 5000.0, 15000.0})
        EXPECT_NEAR(Db(SectionResponse(mid, f, fs)), Db(amptest::AnalogPeak(2, 2000, 0.2, f, fs)), 2e-3) << f;
}

// Small signals see the curves' slopes: T1, mid peak, shaping filter, the
// inverted drive, T2, the inverted 18, T3, the unscaled 100 Hz high-pass, level.
TEST(CrunchPreamp, SmallSignalResponseFollowsTheChain)
{
    const double fs = 44100;
    for (const char* preset : {"Clean", "Default"}) {
        CBRVCrunchPreampGuitarDSP p(fs, 256);
        p.LoadPresetByName(preset);
        const double gain = p.GetParameter(ParamKey(0))->GetValue();
        const double boost = p.GetParameter(ParamKey(1))->GetValue();
        const double output = p.GetParameter(ParamKey(2))->GetValue();
        const double drive = 7 * std::pow(10.0, gain * 0.3 / 20);
        const double level = std::pow(10.0, (output * 0.6 - 40) / 20);
        for (double f : {150.0, 2000.0, 7000.0}) {
            SCOPED_TRACE(testing::Message() << preset << ", " << f << " Hz");
            // The two inversions cancel, so the chain as a whole keeps its polarity. With the
            // drive of 7 from "Clean", the constants multiply to 0.2274823 * 7 * 0.179489 * 18 *
            // 0.1964888 = 1.01 before the filters and the level.
            const Complex want = 0.2274823 * amptest::AnalogPeak(boost, 2000, 0.2, f, fs) *
                                 ShapePrototype(amptest::WarpedS(f, fs)) * -drive * 0.179489 * -18.0 *
                                 0.1964888 * amptest::UnscaledHighPass(100, f, fs) * level;
            const kit::Tone t = kit::Response(p, f, 0.3, 0.3, 1e-5);
            EXPECT_LT(amptest::RelativeError(std::polar(t.amplitude, t.phase), want), 2e-3);
        }
    }
}

void RunStage(CCrunchPreampStage& st, const std::vector<float>& in, std::vector<float>& out)
{
    // Process writes through a raw pointer, so the output must have its full length beforehand.
    // The stage comes in by reference and keeps its filter states for the caller to inspect.
    out.resize(in.size());
    st.Process(in.data(), out.data(), int(in.size()));
}

CCrunchPreampStage MakeStage()
{
    // A drive of 39.4 is close to what the gain knob gives at 50, and 18 is the processor's fixed
    // third-stage gain. With the output gain at 1, the limits in the tests apply to the stage's
    // signal without further scaling.
    CCrunchPreampStage st;
    st.SetSampleRate(44100);
    st.SetInputGain(1);
    st.SetDrive(39.4f);
    st.SetThirdStageGain(18);
    st.SetOutputGain(1);
    return st;
}

// Silence enters the first curve as 1e-8; the DC it makes dies in the
// shaping filter and the output high-pass.
TEST(CrunchPreamp, SilenceEntersAsATinyOffsetThatTheFiltersRemove)
{
    CCrunchPreampStage zeros = MakeStage(), offset = MakeStage();
    std::vector<float> a, b;
    RunStage(zeros, std::vector<float>(2 * 44100, 0.0f), a);
    RunStage(offset, std::vector<float>(2 * 44100, 1e-8f), b);
    EXPECT_EQ(a, b);
    EXPECT_GT(kit::PeakAbs(a, 0, 64), 0.0f);
    // The slowest pole of the shaping filter, at about -30.9 rad/s, has a time constant of 32 ms.
    // One second is some 31 of these, which shrinks the starting transient by a factor of about
    // 4e-14.
    EXPECT_LT(kit::PeakAbs(a, 44100), 1e-12f);
    for (float v : a)
        ASSERT_TRUE(v == 0 || std::fabs(v) >= std::numeric_limits<float>::min()) << v;
}

TEST(CrunchPreamp, StageSettersGuardTheirValuesAndKeepTheStates)
{
    CCrunchPreampStage st = MakeStage();
    std::vector<float> out;
    RunStage(st, kit::Noise(512, 0.5, 41), out);
    // These are copies, taken after noise has filled the filters, so later changes to the live
    // states cannot alter them.
    const SectionState mid = st.midState, shape = st.shapeState, hp = st.outputState;

    st.SetMidFrequency(1.0f);
    st.SetMidQ(0.0f);
    st.SetMidQ(-1.0f);
    st.SetSampleRate(0.0f);
    st.SetSampleRate(-1.0f);
    EXPECT_EQ(st.midFrequency, 1700.0f);
    EXPECT_EQ(st.midQ, 0.3f);
    EXPECT_EQ(st.sampleRate, 44100.0f);

    // An unchanged boost still redesigns.
    st.midFilter.gain = 0.5f;
    // The gain was overwritten by hand just before, so it can only differ from 0.5 if the setter
    // computed the filter anew.
    st.SetMidBoost(st.midBoost);
    EXPECT_NE(st.midFilter.gain, 0.5f);

    st.SetMidFrequency(2000);
    st.SetMidQ(0.2f);
    st.SetMidBoost(12);
    st.SetSampleRate(96000);
    // Had the rate change kept the old coefficients, a peak designed for 2000 Hz at 44100 Hz would
    // now sit near 4354 Hz. The states must nevertheless come through all four setters unchanged,
    // as the loop below checks.
    EXPECT_NEAR(Db(SectionResponse(st.midFilter, 2000, 96000)), 12.0, 1e-3);
    for (const auto& pair : {std::make_pair(&mid, &st.midState), std::make_pair(&shape, &st.shapeState),
                             std::make_pair(&hp, &st.outputState)}) {
        EXPECT_EQ(pair.first->z1, pair.second->z1);
        EXPECT_EQ(pair.first->z2, pair.second->z2);
    }
}

} // namespace
