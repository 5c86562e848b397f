/*
 * Checks the bass preamp and the guitar power amp at two levels: single channels through their
 * setters, and whole pedals through their knobs. On a pedal, a knob value set through the kit
 * reaches the channels only when UpdateParameters or the next run applies it, so the tests do one
 * of these before reading gains or filter state. Further tests feed silence, a sine and extreme
 * samples to check settling and output bounds.
 */
#include "dsp/amp/BassPreampDSP.h"
#include "dsp/amp/PowerAmpGuitarDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace {

// The order starts at 2 with both switches off. At gain 0.5 each switch adds one, giving 4 with
// both on; at gain 1 both together add only one, giving 3.
TEST(BassPreamp, ToneFilterOrder)
{
    struct Case {
        float gain;
        bool low, high;
        int order;
    };
    const Case cases[] = {{1.0f, true, true, 3}, {1.0f, false, false, 2}, {0.5f, true, true, 4},
                          {0.5f, true, false, 3}, {0.5f, false, true, 3}, {0.0f, false, false, 2}};
    for (const Case& c : cases) {
        CBassPreampChannel ch;
        ch.SetGain(c.gain);
        ch.SetUltraLow(c.low);
        ch.SetUltraHigh(c.high);
        EXPECT_EQ(ch.ToneOrder(), c.order) << c.gain << " " << c.low << " " << c.high;
    }
}

// The level knob spans -40 dB to -20 dB, hence 0.01 at 0 and 0.1 at 100. The switch parameter is
// inverted: value 1 means off.
TEST(BassPreamp, OutputGainAndSwitches)
{
    CBRVBassPreampDSP p(44100, 256);
    EXPECT_TRUE(p.ultraLowOn);
    EXPECT_TRUE(p.ultraHighOn);
    EXPECT_EQ(p.left->inputGain, 7.0f);
    kit::SetReal(p, 3, 0);
    p.UpdateParameters(false);
    EXPECT_FLOAT_EQ(p.outputGain, 0.01f);
    kit::SetReal(p, 3, 100);
    p.UpdateParameters(false);
    EXPECT_FLOAT_EQ(p.outputGain, 0.1f);
    kit::SetReal(p, 1, 1);   // Ultra Low "Off"
    p.UpdateParameters(false);
    EXPECT_FALSE(p.ultraLowOn);
    EXPECT_EQ(p.left->ultraLow, 0.0f);
}

TEST(BassPreamp, SwitchClearsToneMemoryGainDoesNot)
{
    CBRVBassPreampDSP p(48000, 256);
    kit::RunMono(p, kit::Sine(110, 48000, 2048, 0.3));
    const double w = p.left->toneState[1];
    // A zero here would make the later comparison pass without proving that the memory was kept.
    ASSERT_NE(w, 0.0);
    kit::SetNormalized(p, 0, 0.8);   // Gain
    // The empty input applies the pending knob change without advancing the filter, so the state
    // can be compared exactly.
    kit::RunMono(p, {}, 256);
    EXPECT_EQ(p.left->toneState[1], w);
    kit::SetNormalized(p, 1, 1.0);   // Ultra Low off
    kit::RunMono(p, {}, 256);
    for (double s : p.left->toneState)
        EXPECT_EQ(s, 0.0);
}

TEST(BassPreamp, SilenceAfterFullUpdateIsExactZero)
{
    CBRVBassPreampDSP p(44100, 256);
    p.UpdateParameters(true);
    auto out = kit::RunMono(p, kit::Silence(4096));
    EXPECT_EQ(kit::PeakAbs(out), 0.0f);
}

TEST(PowerAmp, TypeTable)
{
    struct Row {
        float clipper, makeup, typeGain;
    };
    const Row rows[4] = {{0.99444771f, 0.46153849f, 1.0f}, {0.21331981f, 2.0f, 1.0f},
                         {0.38664922f, 0.94117659f, 0.92f}, {0.031675141f, 12.705883f, 0.92f}};
    // A fresh channel for each type keeps one row from leaning on values left by the row before.
    for (uint32_t t = 0; t < 4; ++t) {
        CPowerAmpChannel ch;
        ch.SetType(t);
        EXPECT_NEAR(ch.clipperScale, rows[t].clipper, 1e-6) << t;
        EXPECT_NEAR(ch.makeupGain, rows[t].makeup, 1e-5) << t;
        EXPECT_EQ(ch.typeGain, rows[t].typeGain) << t;
    }
    CPowerAmpChannel ch;
    EXPECT_NEAR(CPowerAmpChannel::DrivePolynomial(1.0f), 0.5076357f, 1e-7);
    ch.SetType(1);
    // The makeup gain checked below is still the 2.0 of type 1, although the stored type is now 7.
    ch.SetType(7);   // stored, otherwise ignored
    EXPECT_EQ(ch.ampType, 7u);
    EXPECT_NEAR(ch.makeupGain, 2.0f, 1e-6);
    ch.SetOutputDrive(2.0f);   // out of range: ignored
    EXPECT_EQ(ch.outputDrive, 0.6f);
}

// The gain is 10 * (1 - log(101 - V) / log(101)), times the type gain. At 50 that is 10 * (1 -
// 1.7076 / 2.0043), about 1.4806. Volumes outside 0 to 100 act as the nearest end; unclamped, 150
// would need the logarithm of a negative number.
TEST(PowerAmp, DriveGainFromVolume)
{
    struct Case {
        float volume, expected;
    };
    const Case cases[] = {{0, 0}, {50, 1.4806f}, {100, 10}, {150, 10}, {-20, 0}};
    for (float typeGain : {1.0f, 0.92f}) {
        CPowerAmpChannel ch;
        ch.typeGain = typeGain;
        for (const Case& c : cases) {
            ch.SetVolume(c.volume);
            EXPECT_NEAR(ch.driveGain, c.expected * typeGain, 1e-4) << c.volume;
            EXPECT_TRUE(std::isfinite(ch.driveGain));
        }
    }
}

// Evaluates the section's transfer function on the unit circle at freq and returns its magnitude
// in decibels. b1 and b2 are relative to b0, which multiplies the whole numerator, and the
// feedback terms enter the denominator with a plus sign.
double SectionDb(const BiquadCoefficients& c, double freq, double rate)
{
    std::complex<double> z1 = std::polar(1.0, -2 * M_PI * freq / rate);
    auto num = double(c.b0) * (1.0 + double(c.b1) * z1 + double(c.b2) * z1 * z1);
    auto den = 1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1;
    return 20 * std::log10(std::abs(num / den));
}

// Presence 0 must be flat; presence 1 lifts 4100 Hz by 13 dB while leaving 20 Hz almost alone.
TEST(PowerAmp, PresenceBoost)
{
    CPowerAmpChannel ch;
    ch.SetSampleRate(44100);
    ch.SetPresence(0);
    EXPECT_NEAR(SectionDb(ch.presenceSection.c, 4100, 44100), 0.0, 1e-5);
    EXPECT_NEAR(SectionDb(ch.presenceSection.c, 200, 44100), 0.0, 1e-5);
    ch.SetPresence(1);
    EXPECT_NEAR(SectionDb(ch.presenceSection.c, 4100, 44100), 13.0, 0.01);
    EXPECT_NEAR(SectionDb(ch.presenceSection.c, 20, 44100), 0.0, 0.05);
}

TEST(PowerAmp, ZeroInputIsExactZeroBeforeTheSplitterAndTheOffsetIsRemoved)
{
    CBRVPowerAmpGuitarDSP p(48000, 256);
    // Four seconds give the high-passes time to settle; only the last 4800 samples, a tenth of a
    // second, must be quiet.
    auto out = kit::RunMono(p, kit::Silence(48000 * 4));
    // Drive and presence flush to exact zeros, so the sections in front of
    // the splitter hold no state at all.
    const CPowerAmpChannel& ch = *p.leftChannel;
    EXPECT_EQ(ch.presenceSection.s1, 0.0f);
    EXPECT_EQ(ch.presenceSection.s2, 0.0f);
    EXPECT_EQ(ch.inputSection.s1, 0.0f);
    // The splitter's 0.13 offset is removed by the 20 Hz high-passes, down to
    // the float rounding of their fixed point.
    EXPECT_LT(kit::PeakAbs(out, out.size() - 4800), 1e-6f);
    // The start must be over ten times louder than the end, which shows that an offset really was
    // there to decay.
    EXPECT_GT(kit::PeakAbs(out, 0, 4800), 10 * kit::PeakAbs(out, out.size() - 4800));
}

// With zero drive the sine is multiplied away, so the tail must be as quiet as it is for silent
// input.
TEST(PowerAmp, VolumeZeroDecaysToSilence)
{
    CBRVPowerAmpGuitarDSP p(48000, 256);
    kit::SetReal(p, 0, 0);
    auto out = kit::RunMono(p, kit::Sine(440, 48000, 48000 * 4, 0.9));
    EXPECT_EQ(p.leftChannel->driveGain, 0.0f);
    EXPECT_LT(kit::PeakAbs(out, out.size() - 4800), 1e-6f);
}

TEST(AmpCurves, ExtremeInputsGiveBoundedOutput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in = {1e30f, -1e30f, inf, -inf, nan, 0.5f, -0.5f, 3e38f, -3e38f, 0.0f};
    // The ordinary samples after the extremes reveal a filter state that stays damaged once the
    // bad input has passed.
    in.resize(4096, 0.25f);
    {
        // One pedal serves all four types, so state from the previous run carries into the next.
        CBRVPowerAmpGuitarDSP p(44100, 256);
        for (uint32_t type = 0; type < 4; ++type) {
            kit::SetReal(p, 2, type);
            auto out = kit::RunMono(p, in);
            // Read after the run, because that is when the new type's makeup gain is in place. For
            // type 1 the bound is 1.3 * 2.0 * 1.0001, about 2.6003.
            const float bound = 1.3f * p.leftChannel->makeupGain * 1.0001f;
            for (float y : out) {
                ASSERT_FALSE(std::isnan(y));
                ASSERT_LE(std::fabs(y), bound);
            }
        }
    }
    {
        CBRVBassPreampDSP p(44100, 256);
        auto out = kit::RunMono(p, in);
        for (float y : out) {
            ASSERT_TRUE(std::isfinite(y));
            ASSERT_LT(std::fabs(y), 100.0f);
        }
    }
}

} // namespace
