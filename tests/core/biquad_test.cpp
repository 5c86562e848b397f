/*
 * Checks the filter's designs by working out the frequency response of its coefficients and
 * comparing it with analogue formulas, and its sample step by running signals through it. Response
 * and ResponseDb evaluate a design at one frequency, AnalogueS turns that frequency into the
 * variable of the analogue formulas, and Crossing finds band edges. The remaining tests cover the
 * setters: which of them redesign, which clear the state in s1 and s2, and which values they
 * ignore.
 */
#include "core/BiquadFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
const double kFs = 44100.0;

using Complex = std::complex<double>;

// Response of the designed coefficients at f, evaluated on the unit circle.
Complex Response(const CBiquadFilter& f, double hz, double fs = kFs)
{
    const BiquadCoefficients c = f.GetCoefficients();
    // This is the one-sample delay at the given frequency: 1 at zero hertz and -1 at half the
    // sample rate.
    const Complex z1 = std::polar(1.0, -2.0 * kPi * hz / fs);
    // b0 scales the whole numerator, so b1 and b2 are relative to it; the leading denominator
    // coefficient is 1.
    return double(c.b0) * (1.0 + double(c.b1) * z1 + double(c.b2) * z1 * z1) /
           (1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1);
}

double ResponseDb(const CBiquadFilter& f, double hz, double fs = kFs)
{
    return 20.0 * std::log10(std::abs(Response(f, hz, fs)));
}

double Db(double linear) { return 20.0 * std::log10(linear); }

// Normalised analogue frequency s = j tan(w/2) / tan(pi fc / fs) of the
// bilinear transform prewarped at fc.
Complex AnalogueS(double hz, double fc, double fs = kFs)
{
    // At hz = fc the two tangents cancel and s is j, so its magnitude is 1 at the corner whatever
    // the sample rate.
    return Complex(0.0, std::tan(kPi * hz / fs) / std::tan(kPi * fc / fs));
}

TEST(BiquadFilter, NewSectionPassesInputThrough)
{
    CBiquadFilter f;
    EXPECT_EQ(f.sampleRate, 44100.0f);
    EXPECT_EQ(f.frequency, 4410.0f);
    EXPECT_EQ(f.gainDb, 0.0f);
    EXPECT_EQ(f.q, 3.0f);
    EXPECT_EQ(f.type, 0);
    for (float x : {0.5f, -1.0f, 0.25f, 3.0f, 0.0f})
        EXPECT_EQ(f.ProcessSample(x), x);
    // With b1, b2, a1 and a2 at zero nothing is carried from one sample to the next, so the state
    // stays zero.
    EXPECT_EQ(f.s1, 0.0f);
    EXPECT_EQ(f.s2, 0.0f);
}

TEST(BiquadFilter, PeakHasItsGainAtTheCentreAndNoneFarAway)
{
    for (float gain : {6.0f, -6.0f, 12.0f, -15.0f}) {
        CBiquadFilter f;
        f.DesignPeak(1000.0f, gain, 2.0f);
        EXPECT_EQ(f.type, 1);
        EXPECT_NEAR(ResponseDb(f, 1000.0), gain, 1e-3) << gain;
        EXPECT_NEAR(ResponseDb(f, 0.0), 0.0, 1e-4) << gain;
        EXPECT_NEAR(ResponseDb(f, kFs / 2.0), 0.0, 1e-4) << gain;
        EXPECT_NEAR(ResponseDb(f, 15000.0), 0.0, 0.1) << gain;
        // A cut mirrors the boost of the same size.
        CBiquadFilter mirror;
        mirror.DesignPeak(1000.0f, -gain, 2.0f);
        // In decibels, a boost and its mirrored cut must add up to zero at each of these
        // frequencies, on the slopes as well as at the centre.
        for (double hz : {300.0, 700.0, 1000.0, 1500.0, 4000.0})
            EXPECT_NEAR(ResponseDb(f, hz) + ResponseDb(mirror, hz), 0.0, 1e-3) << gain << " " << hz;
    }
    CBiquadFilter flat;
    flat.DesignPeak(1000.0f, 0.0f, 2.0f);
    for (double hz : {0.0, 500.0, 1000.0, 20000.0})
        EXPECT_NEAR(ResponseDb(flat, hz), 0.0, 1e-5);
}

// The type is the number the design call is expected to store: 2 and 3 for low pass, 4 and 5 for
// high pass, first order before second.
struct PassCase {
    bool highPass;
    bool secondOrder;
    int type;
};

TEST(BiquadFilter, LowAndHighPassFollowTheButterworthMagnitude)
{
    const PassCase cases[] = {{false, false, 2}, {false, true, 3}, {true, false, 4}, {true, true, 5}};
    const double fc = 1200.0;
    for (const auto& c : cases) {
        CBiquadFilter f;
        if (c.highPass)
            f.DesignHighPass(float(fc), c.secondOrder);
        else
            f.DesignLowPass(float(fc), c.secondOrder);
        EXPECT_EQ(f.type, c.type);
        const int order = c.secondOrder ? 2 : 1;
        // At the corner half the power passes in either order: 10 log10(1/2) = -3.0103 dB.
        EXPECT_NEAR(ResponseDb(f, fc), -3.0103, 1e-3) << c.type;
        for (double hz : {50.0, 400.0, 2000.0, 8000.0, 18000.0}) {
            // The ratio is taken between warped frequencies. The plain hz / fc would drift from
            // the digital response towards half the sample rate.
            const double ratio = std::abs(AnalogueS(hz, fc));
            const double x = c.highPass ? 1.0 / ratio : ratio;
            // For second order and x = 2 this is -10 log10(1 + 16), about -12.3 dB. A high pass
            // uses the inverted ratio in the same formula.
            const double expected = -10.0 * std::log10(1.0 + std::pow(x, 2 * order));
            EXPECT_NEAR(ResponseDb(f, hz), expected, 2e-3) << c.type << " " << hz;
        }
    }
}

struct ShelfCase {
    bool high;
    bool secondOrder;
    float gain;
    int type;
};

// Analogue prototypes of the boosts and the second-order cuts (s normalised
// to the corner).
Complex ShelfPrototype(const ShelfCase& c, Complex s)
{
    // The size of the gain without its sign, so V is at least 1: both 6 dB and -6 dB give about
    // 1.995.
    const double V = std::pow(10.0, std::fabs(c.gain) / 20.0);
    // A low shelf gives V at s = 0 and tends to 1 for large s; a high shelf does the reverse. The
    // root of 2V in the second-order numerators shapes the slope between.
    Complex boost;
    if (!c.secondOrder)
        boost = c.high ? (1.0 + V * s) / (1.0 + s) : (s + V) / (s + 1.0);
    else if (c.high)
        boost = (1.0 + std::sqrt(2.0 * V) * s + V * s * s) / (1.0 + std::sqrt(2.0) * s + s * s);
    else
        boost = (V + std::sqrt(2.0 * V) * s + s * s) / (1.0 + std::sqrt(2.0) * s + s * s);
    // A second-order cut is the inverse of the boost of the same size.
    return c.gain > 0.0f ? boost : 1.0 / boost;
}

TEST(BiquadFilter, ShelvesReachTheirGainAtTheEndOfTheBand)
{
    const ShelfCase cases[] = {
        {false, false, 6.0f, 6}, {false, false, -6.0f, 6}, {false, true, 6.0f, 7},
        {false, true, -6.0f, 7}, {true, false, 6.0f, 8},   {true, false, -6.0f, 8},
        {true, true, 6.0f, 9},   {true, true, -6.0f, 9},   {true, true, 15.0f, 9},
    };
    const double fc = 800.0;
    for (const auto& c : cases) {
        CBiquadFilter f;
        if (c.high)
            f.DesignHighShelf(float(fc), c.gain, c.secondOrder);
        else
            f.DesignLowShelf(float(fc), c.gain, c.secondOrder);
        EXPECT_EQ(f.type, c.type);
        // A low shelf has its gain at zero hertz and a high shelf at half the sample rate; the
        // other end stays at 0 dB.
        const double atDc = c.high ? 0.0 : c.gain;
        const double atNyquist = c.high ? c.gain : 0.0;
        EXPECT_NEAR(ResponseDb(f, 0.0), atDc, 1e-3) << c.type << " " << c.gain;
        EXPECT_NEAR(ResponseDb(f, kFs / 2.0), atNyquist, 1e-3) << c.type << " " << c.gain;
        // First-order cuts are compared with their own formulas in the next test.
        if (c.secondOrder || c.gain > 0.0f) {
            for (double hz : {100.0, 800.0, 3000.0})
                EXPECT_NEAR(ResponseDb(f, hz), Db(std::abs(ShelfPrototype(c, AnalogueS(hz, fc)))), 1e-3)
                    << c.type << " " << c.gain << " " << hz;
        }
    }
}

// First-order cuts: the corner of the cut sits V (low shelf) or 1/V (high
// shelf) away from the given frequency.
TEST(BiquadFilter, FirstOrderCutShelvesFollowTheirPrototype)
{
    const double fc = 800.0;
    // Here V keeps the sign of the gain and is below 1, about 0.501, unlike in ShelfPrototype.
    const double V = std::pow(10.0, -6.0 / 20.0);
    CBiquadFilter low, high;
    low.DesignLowShelf(float(fc), -6.0f, false);
    high.DesignHighShelf(float(fc), -6.0f, false);
    for (double hz : {100.0, 800.0, 3000.0}) {
        const Complex s = AnalogueS(hz, fc);
        // At s = 0 this is V, the full cut, and it tends to 1 for large s. The high shelf below
        // starts at 1 and tends to V.
        EXPECT_NEAR(ResponseDb(low, hz), Db(std::abs((s + 1.0) / (s + 1.0 / V))), 1e-3) << hz;
        EXPECT_NEAR(ResponseDb(high, hz), Db(std::abs(V * (1.0 + s) / (V + s))), 1e-3) << hz;
    }
}

// Frequency below (or above) fc where the response crosses `db`, by bisection.
double Crossing(const CBiquadFilter& f, double db, double lo, double hi)
{
    // Tells which side of the level lo is on, so that one loop serves rising and falling slopes.
    // The response must cross the level once between lo and hi.
    const bool risingAtLo = ResponseDb(f, lo) < db;
    // A hundred halvings of a range of some hundreds or thousands of hertz go down to the
    // resolution of a double.
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((ResponseDb(f, mid) < db) == risingAtLo)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(BiquadFilter, BandPassHasUnityAtTheCentreAndItsBandwidthBetweenTheHalfPowerPoints)
{
    CBiquadFilter f;
    f.DesignBandPass(1000.0f, 100.0f);
    EXPECT_EQ(f.type, 10);
    // For a band pass the second argument, stored in q, is the bandwidth in hertz and not a ratio.
    EXPECT_EQ(f.q, 100.0f);
    EXPECT_NEAR(ResponseDb(f, 1000.0), 0.0, 1e-4);
    // The band edges lie only roughly 50 Hz to either side of the centre, so the tolerance is wide
    // here; the distance between the crossings is checked more closely below.
    EXPECT_NEAR(ResponseDb(f, 950.0), -3.0, 0.2);
    EXPECT_NEAR(ResponseDb(f, 1050.0), -3.0, 0.2);
    const double lower = Crossing(f, -3.0103, 500.0, 1000.0);
    const double upper = Crossing(f, -3.0103, 1000.0, 2000.0);
    EXPECT_NEAR(upper - lower, 100.0, 0.5);
    EXPECT_LT(ResponseDb(f, 100.0), -20.0);
    EXPECT_LT(ResponseDb(f, 10000.0), -20.0);
}

TEST(BiquadFilter, NotchRemovesTheCentreAndKeepsTheRest)
{
    CBiquadFilter f;
    f.DesignNotch(2000.0f, 4.0f);
    EXPECT_EQ(f.type, 11);
    // Rounded coefficients may leave a little signal at the centre, so a deep limit is tested
    // instead of an exact zero.
    EXPECT_LT(ResponseDb(f, 2000.0), -80.0);
    EXPECT_NEAR(ResponseDb(f, 0.0), 0.0, 1e-4);
    EXPECT_NEAR(ResponseDb(f, kFs / 2.0), 0.0, 1e-4);
    const double lower = Crossing(f, -3.0103, 100.0, 2000.0);
    const double upper = Crossing(f, -3.0103, 2000.0, 10000.0);
    // Here q is a ratio, centre over bandwidth: 2000 / 4 gives a notch 500 Hz wide between its
    // half-power points.
    EXPECT_NEAR(upper - lower, 2000.0 / 4.0, 5.0);
}

// The section's step against the difference equation of its coefficients,
// run in double precision.
TEST(BiquadFilter, ProcessSampleRunsTheDesignedDifferenceEquation)
{
    CBiquadFilter f;
    f.SetSampleRate(48000.0f);
    f.DesignPeak(3000.0f, 9.0f, 1.5f);
    const BiquadCoefficients c = f.GetCoefficients();
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 2000; ++n) {
        // A thousand samples of noise are followed by a thousand zeros, so that the ringing after
        // the input stops is compared too.
        const float x = n < 1000 ? dist(rng) : 0.0f;
        const double y = double(c.b0) * (x + double(c.b1) * x1 + double(c.b2) * x2) -
                         double(c.a1) * y1 - double(c.a2) * y2;
        ASSERT_NEAR(f.ProcessSample(x), y, 1e-4) << n;
        // The older values must move first; otherwise x2 and y2 would take the newest sample.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
    }
}

TEST(BiquadFilter, FrequencyOutsideTheOpenBandIsIgnored)
{
    // Half of 44100 is 22050, so both ends of the band, 0 and 22050, are refused along with what
    // lies beyond them.
    for (float bad : {0.0f, -100.0f, 22050.0f, 30000.0f}) {
        CBiquadFilter f;
        f.DesignHighPass(500.0f, true);
        const BiquadCoefficients before = f.GetCoefficients();
        f.SetFrequency(bad);
        EXPECT_EQ(f.frequency, 500.0f) << bad;
        EXPECT_EQ(f.GetCoefficients().a1, before.a1) << bad;
        EXPECT_EQ(f.GetCoefficients().b0, before.b0) << bad;
    }
    CBiquadFilter passThrough;
    passThrough.SetFrequency(0.0f);
    EXPECT_EQ(passThrough.frequency, 4410.0f);
    passThrough.SetFrequency(1000.0f); // type 0 only stores the frequency
    EXPECT_EQ(passThrough.frequency, 1000.0f);
    EXPECT_EQ(passThrough.g, 1.0f);
}

TEST(BiquadFilter, NewFrequencyRedesignsAndKeepsTheState)
{
    CBiquadFilter f;
    f.DesignHighPass(500.0f, true);
    f.ProcessSample(1.0f);
    // The new frequency changes the coefficients alone, so the state must come through bit for
    // bit.
    const float s1 = f.s1, s2 = f.s2;
    f.SetFrequency(2000.0f);
    EXPECT_EQ(f.frequency, 2000.0f);
    EXPECT_NEAR(ResponseDb(f, 2000.0), -3.0103, 1e-3);
    EXPECT_EQ(f.s1, s1);
    EXPECT_EQ(f.s2, s2);
}

TEST(BiquadFilter, NewSampleRateClearsTheStateAndRedesigns)
{
    CBiquadFilter f;
    f.DesignLowPass(1000.0f, true);
    f.ProcessSample(1.0f);
    const float s1 = f.s1;
    // Without a nonzero state here, the later checks for zero would prove nothing.
    ASSERT_NE(s1, 0.0f);
    // Setting the rate already in use does nothing and keeps the state, as do zero and a negative
    // rate.
    for (float ignored : {44100.0f, 0.0f, -48000.0f}) {
        f.SetSampleRate(ignored);
        EXPECT_EQ(f.sampleRate, 44100.0f);
        EXPECT_EQ(f.s1, s1);
    }
    f.SetSampleRate(96000.0f);
    EXPECT_EQ(f.sampleRate, 96000.0f);
    EXPECT_EQ(f.s1, 0.0f);
    EXPECT_EQ(f.s2, 0.0f);
    // The response must be evaluated at the new rate; the corner then still lies at 1000 Hz.
    EXPECT_NEAR(ResponseDb(f, 1000.0, 96000.0), -3.0103, 1e-3);
}

TEST(BiquadFilter, PeakKeepsItsQWhenASetterRedesignsIt)
{
    CBiquadFilter f;
    f.DesignPeak(1000.0f, 6.0f, 2.0f);
    const double before = ResponseDb(f, 1300.0);
    f.SetSampleRate(48000.0f);
    EXPECT_EQ(f.q, 2.0f);
    EXPECT_NEAR(ResponseDb(f, 1000.0, 48000.0), 6.0, 1e-3);
    // Away from the centre the frequency warping differs a little between the two rates, hence the
    // wider tolerance. A return to the starting q of 3 would narrow the peak and show up here.
    EXPECT_NEAR(ResponseDb(f, 1300.0, 48000.0), before, 0.05);
}

TEST(BiquadFilter, TypeChangeDesignsFromTheStoredValuesAndClearsTheState)
{
    CBiquadFilter f;
    f.SetSampleRate(48000.0f);
    f.DesignLowShelf(300.0f, 9.0f, true);
    f.ProcessSample(1.0f);
    // Types run from 0 to 11, so these two lie just outside, and the shelf keeps both its type and
    // its state.
    for (int ignored : {12, -1}) {
        f.SetType(ignored);
        EXPECT_EQ(f.type, 7);
        EXPECT_NE(f.s1, 0.0f);
    }
    f.SetType(0);
    EXPECT_EQ(f.type, 0);
    const BiquadCoefficients c = f.GetCoefficients();
    EXPECT_EQ(c.b0, 1.0f);
    EXPECT_EQ(c.a1, 0.0f);
    EXPECT_EQ(c.a2, 0.0f);
    EXPECT_EQ(c.b1, 0.0f);
    EXPECT_EQ(c.b2, 0.0f);
    EXPECT_EQ(f.s1, 0.0f);
    EXPECT_EQ(f.s2, 0.0f);

    f.SetType(5); // stored frequency 300 Hz
    EXPECT_NEAR(ResponseDb(f, 300.0, 48000.0), -3.0103, 1e-3);
    // Puts something into the state again, to show that setting the type already in use still
    // clears it.
    f.ProcessSample(1.0f);
    f.SetType(5);
    EXPECT_EQ(f.s1, 0.0f);
    EXPECT_EQ(f.s2, 0.0f);
}

TEST(BiquadFilter, GainIsStoredOnPassFiltersAndUsedByALaterShelf)
{
    CBiquadFilter f;
    f.DesignLowPass(2000.0f, false);
    const BiquadCoefficients before = f.GetCoefficients();
    f.SetGain(-9.0f);
    EXPECT_EQ(f.gainDb, -9.0f);
    const BiquadCoefficients after = f.GetCoefficients();
    EXPECT_EQ(after.b0, before.b0);
    EXPECT_EQ(after.a1, before.a1);
    // The low pass kept the -9 dB without using it; the high shelf now takes it up, together with
    // the stored 2000 Hz.
    f.SetType(9);
    EXPECT_NEAR(ResponseDb(f, kFs / 2.0), -9.0, 1e-3);
    f.ProcessSample(1.0f);
    const float s1 = f.s1;
    f.SetGain(4.0f); // shelf: redesign, state kept
    EXPECT_NEAR(ResponseDb(f, kFs / 2.0), 4.0, 1e-3);
    EXPECT_EQ(f.s1, s1);
}

// A design call replaces the coefficients and leaves the state, whereas SetType clears it.
TEST(BiquadFilter, DirectDesignLeavesTheState)
{
    CBiquadFilter f;
    f.DesignHighPass(100.0f, true);
    f.ProcessSample(0.7f);
    const float s1 = f.s1, s2 = f.s2;
    f.DesignNotch(1000.0f, 2.0f);
    EXPECT_EQ(f.s1, s1);
    EXPECT_EQ(f.s2, s2);
}

// After a burst, silence drives the section to exact zeros: the output and
// the state never hold subnormal numbers once the signal has died away.
TEST(BiquadFilter, DecayEndsInExactZerosNotSubnormals)
{
    struct Design { int type; float frequency; };
    const Design designs[] = {{5, 20.0f}, {2, 100.0f}, {3, 50.0f}, {9, 5000.0f}, {1, 200.0f}};
    for (const auto& d : designs) {
        CBiquadFilter f;
        // A new section has type 0, where gain and frequency are merely stored. SetType comes last
        // and designs from both.
        f.SetGain(6.0f);
        f.SetFrequency(d.frequency);
        f.SetType(d.type);
        for (int n = 0; n < 64; ++n)
            f.ProcessSample(n % 2 ? 0.9f : -0.8f);
        int subnormalOutputs = 0;
        // 400000 samples are about nine seconds at 44100 Hz. Subnormal outputs are counted, so a
        // failure gives one message per design and not one per sample.
        for (int n = 0; n < 400000; ++n)
            if (std::fpclassify(f.ProcessSample(0.0f)) == FP_SUBNORMAL)
                ++subnormalOutputs;
        EXPECT_EQ(subnormalOutputs, 0) << d.type;
        EXPECT_EQ(f.s1, 0.0f) << d.type;
        EXPECT_EQ(f.s2, 0.0f) << d.type;
        // A negative zero compares equal to zero, so its sign needs this check of its own.
        EXPECT_FALSE(std::signbit(f.ProcessSample(0.0f))) << d.type;
    }
}

} // namespace
