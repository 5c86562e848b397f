/*
 * Checks an exciter from the bottom up: first the low-pass taps against the closed-form sinc, then
 * the five-times resampler that filters with such taps, then the complete effect. The exciter
 * tests set parameters by position through the kit, run whole signals and compare the result with
 * a formula or with the input. Several also read coefficients and filter state directly, so those
 * values must be brought up to date first, by UpdateParameters or by a run.
 */
#include "dsp/drive_eq_dynamics/ExciterDSP.h"
#include "dsp/drive_eq_dynamics/PolyphaseResampler.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

TEST(FIRLowPass, IdealLowPassCutToLength)
{
    CFIRLowPassDesign d(25, 0.2);
    double taps[25];
    d.ComputeTaps(taps);
    for (int n = 0; n < 25; ++n) {
        // Tap 12 is the centre, where the sinc takes its limit 0.2. Tap 10 has k = -2: sin(0.4 pi)
        // / (2 pi) = 0.151365, as pinned below.
        const int k = n - 12;
        const double ideal = k == 0 ? 0.2 : std::sin(M_PI * 0.2 * k) / (M_PI * k);
        EXPECT_NEAR(taps[n], ideal, 1e-12) << n;
        EXPECT_EQ(taps[n], taps[24 - n]);
    }
    EXPECT_NEAR(taps[11], 0.187098, 1e-6);
    EXPECT_NEAR(taps[10], 0.151365, 1e-6);
    EXPECT_NEAR(taps[0], 0.025228, 1e-6);
    // The sum falls short of 1 because the cut sinc is neither windowed nor rescaled to unit gain.
    EXPECT_NEAR(std::accumulate(taps, taps + 25, 0.0), 0.990648, 1e-6);

    // Even lengths: symmetric about the half-sample centre, ideal again.
    d.SetLength(24);
    double even[24];
    d.ComputeTaps(even);
    for (int n = 0; n < 24; ++n) {
        // k runs through -0.5 and 0.5 but never hits 0, so the formula needs no special case here.
        const double k = n - 11.5;
        EXPECT_NEAR(even[n], std::sin(M_PI * 0.2 * k) / (M_PI * k), 1e-12) << n;
    }
}

TEST(PolyphaseResampler, PhaseGainsAndImpulse)
{
    CPolyphaseResampler r(5, 25, 5, 25);
    // Phase p sums every fifth tap from p. Phase 2 meets the sinc at -10, -5, 0, 5 and 10, all
    // zeros but the centre, hence 5 * 0.2 = 1. The five sums add up to 4.95324, five times the
    // 0.990648 of the plain taps.
    const double dc[5] = {0.98207, 0.99455, 1.0, 0.99455, 0.98207};
    for (int p = 0; p < 5; ++p) {
        double sum = 0;
        for (int k = 0; k < 5; ++k)
            sum += r.upTaps[size_t(p + 5 * k)];
        EXPECT_NEAR(sum, dc[p], 2e-5) << p;
    }
    float out[5];
    std::vector<float> response;
    // One impulse and four zeros push the 1 through all five taps of each phase, so the 25 outputs
    // spell out the taps in order.
    for (int n = 0; n < 5; ++n) {
        const float x = n == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(r.Upsample(&x, 1, out), 5);
        response.insert(response.end(), out, out + 5);
    }
    EXPECT_EQ(response, r.upTaps);
    EXPECT_EQ(r.Upsample(nullptr, 0, out), 0);
}

TEST(PolyphaseResampler, DownsampleDropsAPartialGroup)
{
    CPolyphaseResampler a(5, 25, 5, 25), b(5, 25, 5, 25);
    // The two trailing 9s are large so that any leak into the history would show in the next
    // output.
    const float in[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 9.0f, 9.0f};
    float outA[2] = {0, 0}, outB[2] = {0, 0};
    EXPECT_EQ(a.Downsample(in, 7, outA), 1);
    EXPECT_EQ(a.Downsample(in, 4, outA + 1), 0);
    EXPECT_EQ(b.Downsample(in, 5, outB), 1);
    EXPECT_EQ(outA[0], outB[0]);
    // Both continue alike: the two extra samples left no trace.
    const float next[5] = {1, 0, 0, 0, 0};
    a.Downsample(next, 5, outA);
    b.Downsample(next, 5, outB);
    EXPECT_EQ(outA[0], outB[0]);
}

TEST(PolyphaseResampler, RoundTripDelaysByFourHostSamples)
{
    CPolyphaseResampler r(5, 25, 5, 25);
    std::vector<float> y;
    for (int n = 0; n < 12; ++n) {
        const float x = n == 0 ? 1.0f : 0.0f;
        float fast[5], slow;
        r.Upsample(&x, 1, fast);
        r.Downsample(fast, 5, &slow);
        y.push_back(slow);
    }
    // A linear-phase response centred on host sample 4 (not 4.8).
    const auto peak = std::max_element(y.begin(), y.end()) - y.begin();
    // Each 25-tap filter delays by 12 fast samples, 24 together. That is the last sample of group
    // 4 (5 * 4 + 4), so the peak lands exactly on a host sample.
    EXPECT_EQ(peak, 4);
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(y[size_t(4 - k)], y[size_t(4 + k)], 1e-6) << k;

    r.ClearHistory();
    float fast[5], slow;
    const float zero = 0;
    r.Upsample(&zero, 1, fast);
    r.Downsample(fast, 5, &slow);
    EXPECT_EQ(slow, 0.0f);
}

TEST(Exciter, ChebyshevExpansion)
{
    CBRVExciterDSP e(44100, 256);
    const double h[5] = {0.3, 0.7, 0.1, 0.45, 0.9};
    const int positions[5] = {1, 2, 3, 6, 7};
    for (int k = 0; k < 5; ++k)
        kit::SetNormalized(e, positions[k], h[k]);
    // No audio runs here, so the c coefficients have to be refreshed by hand before they are read.
    e.UpdateParameters(false);
    for (double theta : {0.1, 0.7, 1.3, 2.0, 2.9}) {
        const double t = std::cos(theta);
        // With t = cos(theta), the Chebyshev polynomial T_n(t) equals cos(n theta), so the
        // power-series coefficients must reproduce a plain sum of weighted cosines. For instance
        // c0 collects -0.7 from T_2 and +0.45 from T_4, giving -0.25.
        const double poly = ((((double(e.c5) * t + e.c4) * t + e.c3) * t + e.c2) * t + e.c1) * t + e.c0;
        double expected = 0;
        for (int k = 0; k < 5; ++k)
            expected += h[k] * std::cos((k + 1) * theta);
        EXPECT_NEAR(poly, expected, 1e-6) << theta;
    }
}

TEST(Exciter, MixZeroIsIdentityAndOversamplingDelaysByFour)
{
    CBRVExciterDSP e(48000, 256);
    kit::SetReal(e, 5, 0);   // Exciter Mix
    auto in = kit::Sine(200, 48000, 4800, 0.5);
    auto out = kit::RunMono(e, in);
    EXPECT_EQ(out, in);

    CBRVExciterDSP o(48000, 256);
    kit::SetReal(o, 5, 0);
    kit::SetReal(o, 8, 1);   // x5 Oversampling
    auto outO = kit::RunMono(o, in);
    // The first samples are skipped as start-up. At 200 Hz the sine moves up to 0.013 per sample,
    // so a delay wrong by one sample would exceed the tolerance.
    for (size_t n = 100; n < in.size(); ++n)
        ASSERT_NEAR(outO[n], in[n - 4], 0.01) << n;
}

TEST(Exciter, HarmonicOfASineAtTheShaper)
{
    // Only "2nd Harmonic" at 100 %, drive full: the added signal holds the
    // second harmonic of the high-passed, driven input.
    CBRVExciterDSP e(48000, 256);
    const double h[8] = {150, 0, 100, 0, 500, 100, 0, 0};
    for (int p = 0; p < 8; ++p)
        kit::SetReal(e, p, h[p]);
    e.UpdateParameters(false);
    // T_2(t) = 2t^2 - 1 at full weight gives exactly these two values.
    EXPECT_EQ(e.c2, 2.0f);
    EXPECT_EQ(e.c0, -1.0f);
    auto in = kit::Sine(4000, 48000, 48000, 1.0);
    auto out = kit::RunMono(e, in);
    std::vector<float> added(out.size());
    // The dry signal passes at unit gain, so subtracting the input leaves what the exciter added.
    for (size_t n = 0; n < out.size(); ++n)
        added[n] = out[n] - in[n];
    // Amplitude at the shaper input: drive 1 through two first-order
    // high-passes at 500 Hz, each |H| = f / sqrt(f^2 + fc^2) (prewarped).
    const double k = std::tan(M_PI * 4000 / 48000) / std::tan(M_PI * 500 / 48000);
    // Two equal high-passes multiply to k^2 / (1 + k^2); here k is about 8.185 and a about 0.985.
    const double a = k * k / (1 + k * k);
    const size_t settle = 24000, count = 24000;
    // 2(a cos x)^2 - 1 = a^2 cos 2x + a^2 - 1, so the tone at 8 kHz has amplitude a^2, about
    // 0.971. The shaper is even, so nothing may remain at 4 kHz.
    EXPECT_NEAR(kit::MeasureTone(added, 8000, 48000, settle, count).amplitude, a * a, 0.01);
    EXPECT_LT(kit::MeasureTone(added, 4000, 48000, settle, count).amplitude, 1e-3);
}

TEST(Exciter, SwitchingPathsKeepsTheIdlePathsState)
{
    CBRVExciterDSP e(44100, 256);
    kit::SetReal(e, 8, 1);
    kit::RunMono(e, kit::Noise(1024, 0.5));
    const float history = e.resampler[0].downHistory[3];
    const float phaseState = e.phaseInputHighPass[2].s1;
    // A zero here would let the later equality pass without proving that the state was kept.
    ASSERT_NE(history, 0.0f);
    kit::SetReal(e, 8, 0);
    kit::RunMono(e, kit::Noise(1024, 0.5, 7));
    EXPECT_FALSE(e.fullUpdateNeeded);
    EXPECT_EQ(e.resampler[0].downHistory[3], history);
    EXPECT_EQ(e.phaseInputHighPass[2].s1, phaseState);
    // The direct path's own filter has moved, which shows the second run really took that path.
    EXPECT_NE(e.inputHighPass[0].s1, 0.0f);
}

TEST(Exciter, LowSampleRatesStayStable)
{
    // At the lowest rates the 20 Hz DC blockers too lie past half the rate.
    for (double rate : {1.0, 7.0, 30.0, 8000.0, 11025.0, 16000.0}) {
        CBRVExciterDSP fresh(rate, 256);
        for (const CBiquadFilter& f : fresh.outputHighPass)
            EXPECT_LT(f.frequency, 0.5 * rate) << rate;
        for (const CBiquadFilter& f : fresh.phaseOutputHighPass)
            EXPECT_LT(f.frequency, 0.5 * rate) << rate;
        for (int preset = 0; preset < 5; ++preset) {
            CBRVExciterDSP e(rate, 256);
            e.LoadPreset(preset);
            kit::SetReal(e, 4, 10000);   // above half the rate
            // One second of noise at each rate, which is a single sample at 1 Hz.
            auto out = kit::RunMono(e, kit::Noise(size_t(rate), 0.8));
            ASSERT_TRUE(kit::AllFinite(out)) << rate << " " << preset;
            EXPECT_LT(kit::PeakAbs(out), 50.0f) << rate << " " << preset;
        }
    }
}

TEST(Exciter, PeaksOnTheOversampledPath)
{
    CBRVExciterDSP e(44100, 256);
    kit::SetReal(e, 8, 1);
    // The silent right channel shows that input peaks are kept per channel. The signal is exactly
    // one block long, so the block's peaks can be compared with those of the whole signal.
    kit::Stereo in{kit::Sine(300, 44100, 256, 0.4), kit::Silence(256)};
    auto r = kit::Run(e, in, 256);
    EXPECT_EQ(r.inPeaks[0], kit::PeakAbs(in.left));
    EXPECT_EQ(r.inPeaks[1], 0.0f);
    EXPECT_EQ(r.outPeaks[0], kit::PeakAbs(r.out.left));
    EXPECT_EQ(r.outPeaks[1], kit::PeakAbs(r.out.right));
}

} // namespace
