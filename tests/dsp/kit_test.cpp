/*
 * Checks the test kit's own signal generators and tone measurement against known amplitudes,
 * phases and peak bounds, since the pedal tests take their expected values from them.
 */
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PedalKit, MeasureToneRecoversAmplitudeAndPhase)
{
    const struct { double freq, amplitude, phase; } cases[] = {
        {1000, 0.5, 0.0}, {440, 1.0, 1.2}, {82.41, 0.1, -2.0}};
    for (const auto& c : cases) {
        // Forty periods rounded to whole samples, e.g. 4364 for 440 Hz (4363.6), so the window
        // spans almost exactly whole cycles.
        size_t count = size_t(std::llround(48000.0 / c.freq * 40));
        auto x = kit::Sine(c.freq, 48000, count + 100, c.amplitude, c.phase);
        // Start at 0: phase is relative to sample 0 of the signal.
        kit::Tone t = kit::MeasureTone(x, c.freq, 48000, 0, count);
        EXPECT_NEAR(t.amplitude, c.amplitude, 2e-3 * c.amplitude) << c.freq;
        EXPECT_NEAR(t.phase, c.phase, 5e-3) << c.freq;
    }
}

TEST(PedalKit, SignalsHaveTheirShapes)
{
    auto burst = kit::Burst(1000, 100);
    EXPECT_GT(kit::PeakAbs(burst, 0, 100), 0.9f);
    // Exactly zero from frame 100 on: the burst has no tail.
    EXPECT_EQ(kit::PeakAbs(burst, 100), 0.0f);
    EXPECT_LE(kit::PeakAbs(kit::Noise(10000, 0.5)), 0.5f);
    auto phrase = kit::GuitarLike(48000, 48000 * 2);
    EXPECT_GT(kit::PeakAbs(phrase), 0.2f);
    EXPECT_LT(kit::PeakAbs(phrase), 1.0f);
    EXPECT_NEAR(kit::Rms(kit::Dc(0.25f, 10)), 0.25, 1e-9);
}

} // namespace
