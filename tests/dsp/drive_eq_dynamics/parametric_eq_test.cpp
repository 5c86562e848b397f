#include "dsp/drive_eq_dynamics/ParametricEQDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { kGain, kFrequency, kQ, kType };
enum { kLowShelf, kHighShelf, kPeak, kLowPass, kHighPass, kNotch };

double GainDb(double gain, double frequency, double q, int type, double hz, double fs = 44100)
{
    CBRVParametricEQDSP eq(fs, 256);
    kit::SetReal(eq, kGain, gain);
    kit::SetReal(eq, kFrequency, frequency);
    kit::SetReal(eq, kQ, q);
    kit::SetReal(eq, kType, type);
    return kit::ToDb(kit::Response(eq, hz, 0.3, 0.3, 0.1).amplitude);
}

// The half-gain points of a peak lie half its bandwidth (2 x "Q" octaves)
// either side of the centre, on a log-frequency scale.
TEST(ParametricEQ, PeakHasItsGainAndBandwidth)
{
    const struct { double gain, frequency, q; } cases[] = {
        {12, 1000, 0.5}, {-9, 250, 1.0}, {6, 4000, 0.25}, {-12, 100, 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gain << " dB at " << c.frequency << ", Q " << c.q);
        const double edge = std::pow(2.0, c.q);  // half of 2q octaves
        EXPECT_NEAR(GainDb(c.gain, c.frequency, c.q, kPeak, c.frequency), c.gain, 0.01);
        EXPECT_NEAR(GainDb(c.gain, c.frequency, c.q, kPeak, c.frequency / edge), c.gain / 2, 0.05);
        EXPECT_NEAR(GainDb(c.gain, c.frequency, c.q, kPeak, c.frequency * edge), c.gain / 2, 0.05);
    }
}

// Low- and high-pass: |H| = Q at the corner (the -3 dB point for Q = 1/sqrt 2),
// the passband at half "Gain" in dB and the stop band falling at 12 dB/octave.
TEST(ParametricEQ, LowAndHighPassCornersAndPassbandGain)
{
    const double q = std::sqrt(0.5);
    for (double gain : {0.0, 12.0, -8.0}) {
        SCOPED_TRACE(gain);
        EXPECT_NEAR(GainDb(gain, 1000, q, kLowPass, 1000), -3.0103 + gain / 2, 0.01);
        EXPECT_NEAR(GainDb(gain, 1000, q, kLowPass, 30), gain / 2, 0.01);
        EXPECT_NEAR(GainDb(gain, 1000, q, kHighPass, 1000), -3.0103 + gain / 2, 0.01);
        EXPECT_NEAR(GainDb(gain, 1000, q, kHighPass, 15000), gain / 2, 0.05);
    }
    EXPECT_NEAR(GainDb(0, 500, 2.0, kLowPass, 500), 20 * std::log10(2.0), 0.01);
    // Far from the corner the bilinear warping is small: 12 dB per octave.
    EXPECT_NEAR(GainDb(0, 200, q, kLowPass, 1600) - GainDb(0, 200, q, kLowPass, 3200), 12.0, 0.6);
    EXPECT_NEAR(GainDb(0, 4000, q, kHighPass, 500) - GainDb(0, 4000, q, kHighPass, 250), 12.0, 0.1);
}

// A notch removes its centre, is 3 dB down half its bandwidth either side,
// and carries the whole "Gain" on the rest of the band.
TEST(ParametricEQ, NotchDepthBandwidthAndGain)
{
    for (double gain : {0.0, -6.0, 9.0}) {
        SCOPED_TRACE(gain);
        EXPECT_LT(GainDb(gain, 1000, 0.5, kNotch, 1000), -60.0);
        EXPECT_NEAR(GainDb(gain, 1000, 0.5, kNotch, 1000 / std::sqrt(2.0)), gain - 3.0103, 0.05);
        EXPECT_NEAR(GainDb(gain, 1000, 0.5, kNotch, 1000 * std::sqrt(2.0)), gain - 3.0103, 0.05);
        EXPECT_NEAR(GainDb(gain, 1000, 0.5, kNotch, 60), gain, 0.05);
    }
}

// Shelves: the full gain at one end, none at the other, half of it in dB at
// the corner frequency.
TEST(ParametricEQ, ShelvesReachTheirGainWithHalfAtTheCorner)
{
    for (double gain : {12.0, -10.0}) {
        for (double slope : {0.5, 1.0, 3.0}) {
            SCOPED_TRACE(::testing::Message() << gain << " dB, slope " << slope);
            EXPECT_NEAR(GainDb(gain, 500, slope, kLowShelf, 20), gain, 0.05);
            EXPECT_NEAR(GainDb(gain, 500, slope, kLowShelf, 500), gain / 2, 0.01);
            EXPECT_NEAR(GainDb(gain, 500, slope, kLowShelf, 18000), 0.0, 0.05);
            EXPECT_NEAR(GainDb(gain, 2000, slope, kHighShelf, 20), 0.0, 0.01);
            EXPECT_NEAR(GainDb(gain, 2000, slope, kHighShelf, 2000), gain / 2, 0.01);
            EXPECT_NEAR(GainDb(gain, 2000, slope, kHighShelf, 21000), gain, 0.1);
        }
    }
}

TEST(ParametricEQ, PresetsAndTypeRounding)
{
    // "Low Pass": 800 Hz, Q 0.776; its stored type 3.0 selects the low-pass.
    CBRVParametricEQDSP eq(44100, 256);
    eq.LoadPresetByName("Low Pass");
    EXPECT_NEAR(kit::ToDb(kit::Response(eq, 800).amplitude), 20 * std::log10(0.776), 0.01);
    kit::SetReal(eq, kType, 2.4);   // taken as the peak
    kit::SetReal(eq, kGain, 6);
    EXPECT_NEAR(kit::ToDb(kit::Response(eq, 800).amplitude), 6.0, 0.01);

    // "Default" is a 0 dB shelf: the input comes back within float rounding
    // and silence as the tiny input offset, not as exact zeros.
    CBRVParametricEQDSP flat(44100, 256);
    const auto in = kit::Noise(2000, 0.8, 3);
    const auto out = kit::RunMono(flat, in);
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR(out[n], in[n], 1e-6f) << n;
    const auto quiet = kit::RunMono(flat, kit::Silence(1000));
    EXPECT_GT(quiet.back(), 0.0f);
    EXPECT_LT(kit::PeakAbs(quiet), 1e-19f);
}

// The designs divide by sin(w0): the frequency is held below 0.45 x the rate,
// so an 18.5 kHz setting at 32 kHz acts as 14.4 kHz instead of giving NaN.
TEST(ParametricEQ, FrequencyIsHeldBelowTheLimitAtLowRates)
{
    const auto in = kit::Noise(8000, 0.5, 6);
    for (int type = kLowShelf; type <= kNotch; ++type) {
        SCOPED_TRACE(type);
        auto make = [&](double frequency) {
            auto eq = std::make_unique<CBRVParametricEQDSP>(32000, 256);
            kit::SetReal(*eq, kGain, 6);
            kit::SetReal(*eq, kFrequency, frequency);
            kit::SetReal(*eq, kQ, 1);
            kit::SetReal(*eq, kType, type);
            return eq;
        };
        auto high = make(18500), edge = make(16000), limit = make(14400);
        const auto out = kit::RunMono(*high, in);
        EXPECT_TRUE(kit::AllFinite(out));
        EXPECT_EQ(out, kit::RunMono(*limit, in));
        EXPECT_EQ(kit::RunMono(*edge, in), out);
    }
    // Below the limit nothing changes: 18.5 kHz at 44.1 kHz is itself.
    EXPECT_NEAR(GainDb(9, 18500, 0.5, kPeak, 18500), 9.0, 0.01);
}

} // namespace
