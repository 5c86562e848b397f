/*
 * Checks second-order section designs against independent references: analogue prototypes, a
 * state-variable filter run in double, and the plain difference equation. A design function fills
 * a BiquadSection, which is then either evaluated at single frequencies by SectionResponse or run
 * sample by sample through ProcessSection, with its memory in a separate SectionState. The gain
 * field scales the whole feed-forward sum, whose leading coefficient is an implied 1, so b1 and b2
 * are relative to it.
 */
#include "dsp/amp/BiquadSection.h"
#include "tests/dsp/amp/section_response.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using amptest::Db;
using amptest::SectionResponse;

// The section must reach its gain at the centre and return to 0 dB at both band edges; probes on
// both skirts catch a wrong q. The highest, 14000 * 1.5 = 21000 Hz, still lies below its case's
// limit of 22050 Hz.
TEST(BiquadSection, PeakMatchesItsAnaloguePrototype)
{
    // Float coefficients cost accuracy where f/fs is small and q high: the
    // tolerance (dB) away from the centre says how much.
    const struct { float gainDb, f0, q, fs; double tolerance; } cases[] = {
        {6, 1000, 2, 48000, 2e-3}, {-6, 1000, 2, 48000, 2e-3}, {12, 150, 8, 44100, 5e-3},
        {-20, 3400, 17, 96000, 5e-3}, {-31, 79, 70, 44100, 0.05}, {0.5f, 14000, 6, 44100, 2e-3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gainDb << " dB at " << c.f0 << " Hz, q " << c.q
                                        << ", " << c.fs << " Hz");
        BiquadSection s;
        designPeakingSection(c.gainDb, c.f0, c.q, c.fs, &s);
        EXPECT_NEAR(Db(SectionResponse(s, c.f0, c.fs)), c.gainDb, 2e-3);
        // DC gets a looser limit than Nyquist because 1 + a1 + a2 nearly cancels for a low centre.
        // At 79 Hz and 44100 Hz it is about 1.3e-4, so rounding a1 by 6e-8 already moves the gain
        // by some 0.004 dB.
        EXPECT_NEAR(Db(SectionResponse(s, 0, c.fs)), 0.0, 1e-2);
        EXPECT_NEAR(Db(SectionResponse(s, c.fs / 2, c.fs)), 0.0, 1e-3);
        for (double f : {c.f0 / 3.0, c.f0 * 0.97, c.f0 * 1.05, c.f0 * 1.5}) {
            EXPECT_NEAR(Db(SectionResponse(s, f, c.fs)),
                        Db(amptest::AnalogPeak(c.gainDb, c.f0, c.q, f, c.fs)), c.tolerance)
                << f << " Hz";
        }
    }
}

TEST(BiquadSection, PeakAtZeroGainIsAnExactPassThrough)
{
    BiquadSection s;
    designPeakingSection(0, 1000, 2, 44100, &s);
    EXPECT_EQ(s.gain, 1.0f);
    // Numerator and denominator are the same polynomial and cancel, while the nonzero a1 shows
    // that the poles are still there.
    EXPECT_EQ(s.b1, s.a1);
    EXPECT_EQ(s.b2, s.a2);
    EXPECT_NE(s.a1, 0.0f);
    SectionState st;
    for (float x : kit::Noise(1000, 0.9, 7))
        ASSERT_EQ(ProcessSection(s, st, x), x);
}

TEST(BiquadSection, BoostAndCutOfOneSizeCancel)
{
    BiquadSection boost, cut;
    designPeakingSection(9, 2500, 6, 48000, &boost);
    designPeakingSection(-9, 2500, 6, 48000, &cut);
    for (double f : {50.0, 1000.0, 2400.0, 2500.0, 2600.0, 10000.0, 23000.0})
        EXPECT_NEAR(Db(SectionResponse(boost, f, 48000) * SectionResponse(cut, f, 48000)), 0.0, 1e-4)
            << f;
}

TEST(BiquadSection, ButterworthSectionsMatchTheirPrototypes)
{
    const struct { float fc, fs; double tolerance; } cases[] = {
        {5000, 48000, 2e-3}, {100, 44100, 1e-2}, {12000, 96000, 2e-3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fc << " Hz at " << c.fs);
        BiquadSection lp, hp;
        designButterworthLowPassSection(c.fc, c.fs, &lp);
        designButterworthHighPassSection(c.fc, c.fs, &hp);
        EXPECT_NEAR(Db(SectionResponse(lp, 0, c.fs)), 0.0, c.tolerance);
        EXPECT_NEAR(std::abs(SectionResponse(hp, c.fs / 2, c.fs)), 1.0, 1e-6);
        // -3.0103 dB is 10 log10(1/2), the half-power point that defines a Butterworth corner.
        EXPECT_NEAR(Db(SectionResponse(lp, c.fc, c.fs)), -3.0103, c.tolerance);
        EXPECT_NEAR(Db(SectionResponse(hp, c.fc, c.fs)), -3.0103, c.tolerance);
        for (double f : {c.fc / 4.0, c.fc * 0.8, c.fc * 1.6}) {
            if (f >= c.fs / 2)
                continue;
            EXPECT_NEAR(Db(SectionResponse(lp, f, c.fs)),
                        Db(amptest::AnalogButterworth(2, false, c.fc, f, c.fs)), c.tolerance) << f;
            EXPECT_NEAR(Db(SectionResponse(hp, f, c.fs)),
                        Db(amptest::AnalogButterworth(2, true, c.fc, f, c.fs)), c.tolerance) << f;
        }
    }
}

TEST(BiquadSection, UnscaledHighPassHasButterworthPolesAndGainOne)
{
    for (float fs : {44100.0f, 48000.0f}) {
        BiquadSection bw, unscaled;
        designButterworthHighPassSection(100, fs, &bw);
        designUnscaledHighPassSection(100, fs, &unscaled);
        EXPECT_EQ(unscaled.gain, 1.0f);
        EXPECT_EQ(unscaled.b1, -2.0f);
        EXPECT_EQ(unscaled.b2, 1.0f);
        EXPECT_FLOAT_EQ(unscaled.a1, bw.a1);
        EXPECT_FLOAT_EQ(unscaled.a2, bw.a2);
        // The Butterworth high-pass has unity gain at Nyquist, so the unscaled
        // one has the reciprocal of its gain there: about 1.01 at 100 Hz.
        const double k = std::tan(M_PI * 100 / fs);
        const double nyquist = std::abs(SectionResponse(unscaled, fs / 2, fs));
        // At z = -1 the numerator is 1 + 2 + 1 = 4 and the denominator 4 / (1 + sqrt(2) k + k^2),
        // which leaves the bracket. At 44100 Hz k is 0.00712 and the result 1.0101; at 48000 Hz it
        // is 1.0093, so the literal below holds for one rate only.
        EXPECT_NEAR(nyquist, 1 + std::sqrt(2.0) * k + k * k, 1e-5);
        EXPECT_NEAR(nyquist, 1.0 / bw.gain, 1e-5);
        if (fs == 44100.0f) {
            EXPECT_NEAR(nyquist, 1.0101, 1e-4);
        }
    }
}

// Runs the state-variable filter itself, in double, on the signal.
std::vector<double> ChamberlinHighPassOutput(const std::vector<double>& x, double fc, double damping,
                                             double fs)
{
    const double F = 2 * std::sin(M_PI * fc / fs), qd = 2 * damping;
    double low = 0, band = 0;
    std::vector<double> y;
    for (double v : x) {
        // low and high both use the band value of the previous sample. The loop therefore has the
        // numerator (1 - z^-1)^2 and the feedback terms a1 = F^2 + qd F - 2 and a2 = 1 - qd F.
        low += F * band;
        const double high = v - low - qd * band;
        band += F * high;
        y.push_back(high);
    }
    return y;
}

TEST(BiquadSection, ResonantHighPassIsTheStateVariableHighPass)
{
    const struct { float fc, damping, fs; } cases[] = {{60, 0.36f, 48000}, {270, 0.26f, 44100},
                                                      {65, 0.36f, 96000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fc << " Hz, damping " << c.damping << ", " << c.fs);
        BiquadSection s;
        designResonantHighPassSection(c.fc, c.damping, c.fs, &s);
        EXPECT_EQ(s.gain, 1.0f);
        EXPECT_EQ(s.b1, -2.0f);
        EXPECT_EQ(s.b2, 1.0f);
        EXPECT_LT(s.a2, 1.0f);                          // poles inside the unit circle
        // Together with a2 < 1 this is the full stability condition. By the loop above, 1 + a2 -
        // |a1| equals F^2, a margin of just 6.2e-5 at 60 Hz and 48000 Hz.
        EXPECT_LT(std::fabs(s.a1), 1.0f + s.a2);

        // Impulse response against the filter run as a state-variable filter.
        std::vector<double> impulse(4000, 0.0);
        impulse[0] = 1;
        const auto svf = ChamberlinHighPassOutput(impulse, c.fc, c.damping, c.fs);
        SectionState st;
        for (size_t n = 0; n < impulse.size(); ++n)
            ASSERT_NEAR(ProcessSection(s, st, float(impulse[n])), svf[n], 2e-5) << n;

        // Gain at half the sample rate: H(z = -1) = 4 / (1 - a1 + a2), which the
        // filter shows on an alternating input once it has settled.
        std::vector<double> alternating(20000);
        for (size_t n = 0; n < alternating.size(); ++n)
            alternating[n] = n % 2 ? -1.0 : 1.0;
        // Once settled, the output alternates between plus and minus the gain, so the last
        // sample's magnitude is the gain. For 270 Hz and damping 0.26, F is 0.03847 and the closed
        // form gives 4 / (4 - 0.00148 - 0.04000) = 1.0105.
        const double measured = std::fabs(ChamberlinHighPassOutput(alternating, c.fc, c.damping, c.fs).back());
        const double F = 2 * std::sin(M_PI * c.fc / c.fs);
        EXPECT_NEAR(std::abs(SectionResponse(s, c.fs / 2, c.fs)), measured, 1e-5);
        EXPECT_NEAR(measured, 4 / (4 - F * F - 4 * c.damping * F), 1e-6);
    }
}

TEST(BiquadSection, LessDampingGivesAHigherCornerPeak)
{
    // Scans the linear magnitude around the corner in 1 Hz steps. An analogue second-order
    // high-pass with damping d peaks at 1 / (2 d sqrt(1 - d^2)), about 1.99 for 0.26 and 1.49 for
    // 0.36.
    auto peak = [](float damping) {
        BiquadSection s;
        designResonantHighPassSection(270, damping, 44100, &s);
        double best = 0;
        for (double f = 100; f < 1000; f += 1)
            best = std::max(best, std::abs(SectionResponse(s, f, 44100)));
        return best;
    };
    EXPECT_GT(peak(0.26f), peak(0.36f));
    EXPECT_GT(peak(0.26f), 1.5);
}

TEST(BiquadSection, StepIsTheSectionsDifferenceEquation)
{
    BiquadSection s;
    designPeakingSection(-7, 650, 23, 44100, &s);
    const auto x = kit::Noise(3000, 0.8, 11);
    SectionState st;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float v : x) {
        // The reference uses the section's own float coefficients, so design accuracy plays no
        // part here and only the arithmetic of the step is tested. gain applies to the
        // feed-forward terms, not to the feedback.
        const double y = s.gain * (v + s.b1 * x1 + s.b2 * x2) - s.a1 * y1 - s.a2 * y2;
        ASSERT_NEAR(ProcessSection(s, st, v), y, 2e-5);
        x2 = x1, x1 = v, y2 = y1, y1 = y;
    }
}

} // namespace
