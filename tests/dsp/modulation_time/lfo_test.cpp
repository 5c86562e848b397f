#include "dsp/modulation_time/LFO.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CLFO Make(float sampleRate, float rate, int shape = CLFO::kTriangular)
{
    CLFO lfo;
    lfo.SetSampleRate(sampleRate);
    lfo.SetFrequency(rate);
    lfo.SetShape(shape);
    return lfo;
}

// Ticks until the ramp next turns at `bound` (+1 or -1); returns the count.
int TicksToBound(CLFO& lfo, float bound, int limit)
{
    for (int n = 1; n <= limit; ++n) {
        lfo.Tick();
        if (lfo.ramp == bound)
            return n;
    }
    return -1;
}

TEST(LFO, InitialStateIs441HzAt44100HeadingDown)
{
    CLFO lfo;
    EXPECT_EQ(lfo.shape, 0);
    EXPECT_EQ(lfo.rate, 441.0f);
    EXPECT_EQ(lfo.sampleRate, 44100.0f);
    EXPECT_EQ(lfo.value, 0.0f);
    EXPECT_EQ(lfo.ramp, 1.0f);
    EXPECT_EQ(lfo.increment, 0.04f);
    EXPECT_EQ(lfo.step, -0.04f);
    EXPECT_EQ(lfo.doubleIncrement, 0.08f);
    EXPECT_EQ(lfo.GetValue(), 1.0f);
}

TEST(LFO, OneHertzAt44100TurnsOneTickEarlyAndPeaksJustBelowOne)
{
    CLFO lfo = Make(44100, 1);
    float peak = 0;
    int down = 0;
    for (int n = 1; n <= 22049; ++n) {
        lfo.Tick();
        peak = std::max(peak, lfo.value);
        if (lfo.ramp == -1.0f && down == 0)
            down = n;
    }
    EXPECT_EQ(down, 22049);
    EXPECT_EQ(lfo.value, 0.0f);
    EXPECT_NEAR(peak, 0.9998, 0.0002);
    EXPECT_LT(peak, 1.0f);
    EXPECT_EQ(TicksToBound(lfo, 1.0f, 30000), 44098 - 22049);
    EXPECT_EQ(lfo.value, 0.0f);
}

// The period in samples is sample rate / rate, for every shape (the folded
// shapes run their sine at half the rate).
TEST(LFO, PeriodIsSampleRateOverRateAtTwoSampleRates)
{
    struct Case { float sampleRate, rate; int shape; };
    for (const Case& c : {Case{44100, 1, 0}, Case{96000, 3, 4}, Case{48000, 2, 1}, Case{96000, 5, 3},
                          Case{48000, 7, 2}}) {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.rate << " Hz, shape " << c.shape);
        CLFO lfo = Make(c.sampleRate, c.rate, c.shape);
        const double period = c.sampleRate / c.rate;
        // Output samples at one period apart repeat (shapes 1 and 3 fold two
        // arches of their half-rate sine into one each).
        std::vector<float> out;
        for (int n = 0; n < int(3 * period); ++n) {
            out.push_back(lfo.GetValue());
            lfo.Tick();
        }
        const int p = int(std::lround(period));
        double worst = 0;
        for (int n = 0; n + p < int(out.size()); ++n)
            worst = std::max(worst, double(std::fabs(out[size_t(n + p)] - out[size_t(n)])));
        // A few steps of the steepest slope (rectangular: 7 times the sine's).
        const double slope = (c.shape == CLFO::kRectangular ? 7 : 1) * 4.0 * c.rate / c.sampleRate;
        EXPECT_LT(worst, 4 * slope);
        // ... and no shorter shift does.
        for (int shift : {p / 2, p / 3}) {
            double most = 0;
            for (int n = 0; n + shift < int(out.size()); ++n)
                most = std::max(most, double(std::fabs(out[size_t(n + shift)] - out[size_t(n)])));
            EXPECT_GT(most, 0.5) << "shift " << shift;
        }
    }
}

// Values at the quarter periods, from the shapes' definitions: triangle
// 1, 0, -1, 0; parabolic sine 0, 1, 0, -1; its folds 2|s|-1 and 1-2|s| of a
// half-rate sine (whose arch is 2x - x^2, 0.75 at its quarter).
TEST(LFO, EachShapeAtQuarterPeriods)
{
    struct Case { int shape; float q[5]; };
    const Case cases[] = {
        {CLFO::kTriangular, {1, 0, -1, 0, 1}},
        {CLFO::kLogarithmic, {-1, 0.5f, 1, 0.5f, -1}},
        {CLFO::kRectangular, {0, 1, 0, -1, 0}},
        {CLFO::kExponential, {1, -0.5f, -1, -0.5f, 1}},
        {CLFO::kSinusoidal, {0, 1, 0, -1, 0}},
    };
    const int period = 4000;   // 1 Hz at 4000 Hz: an increment of 0.001
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        CLFO lfo = Make(4000, 1, c.shape);
        for (int k = 0; k <= 4; ++k) {
            // Rectangular clips 7 s at 1 well before the crest, so its zero
            // crossings are the test points that move; allow for a step there.
            EXPECT_NEAR(lfo.GetValue(), c.q[k], c.shape == CLFO::kRectangular ? 0.02 : 0.005) << "quarter " << k;
            for (int n = 0; n < period / 4 && k < 4; ++n)
                lfo.Tick();
        }
    }
}

TEST(LFO, RectangularIsSevenTimesTheSineClipped)
{
    CLFO lfo = Make(4000, 1, CLFO::kRectangular);
    for (int n = 0; n < 4000; ++n, lfo.Tick()) {
        float v = lfo.value * 7.0f;
        ASSERT_EQ(lfo.GetValue(), v > 1 ? 1.0f : (v < -1 ? -1.0f : v)) << n;
    }
}

TEST(LFO, SettersWithTheStoredValueChangeNothing)
{
    CLFO lfo = Make(48000, 2, CLFO::kSinusoidal);
    for (int n = 0; n < 5000; ++n)
        lfo.Tick();
    const CLFO before = lfo;
    lfo.SetSampleRate(48000);
    lfo.SetFrequency(2);
    lfo.SetRateBPM(120);
    lfo.SetShape(CLFO::kSinusoidal);
    EXPECT_EQ(lfo.value, before.value);
    EXPECT_EQ(lfo.ramp, before.ramp);
    EXPECT_EQ(lfo.step, before.step);
    EXPECT_EQ(lfo.increment, before.increment);
}

TEST(LFO, RateAndShapeKeepThePhaseSampleRateRestarts)
{
    CLFO lfo = Make(48000, 2, CLFO::kSinusoidal);
    for (int n = 0; n < 15000; ++n)   // past the first arch: ramp rising
        lfo.Tick();
    ASSERT_GT(lfo.step, 0);
    const float ramp = lfo.ramp, value = lfo.value;

    lfo.SetFrequency(4);
    EXPECT_EQ(lfo.ramp, ramp);
    EXPECT_EQ(lfo.value, value);
    EXPECT_EQ(lfo.step, float(4.0 * 4 / 48000));   // direction kept

    lfo.SetShape(CLFO::kLogarithmic);   // half increment, same direction
    EXPECT_EQ(lfo.step, float(double(float(4.0 * 4 / 48000)) * 0.5));
    EXPECT_EQ(lfo.GetValue(), float(2.0 * std::fabs(value) - 1));

    lfo.SetSampleRate(44100);
    EXPECT_EQ(lfo.ramp, 1.0f);
    EXPECT_EQ(lfo.value, 0.0f);
    EXPECT_LT(lfo.step, 0);
}

TEST(LFO, RefusedValuesLeaveThePreviousSetting)
{
    CLFO lfo = Make(44100, 3);
    for (float bad : {-1.0f, 22050.0f, 30000.0f, NAN, INFINITY}) {
        lfo.SetFrequency(bad);
        EXPECT_EQ(lfo.rate, 3.0f) << bad;
        lfo.SetRateBPM(bad * 60);
        EXPECT_EQ(lfo.rate, 3.0f) << bad;
    }
    lfo.SetFrequency(22049.0f);
    EXPECT_EQ(lfo.rate, 22049.0f);
    for (float bad : {0.0f, -44100.0f, NAN})
        lfo.SetSampleRate(bad);
    EXPECT_EQ(lfo.sampleRate, 44100.0f);
}

TEST(LFO, ZeroHertzHoldsTheOutput)
{
    CLFO lfo = Make(44100, 5, CLFO::kSinusoidal);
    for (int n = 0; n < 1000; ++n)
        lfo.Tick();
    lfo.SetFrequency(0);
    EXPECT_EQ(lfo.increment, 0.0f);
    EXPECT_EQ(lfo.doubleIncrement, 0.0f);
    const float held = lfo.GetValue();
    for (int n = 0; n < 10000; ++n)
        lfo.Tick();
    EXPECT_EQ(lfo.GetValue(), held);
}

TEST(LFO, ShapesOutsideOneToFourAreTheTriangleAtFullIncrement)
{
    for (int shape : {5, -1}) {
        CLFO lfo = Make(44100, 10, CLFO::kLogarithmic);
        lfo.SetShape(shape);
        EXPECT_EQ(lfo.shape, shape);
        EXPECT_EQ(lfo.increment, float(4.0 * 10 / 44100));
        for (int n = 0; n < 777; ++n, lfo.Tick())
            ASSERT_EQ(lfo.GetValue(), lfo.ramp);
    }
}

TEST(LFO, FirstSampleAfterRestart)
{
    CLFO lfo = Make(44100, 5, CLFO::kSinusoidal);
    for (int n = 0; n < 3333; ++n)
        lfo.Tick();
    lfo.ResetPhase();
    EXPECT_EQ(lfo.GetValue(), 0.0f);
    lfo.SetShape(CLFO::kTriangular);
    EXPECT_EQ(lfo.GetValue(), 1.0f);
    lfo.Tick();
    EXPECT_LT(lfo.ramp, 1.0f);
    EXPECT_GT(lfo.value, 0.0f);
}

} // namespace
