/*
 * Checks the tone-stack filters through the coefficients they design, and the two pedals built on
 * them by running audio. Make builds a stack with its type and knobs set; Digital and
 * AnalogueWarped then evaluate that stack's two sets of polynomials at a frequency, so tests can
 * compare them with each other or with tabulated decibels. The setter tests read designCount and
 * delayLine to tell a redesign from a clearing of the filter memory. The pedal tests look at the
 * same fields through leftStack and rightStack after parameters are changed.
 */
#include "dsp/amp/ToneControlBassDSP.h"
#include "dsp/amp/ToneControlGuitarDSP.h"
#include "dsp/amp/ToneStack.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace {

using cd = std::complex<double>;

// Coefficients are in ascending powers, c[0] being the constant term, so the same helper serves
// polynomials in z^-1 and in s. For c = {1, 2, 3} and x = 2 it adds 1 + 4 + 12 = 17.
cd Poly(const double* c, int n, cd x)
{
    cd sum = 0, p = 1;
    for (int i = 0; i < n; ++i, p *= x)
        sum += c[i] * p;
    return sum;
}

// Digital response from the designed coefficients.
cd Digital(const CToneStack& s, double freq)
{
    // This is z^-1 on the unit circle; at a quarter of the sample rate the angle is -pi/2 and zInv
    // is -j.
    cd zInv = std::polar(1.0, -2 * M_PI * freq / s.sampleRate);
    return Poly(s.digitalB, 5, zInv) / Poly(s.digitalA, 5, zInv);
}

// Model gain times the analogue response at the frequency the bilinear
// transform (c = 2 fs, no prewarp) maps onto `freq`.
cd AnalogueWarped(const CToneStack& s, double freq)
{
    // At a quarter of the sample rate the tangent is 1, giving 2 fs rad/s where the unwarped value
    // is about 1.57 fs. The frequency must stay below half the sample rate, where the tangent runs
    // off to infinity.
    cd jw(0, 2.0 * s.sampleRate * std::tan(M_PI * freq / s.sampleRate));
    return s.modelGain * Poly(s.analogB, 5, jw) / Poly(s.analogA, 5, jw);
}

double Db(const CToneStack& s, double freq) { return 20 * std::log10(std::abs(Digital(s, freq))); }

// The type is set before the knobs because the knob limits differ between types. The sample rate
// stays at the stack's default, so a test needing another one calls SetSampleRate afterwards.
template <class Stack>
std::unique_ptr<CToneStack> Make(uint32_t type, float bass = 0.5f, float mid = 0.5f, float treble = 0.5f)
{
    auto s = std::make_unique<Stack>();
    s->SetType(type);
    s->SetControls(bass, mid, treble);
    return s;
}

TEST(PotTaper, LawAndClamp)
{
    EXPECT_DOUBLE_EQ(potTaper(0, 10), 1.0);
    EXPECT_DOUBLE_EQ(potTaper(1, 10), 0.0);
    // The taper falls from 1 to 0 but is not linear: halfway it is still at about 0.747.
    EXPECT_NEAR(potTaper(0.5f, 10), 0.7472217, 1e-7);
    // Outside [0, 1] the position is clamped, so the taper never gives NaN.
    EXPECT_DOUBLE_EQ(potTaper(-0.5f, 10), 1.0);
    EXPECT_DOUBLE_EQ(potTaper(1.5f, 10), 0.0);
    EXPECT_DOUBLE_EQ(potTaper(3.0f, 1000), 0.0);
}

struct MagnitudeRow {
    bool bass;
    uint32_t type;
    double db100, db500, db1k, db5k;
};

TEST(ToneStack, MagnitudeRowsAtMidKnobs)
{
    const MagnitudeRow rows[] = {
        {false, 0, -3.2, -13.8, -10.8, -3.1}, {false, 1, -4.4, -10.5, -12.1, -6.3},
        {false, 2, -5.7, -10.2, -13.2, -7.2}, {false, 3, -7.9, -13.4, -10.4, -5.7},
        {false, 4, -5.3, -11.1, -8.9, -5.5},  {true, 0, -0.35, -0.20, -0.03, 0.07},
        {true, 1, 1.7, -6.2, -6.0, 0.7},      {true, 2, -1.2, -9.1, -9.6, -2.0},
        {true, 3, -1.8, -9.2, -4.9, -1.0},    {true, 4, -0.28, -0.17, -0.03, 0.07},
    };
    for (const auto& r : rows) {
        // Both calls return a pointer to the base class, which gives the two branches of the
        // conditional one common type.
        auto s = r.bass ? Make<CToneStackBass>(r.type) : Make<CToneStackGuitar>(r.type);
        SCOPED_TRACE((r.bass ? "bass type " : "guitar type ") + std::to_string(r.type));
        // The listed values are rounded to their last digit.
        const double tol = r.bass && (r.type == 0 || r.type == 4) ? 0.006 : 0.051;
        // The tolerance is half a unit of the last listed digit plus a small margin: 0.05 for a
        // value such as -3.2, 0.005 for one such as -0.35.
        EXPECT_NEAR(Db(*s, 100), r.db100, tol);
        EXPECT_NEAR(Db(*s, 500), r.db500, tol);
        EXPECT_NEAR(Db(*s, 1000), r.db1k, tol);
        EXPECT_NEAR(Db(*s, 5000), r.db5k, tol);
    }
}

TEST(ToneStack, CoefficientVectors)
{
    auto g = Make<CToneStackGuitar>(4);
    // The arrays hold five coefficients whatever the order, so this third-order filter must leave
    // the last slot at zero.
    const double gb[] = {0.521609187, -1.51465721, 1.46677518, -0.473727149, 0};
    const double ga[] = {1, -2.82025019, 2.64465072, -0.824386871, 0};
    auto b = Make<CToneStackBass>(0);
    const double bb[] = {1.00628193, -3.8052581, 5.39291049, -3.39480095, 0.800869343};
    const double ba[] = {1, -3.77771837, 5.34845193, -3.36336187, 0.792631001};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(g->digitalB[i], gb[i], 1e-6) << i;
        EXPECT_NEAR(g->digitalA[i], ga[i], 1e-6) << i;
        EXPECT_NEAR(b->digitalB[i], bb[i], 1e-6) << i;
        EXPECT_NEAR(b->digitalA[i], ba[i], 1e-6) << i;
    }
}

TEST(ToneStack, DigitalEqualsGainTimesWarpedAnalogue)
{
    // The sets cover centred knobs, uneven ones, and end positions that some types clamp. The
    // analogue and digital coefficients come from the same stack, so clamping affects both sides
    // alike.
    const float knobs[][3] = {{0.5f, 0.5f, 0.5f}, {0.1f, 0.9f, 0.3f}, {0.95f, 0.2f, 1.0f}, {0, 0, 0}};
    for (bool bass : {false, true}) {
        for (uint32_t type = 0; type < 5; ++type) {
            for (const auto& k : knobs) {
                for (float fs : {44100.0f, 96000.0f}) {
                    auto s = bass ? Make<CToneStackBass>(type, k[0], k[1], k[2])
                                  : Make<CToneStackGuitar>(type, k[0], k[1], k[2]);
                    s->SetSampleRate(fs);
                    // The highest frequency, 15000 Hz, is below half of the lower rate, 22050 Hz,
                    // so the warped frequency stays finite.
                    for (double f : {30.0, 250.0, 1200.0, 6000.0, 15000.0}) {
                        cd d = Digital(*s, f), a = AnalogueWarped(*s, f);
                        // Model A with every knob at 0 passes nothing at all.
                        const double scale = std::abs(a) > 0 ? std::abs(a) : 1.0;
                        // Subtracting the complex values catches phase errors too, which a
                        // comparison of magnitudes would miss.
                        EXPECT_NEAR(std::abs(d - a) / scale, 0.0, 1e-6)
                            << (bass ? "bass" : "guitar") << " type " << type << " f " << f
                            << " knobs " << k[0] << "," << k[1] << "," << k[2] << " fs " << fs;
                    }
                }
            }
        }
    }
}

TEST(ToneStack, OrderComesFromBothPolynomials)
{
    // Guitar model A with the bass knob at 0: no s^3 term anywhere, second order.
    auto a = Make<CToneStackGuitar>(0, 0.0f, 0.5f, 0.5f);
    // The zeros are exact because the design has to drop to second order. Transforming at third
    // order with a zero s^3 term would put a common factor (1 + z^-1) in both polynomials, leaving
    // digitalA[3] nonzero and a pole on the unit circle.
    EXPECT_EQ(a->analogA[3], 0.0);
    EXPECT_EQ(a->digitalA[3], 0.0);
    EXPECT_EQ(a->digitalB[3], 0.0);
    // Guitar model B is always second order; its mid knob does nothing.
    auto b1 = Make<CToneStackGuitar>(2, 0.3f, 0.1f, 0.7f);
    auto b2 = Make<CToneStackGuitar>(2, 0.3f, 0.9f, 0.7f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b1->digitalB[i], b2->digitalB[i]);
    EXPECT_EQ(b1->digitalA[3], 0.0);
    EXPECT_EQ(b1->digitalA[4], 0.0);
    // "British Tube" with treble and mid at 0 loses its s^3 numerator term but
    // keeps the denominator's: the filter stays third order.
    auto bt = Make<CToneStackBass>(2, 0.5f, 0.0f, 0.0f);
    // An order taken from the numerator alone would be two here and would lose the denominator's
    // s^3 term.
    EXPECT_EQ(bt->analogB[3], 0.0);
    EXPECT_NE(bt->analogA[3], 0.0);
    EXPECT_NE(bt->digitalA[3], 0.0);
    // Bass models C and D are always fourth order.
    for (uint32_t type : {0u, 4u})
        EXPECT_NE(Make<CToneStackBass>(type, 0, 0, 0)->digitalB[4], 0.0);
}

TEST(ToneStack, ClampsAreStoredBackAndCountAsChanges)
{
    for (uint32_t type : {0u, 1u, 3u, 4u}) {
        auto s = Make<CToneStackBass>(type, 0.0f, 0.5f, 1.0f);
        EXPECT_EQ(s->bass, 0.01f) << type;
        EXPECT_EQ(s->treble, 0.99f) << type;
        int designs = s->designCount;
        // The request is the same as before, but it is compared with the stored, clamped values:
        // 0.0 differs from 0.01 and 1.0 from 0.99, so the stack designs again.
        s->SetControls(0.0f, 0.5f, 1.0f);
        EXPECT_EQ(s->designCount, designs + 1) << type;
    }
    auto bt = Make<CToneStackBass>(2, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(bt->bass, 0.0f);
    auto classic = Make<CToneStackGuitar>(2, 0.0f, 0.5f, 0.5f);
    EXPECT_EQ(classic->bass, 0.001f);
}

TEST(ToneStack, SettersRedesignOnlyOnChangeAndOnlyTypeClearsMemory)
{
    CToneStackGuitar s;
    std::vector<float> x = kit::Noise(64);
    s.Process(x.data(), x.data(), 64);
    const double w1 = s.delayLine[1];
    int designs = s.designCount;
    // These calls repeat the defaults of a new stack, so they must not trigger a design. The test
    // therefore depends on knobs at 0.5, type 0 and 44100 Hz.
    s.SetControls(0.5f, 0.5f, 0.5f);
    s.SetType(0);
    s.SetSampleRate(44100);
    // Type 5 is the pass-through; 6 is beyond it and must leave the design as it is.
    s.SetType(6);
    EXPECT_EQ(s.designCount, designs);
    s.SetVolume(2);
    EXPECT_EQ(s.designCount, designs);
    s.SetControls(0.6f, 0.5f, 0.5f);
    EXPECT_EQ(s.designCount, designs + 1);
    EXPECT_EQ(s.delayLine[1], w1);
    s.SetSampleRate(48000);
    EXPECT_EQ(s.delayLine[1], w1);
    s.SetType(3);
    for (double w : s.delayLine)
        EXPECT_EQ(w, 0.0);
}

TEST(ToneStack, PassThroughAndSilence)
{
    CToneStackGuitar s;
    s.SetType(5);
    s.SetVolume(2);
    float in[3] = {0.25f, 0.0f, -0.5f}, out[3];
    s.Process(in, out, 3);
    EXPECT_EQ(out[0], 0.5f);
    // A zero sample comes out as 1e-8 times the volume of 2. Near 0.25 neighbouring floats are
    // about 3e-8 apart, so an offset of 1e-8 would round away and the other outputs can be
    // compared exactly.
    EXPECT_EQ(out[1], 2e-8f);
    EXPECT_EQ(out[2], -1.0f);

    CToneStackBass b;
    std::vector<float> zeros(4096, 0.0f), y(4096);
    b.Process(zeros.data(), y.data(), 4096);
    // Silence gives the response to the tiny constant input, never subnormals.
    EXPECT_NE(y.back(), 0.0f);
    EXPECT_TRUE(std::isnormal(y.back()));
    EXPECT_LT(std::fabs(y.back()), 1e-6f);
}

TEST(ToneControlPedals, DefaultsAndVolume)
{
    CBRVToneControlGuitarDSP g(44100, 256);
    EXPECT_EQ(g.leftStack->circuitType, 4u);
    EXPECT_EQ(g.rightStack->bass, 0.5f);
    EXPECT_EQ(g.volumeGain, 1.0f);
    CBRVToneControlBassDSP b(44100, 256);
    EXPECT_EQ(b.leftStack->circuitType, 3u);
    // The pedal's type list ends at 3, although the stack class itself accepts type 4.
    EXPECT_EQ(b.GetParameter(ParamKey(4))->maximum, 3);

    kit::SetReal(g, 0, -40);
    g.UpdateParameters(false);
    // Volume is in decibels: 10^(-40/20) = 0.01, and +20 dB below gives 10. UpdateParameters has
    // to run before volumeGain follows the parameter.
    EXPECT_FLOAT_EQ(g.volumeGain, 0.01f);
    kit::SetReal(g, 0, 20);
    g.UpdateParameters(false);
    EXPECT_FLOAT_EQ(g.volumeGain, 10.0f);
}

TEST(ToneControlPedals, VolumeKeepsFilterTypeClearsIt)
{
    CBRVToneControlGuitarDSP g(44100, 256);
    kit::RunMono(g, kit::Noise(512));
    const double w = g.leftStack->delayLine[2];
    const double b0 = g.leftStack->digitalB[0];
    kit::SetNormalized(g, 0, 0.9);   // Volume
    // An empty run applies the pending change without passing a sample through the filter, so any
    // difference in delayLine must come from the change itself.
    kit::RunMono(g, {}, 256);
    EXPECT_EQ(g.leftStack->delayLine[2], w);
    EXPECT_EQ(g.leftStack->digitalB[0], b0);
    kit::SetNormalized(g, 1, 0.2);   // Bass: redesign, memory kept
    kit::RunMono(g, {}, 256);
    EXPECT_NE(g.leftStack->digitalB[0], b0);
    EXPECT_EQ(g.leftStack->delayLine[2], w);
    kit::SetNormalized(g, 4, 0.0);   // Type
    kit::RunMono(g, {}, 256);
    EXPECT_EQ(g.leftStack->delayLine[2], 0.0);
    EXPECT_EQ(g.rightStack->delayLine[2], 0.0);
}

TEST(ToneControlPedals, ChannelsFollowTheirModel)
{
    CBRVToneControlBassDSP b(48000, 256);
    b.UpdateParameters(true);
    kit::Tone t = kit::Response(b, 500);
    // The pedal's measured output is held against the response computed from its own coefficients,
    // which agrees only while the volume is at unity gain.
    EXPECT_NEAR(kit::ToDb(t.amplitude), Db(*b.leftStack, 500), 0.02);
}

} // namespace
