#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/FlangerDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

using cplx = std::complex<double>;

enum { kFxTune, kRate, kDepth, kRegeneration };   // both pedals
enum { kImpact = 4 };                              // bass flanger, after Regeneration

template <class Pedal>
std::unique_ptr<Pedal> Make(double fxTune, double depth, double regeneration, double rate = 44100)
{
    auto p = std::make_unique<Pedal>(rate, 256);
    p->fullUpdateNeeded = true;
    kit::SetReal(*p, kFxTune, fxTune);
    kit::SetReal(*p, kDepth, depth);
    kit::SetReal(*p, kRegeneration, regeneration);
    return p;
}

// Line 13 ms, longest delay 12 ms, shortest 1.1 ms, in whole samples.
TEST(Flanger, LineSizesFollowTheSampleRate)
{
    struct Case { double rate; int32_t n, longest, shortest; };
    for (const Case& c : {Case{44100, 573, 529, 49}, Case{48000, 624, 576, 53}, Case{96000, 1248, 1152, 106}}) {
        SCOPED_TRACE(c.rate);
        CBRVFlangerDSP flanger(c.rate, 256);
        CBRVFlangerBassDSP bass(c.rate, 256);
        for (const CFlangerCore* core : {&flanger.core, &bass.core}) {
            EXPECT_EQ(core->lines.length, c.n);
            EXPECT_EQ(core->longest, c.longest);
            EXPECT_EQ(core->shortest, c.shortest);
        }
    }
}

// The window at 44100 Hz: R = 480 samples between 49 and 529; "Fx Tune"
// moves it from the long end towards the short one, "Depth" widens it, and a
// window that would pass the short end rests against it.
TEST(Flanger, SweepWindows)
{
    struct Case { double fx, depth; int32_t bottom, top; };
    const Case cases[] = {
        {50, 50, 49, 289},      // "Default": centre 169, excursion 120
        {100, 16, 49, 126},     // "Big & High"
        {0, 100, 49, 529},
        {100, 100, 49, 529},
        {100, 0, 49, 49},
        {10, 0, 481, 481},      // "Flatrix 1"
        {56, 0, 260, 260},      // "Flatrix 2"
        {91, 0, 92, 92},        // "Flatrix 3"
        {0, 5, 505, 529},       // "Flatrix Low Detune"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fx " << c.fx << ", depth " << c.depth);
        auto f = Make<CBRVFlangerDSP>(c.fx, c.depth, 50);
        kit::RunMono(*f, kit::Silence(16), 16);
        EXPECT_EQ(f->core.sweepBottom, c.bottom);
        EXPECT_EQ(f->core.sweepTop, c.top);
        EXPECT_EQ(f->core.lines.CentreDelay(), (c.bottom + c.top) / 2);
        EXPECT_EQ(f->core.excursion, (c.top - c.bottom) * 0.5f);
    }
}

// Measured: impulses every 600 frames; the centre of each first echo on the
// left (parabolic) channel lands one delay later. Over a sweep cycle the
// delays span the window.
TEST(Flanger, EchoesSpanTheWindow)
{
    struct Case { double fx, depth; double bottom, top; };
    for (const Case& c : {Case{50, 50, 49, 289}, Case{0, 100, 49, 529}, Case{100, 16, 49, 126}}) {
        SCOPED_TRACE(testing::Message() << "fx " << c.fx << ", depth " << c.depth);
        auto f = Make<CBRVFlangerDSP>(c.fx, c.depth, 0);
        kit::SetReal(*f, kRate, 0.5);
        const size_t spacing = 600, frames = 88200;
        std::vector<float> x(frames, 0.0f);
        for (size_t n = 0; n < frames; n += spacing)
            x[n] = 1;
        const auto y = kit::RunMono(*f, x, 256);
        double lo = 1e9, hi = -1e9;
        for (size_t n0 = 0; n0 + spacing <= frames; n0 += spacing) {
            // The first echo: the largest sample and its neighbours (the
            // next echo, 10 % of it, lies a delay further).
            const size_t peak = size_t(std::max_element(y.begin() + long(n0) + 1, y.begin() + long(n0 + spacing),
                                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                                       y.begin());
            double sum = 0, moment = 0;
            for (size_t n = peak - 1; n <= peak + 1; ++n) {
                sum += y[n];
                moment += y[n] * double(n - n0);
            }
            ASSERT_NEAR(sum, 0.5, 0.02) << n0;   // wet gain, give or take the sweep's stretch
            lo = std::min(lo, moment / sum);
            hi = std::max(hi, moment / sum);
        }
        EXPECT_NEAR(lo, c.bottom, 1.0);
        EXPECT_NEAR(hi, c.top, 1.0);
    }
}

// A fixed delay ("Depth" 0): the impulse returns every 481 frames, each pass
// scaled by the feedback (10 % + 78 % x "Regeneration"); dry 0.58, wet 0.5.
TEST(Flanger, CombDecayFollowsTheFeedback)
{
    for (double regeneration : {0.0, 50.0, 80.0, 100.0}) {
        SCOPED_TRACE(regeneration);
        const double feedback = 0.10 + 0.78 * regeneration / 100;
        auto f = Make<CBRVFlangerDSP>(10, 0, regeneration);
        std::vector<float> x(481 * 6, 0.0f);
        x[0] = 1;
        const auto y = kit::RunMono(*f, x, 256);
        EXPECT_NEAR(y[0], 0.58, 1e-6);
        for (int pass = 1; pass < 6; ++pass)
            EXPECT_NEAR(y[481 * pass], 0.5 * std::pow(feedback, pass - 1), 1e-6) << pass;
        for (size_t n = 1; n < y.size(); ++n) {
            if (n % 481 != 0) {
                ASSERT_EQ(y[n], 0.0f) << n;
            }
        }
    }
}

// Both channels start at the centre delay and first lengthen; the right one
// follows a triangle (a straight line between its turns).
TEST(Flanger, RightChannelSweepsATriangle)
{
    auto f = Make<CBRVFlangerDSP>(50, 50, 50);
    EXPECT_EQ(f->core.left.value, 0.0f);
    EXPECT_EQ(f->core.right.ramp, 0.0f);
    kit::RunMono(*f, kit::Silence(100), 100);
    const float increment = float(4.0 * double(0.692f) / 44100);
    EXPECT_NEAR(f->core.right.ramp, 100 * increment, 1e-5);
    EXPECT_GT(f->core.left.value, 0.0f);
}

TEST(Flanger, SilenceAfterABurstEndsInExactZeros)
{
    auto f = Make<CBRVFlangerDSP>(0, 100, 100);
    kit::RunMono(*f, kit::Burst(44100 * 12, 4410, 0.9), 512);
    for (const float* line : f->core.lines.line)
        for (int n = 0; n < f->core.lines.length; ++n)
            ASSERT_EQ(line[n], 0.0f) << n;
}

// ---- bass flanger ------------------------------------------------------------

TEST(BassFlanger, FullChoiceEqualsTheFlanger)
{
    for (int preset : {0, 3, 6, 10}) {
        CBRVFlangerDSP flanger(44100, 256);
        CBRVFlangerBassDSP bass(44100, 256);
        flanger.LoadPreset(preset);
        for (int i = 0; i < 4; ++i)
            kit::SetReal(bass, i, flanger.GetParameter(ParamKey(i))->value);
        kit::SetReal(bass, kImpact, 2);
        const kit::Stereo in{kit::GuitarLike(44100, 20000), kit::Noise(20000, 0.5, 9)};
        auto a = kit::Run(flanger, in, 256);
        auto b = kit::Run(bass, in, 256);
        EXPECT_EQ(a.out.left, b.out.left) << preset;
        EXPECT_EQ(a.out.right, b.out.right) << preset;
    }
}

// Second-order Butterworth high-pass by the bilinear transform.
cplx HighPass(double f, double rate, double fc)
{
    const double k = std::tan(M_PI * fc / rate);
    const cplx s = (1.0 - std::polar(1.0, -2 * M_PI * f / rate)) / (1.0 + std::polar(1.0, -2 * M_PI * f / rate)) / k;
    return s * s / (s * s + std::sqrt(2.0) * s + 1.0);
}

// With "Depth" 0 (delay D): H = (1 - HP) + HP (0.58 + 0.5 z^-D / (1 - fb z^-D)).
TEST(BassFlanger, LowBandPassesAtFullLevel)
{
    const double crossovers[] = {400, 120};
    for (int impact = 0; impact <= 1; ++impact) {
        for (double f : {15.0, 50.0, 200.0, 1000.0, 2500.0}) {
            SCOPED_TRACE(testing::Message() << "impact " << impact << ", " << f << " Hz");
            auto bass = Make<CBRVFlangerBassDSP>(10, 0, 80);
            kit::SetReal(*bass, kImpact, impact);
            const cplx hp = HighPass(f, 44100, crossovers[impact]);
            const cplx zd = std::polar(1.0, -2 * M_PI * f * 481 / 44100);
            const cplx expected = (1.0 - hp) + hp * (0.58 + 0.5 * zd / (1.0 - 0.724 * zd));
            kit::Tone t = kit::Response(*bass, f, 1.0, 0.5);
            EXPECT_NEAR(t.amplitude, std::abs(expected), 3e-3);
            EXPECT_NEAR(std::remainder(t.phase - std::arg(expected), 2 * M_PI), 0, 5e-3);
        }
    }
}

TEST(BassFlanger, ConstantInputPassesWholeWhileTheSplitIsOn)
{
    struct Case { int impact; float crossover; bool whole; };
    for (const Case& c : {Case{0, 400, true}, Case{1, 120, true}, Case{2, 20, false}}) {
        SCOPED_TRACE(c.impact);
        auto bass = Make<CBRVFlangerBassDSP>(50, 50, 50);
        kit::SetReal(*bass, kImpact, c.impact);
        auto y = kit::RunMono(*bass, kit::Dc(0.25f, 44100 * 2), 256);
        EXPECT_EQ(bass->crossover, c.crossover);
        // All flanged at 20 Hz: 0.58 + 0.5 / (1 - 0.49) of it.
        EXPECT_NEAR(y.back(), c.whole ? 0.25 : 0.25 * (0.58 + 0.5 / 0.51), 1e-4);
    }
}

TEST(BassFlanger, ImpactKeepsFilterStatesSilenceEndsThemAtZero)
{
    auto bass = Make<CBRVFlangerBassDSP>(50, 50, 50);
    kit::RunMono(*bass, kit::Noise(1000), 256);
    const float s1 = bass->highPass[1].s1, s2 = bass->highPass[1].s2;
    ASSERT_NE(s1, 0.0f);
    kit::SetReal(*bass, kImpact, 2);
    kit::RunMono(*bass, kit::Noise(1000), 256);
    EXPECT_EQ(bass->highPass[1].s1, s1);
    EXPECT_EQ(bass->highPass[1].s2, s2);
    EXPECT_EQ(bass->highPass[1].frequency, 20.0f);
    kit::SetReal(*bass, kImpact, 0);
    kit::RunMono(*bass, kit::Burst(44100 * 12, 2000, 0.9), 512);
    for (const CBiquadFilter& f : bass->highPass) {
        EXPECT_EQ(f.s1, 0.0f);
        EXPECT_EQ(f.s2, 0.0f);
    }
    for (const float* line : bass->core.lines.line)
        for (int n = 0; n < bass->core.lines.length; ++n)
            ASSERT_EQ(line[n], 0.0f) << n;
}

} // namespace
