/*
 * Tests the high-gain preamp at two levels: the whole processor driven through its knobs, and a
 * single CHiGainPreampStage driven through its setters. Knob values end up as gains and filter
 * designs in the left and right stages, which the tests read directly. Other tests pin down which
 * changes redesign a filter or clear its state, and compare the rendered sound with a response
 * computed from the chain's parts.
 */
#include "dsp/amp/HiGainPreampGuitarDSP.h"
#include "tests/dsp/amp/section_response.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using amptest::Complex;

// Designs a fresh section and compares it exactly, so the frequency and rate have to reach the
// designer as the same float values.
void ExpectDesignedAt(const BiquadSection& s, float hz, float fs)
{
    BiquadSection want;
    designUnscaledHighPassSection(hz, fs, &want);
    EXPECT_EQ(s.gain, want.gain);
    EXPECT_EQ(s.b1, want.b1);
    EXPECT_EQ(s.b2, want.b2);
    EXPECT_EQ(s.a1, want.a1);
    EXPECT_EQ(s.a2, want.a2);
}

TEST(HiGainPreamp, KnobsSetTheStageGains)
{
    // Gain spans 0 to 60 dB and output -40 to +20 dB, both at 0.6 dB per knob unit. Gain 75 is 45
    // dB, or 177.83; output 50 is -40 + 30 = -10 dB, or 0.3162. Stages 2 and 3 stay fixed at 17
    // and 20 dB.
    const struct { double gain, lowCut, output; float stage1, level; } cases[] = {
        {0, 50, 0, 1.0f, 0.01f}, {100, 1000, 100, 1000.0f, 10.0f}, {75, 200, 50, 177.82794f, 0.31622777f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.lowCut << " " << c.output);
        CBRVHiGainPreampGuitarDSP p(44100, 256);
        kit::SetReal(p, 0, c.gain);
        kit::SetReal(p, 1, c.lowCut);
        kit::SetReal(p, 2, c.output);
        kit::RunMono(p, {}, 256);
        EXPECT_NEAR(p.stage1Gain, c.stage1, 2e-7 * c.stage1);
        EXPECT_NEAR(p.outputGain, c.level, 2e-7 * c.level);
        EXPECT_EQ(p.stage2Gain, 7.0794578f);
        EXPECT_EQ(p.stage3Gain, 10.0f);
        for (const CHiGainPreampStage* st : {p.leftStage.get(), p.rightStage.get()}) {
            EXPECT_EQ(st->stage1Gain, p.stage1Gain);
            EXPECT_EQ(st->stage2Gain, p.stage2Gain);
            EXPECT_EQ(st->stage3Gain, p.stage3Gain);
            EXPECT_EQ(st->outputGain, p.outputGain);
            EXPECT_EQ(st->lowCutFrequency, float(c.lowCut));
            ExpectDesignedAt(st->lowCutFilter, float(c.lowCut), 44100);
            ExpectDesignedAt(st->outputHighPass, 50, 44100);
        }
    }
}

TEST(HiGainPreamp, LowCutBelowFiftyHertzDesignsAtFifty)
{
    // A new stage starts out designed for 330 Hz at 48000, before any setter is called.
    CHiGainPreampStage st;
    ExpectDesignedAt(st.lowCutFilter, 330, 48000);
    for (float hz : {20.0f, 0.0f, -5.0f}) {
        st.SetLowCut(hz);
        EXPECT_EQ(st.lowCutFrequency, 50.0f) << hz;
        ExpectDesignedAt(st.lowCutFilter, 50, 48000);
    }
}

// "Output" redesigns nothing; "Low Cut" redesigns its own section and keeps
// its state; neither touches the 50 Hz high-pass.
TEST(HiGainPreamp, OnlyLowCutRedesignsAndKeepsItsState)
{
    CBRVHiGainPreampGuitarDSP p(44100, 256);
    kit::RunMono(p, kit::Noise(1024, 0.5, 51));
    CHiGainPreampStage& st = *p.leftStage;
    // A redesign would overwrite a2, so a surviving marker proves that the section was left alone.
    // The noise run above gives the filter states something to keep.
    const float marker = 0.375f;
    st.lowCutFilter.a2 = marker;
    st.outputHighPass.a2 = marker;
    const SectionState lowCut = st.lowCutState, output = st.outputState;

    // The empty run passes the new knob value on without feeding samples, so the states can be
    // compared exactly with the saved copies.
    kit::SetReal(p, 2, 80);
    kit::RunMono(p, {}, 256);
    EXPECT_EQ(st.lowCutFilter.a2, marker);
    EXPECT_EQ(st.outputHighPass.a2, marker);

    kit::SetReal(p, 1, 620);
    kit::RunMono(p, {}, 256);
    ExpectDesignedAt(st.lowCutFilter, 620, 44100);
    EXPECT_EQ(st.outputHighPass.a2, marker);
    EXPECT_EQ(st.lowCutState.z1, lowCut.z1);
    EXPECT_EQ(st.lowCutState.z2, lowCut.z2);
    EXPECT_EQ(st.outputState.z1, output.z1);
}

TEST(HiGainPreamp, StageSampleRateClearsTheStatesAndRedesigns)
{
    CHiGainPreampStage st;
    st.SetStage1Gain(100);
    st.SetStage3Gain(10);
    st.SetOutputGain(1);
    const auto in = kit::Noise(512, 0.5, 52);
    std::vector<float> out(in.size());
    st.Process(in.data(), out.data(), int(in.size()));
    // Zero and negative rates are ignored, and so is 48000 because the stage already runs at it.
    // The state left by the noise must survive all three calls.
    for (float bad : {0.0f, -1.0f, 48000.0f}) {
        st.SetSampleRate(bad);
        EXPECT_NE(st.lowCutState.z1, 0.0f);
    }
    st.SetSampleRate(96000);
    EXPECT_EQ(st.lowCutState.z1, 0.0f);
    EXPECT_EQ(st.lowCutState.z2, 0.0f);
    EXPECT_EQ(st.outputState.z1, 0.0f);
    EXPECT_EQ(st.outputState.z2, 0.0f);
    ExpectDesignedAt(st.lowCutFilter, 330, 96000);
    ExpectDesignedAt(st.outputHighPass, 50, 96000);
}

// Small signals see the curves' slopes: C0, the inverted low cut, C1 after
// the gain, C2 at 17 dB, C1 at -20 dB, the 50 Hz high-pass (both unscaled).
TEST(HiGainPreamp, SmallSignalResponseFollowsTheChain)
{
    const double fs = 44100;
    for (double gain : {0.0, 30.0}) {
        CBRVHiGainPreampGuitarDSP p(fs, 256);
        kit::SetReal(p, 0, gain);
        kit::SetReal(p, 1, 200);
        kit::SetReal(p, 2, 100);
        const double g1 = std::pow(10.0, gain * 0.6 / 20), g2 = std::pow(10.0, 0.85);
        // Near zero a curve is its linear coefficient times the input, so each curve enters the
        // product as one constant. This one appears twice because the first curve is used twice.
        const double c1 = double(0.2506818f);
        for (double f : {300.0, 1000.0, 8000.0}) {
            SCOPED_TRACE(testing::Message() << "gain " << gain << ", " << f << " Hz");
            // The factors -1 and -10 are the two inversions, which cancel in sign. Comparing
            // complex values checks phase as well as level, so a missing inversion would show.
            const Complex want = double(0.86896074f) * -1.0 * amptest::UnscaledHighPass(200, f, fs) * c1 * g1 *
                                 double(0.1629542f) * g2 * c1 * -10.0 * amptest::UnscaledHighPass(50, f, fs) * 10.0;
            const kit::Tone t = kit::Response(p, f, 0.3, 0.3, 1e-5);
            EXPECT_LT(amptest::RelativeError(std::polar(t.amplitude, t.phase), want), 1e-3);
        }
    }
}

TEST(HiGainPreamp, SilenceEntersAsATinyOffsetThatTheFiltersRemove)
{
    auto make = [] {
        CHiGainPreampStage st;
        st.SetSampleRate(44100);
        st.SetStage1Gain(177.8f);
        st.SetStage2Gain(7.08f);
        st.SetStage3Gain(10);
        st.SetLowCut(200);
        st.SetOutputGain(0.316f);
        return st;
    };
    // Identical output for zeros and for a constant 1e-8 shows that a zero sample is replaced by
    // that offset.
    CHiGainPreampStage zeros = make(), offset = make();
    std::vector<float> a(2 * 44100), b(a.size());
    const std::vector<float> silent(a.size(), 0.0f), tiny(a.size(), 1e-8f);
    zeros.Process(silent.data(), a.data(), int(a.size()));
    offset.Process(tiny.data(), b.data(), int(b.size()));
    EXPECT_EQ(a, b);
    EXPECT_GT(kit::PeakAbs(a, 0, 64), 0.0f);
    // A constant cannot pass the high-pass filters, so after one second the offset has died away.
    EXPECT_LT(kit::PeakAbs(a, 44100), 1e-12f);
    // Samples must be zero or normal floats; subnormal values can slow the arithmetic down a great
    // deal.
    for (float v : a)
        ASSERT_TRUE(v == 0 || std::fabs(v) >= std::numeric_limits<float>::min()) << v;
}

} // namespace
