#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/ChorusDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace {

using cplx = std::complex<double>;

enum { kMix, kRate, kDepth, kStereo };          // both pedals
enum { kImpact = 4 };                            // bass chorus, after Stereo

template <class Pedal>
std::unique_ptr<Pedal> Make(double mix, double depth, double stereo = 0, double rate = 44100)
{
    auto p = std::make_unique<Pedal>(rate, 256);
    p->fullUpdateNeeded = true;
    kit::SetReal(*p, kMix, mix);
    kit::SetReal(*p, kDepth, depth);
    kit::SetReal(*p, kStereo, stereo);
    return p;
}

std::vector<float> Ramp(size_t frames)
{
    std::vector<float> x(frames);
    for (size_t n = 0; n < frames; ++n)
        x[n] = float(n);
    return x;
}

// Line length N = 8.1 ms, excursion range D = 1 ms and centre delay B = 6 ms,
// each rounded to whole samples.
TEST(Chorus, LineSizesFollowTheSampleRate)
{
    struct Case { double rate; int32_t n, d, b; };
    for (const Case& c : {Case{44100, 357, 44, 265}, Case{48000, 389, 48, 288}, Case{96000, 778, 96, 576}}) {
        SCOPED_TRACE(c.rate);
        CBRVChorusDSP chorus(c.rate, 256);
        CBRVChorusBassDSP bass(c.rate, 256);
        for (const CChorusCore* core : {&chorus.core, &bass.core}) {
            EXPECT_EQ(core->lines.length, c.n);
            EXPECT_EQ(core->range, c.d);
            EXPECT_EQ(core->centre, c.b);
            EXPECT_EQ(core->lines.CentreDelay(), c.b);
        }
    }
}

// A linear ramp through the wet path comes out as n - delay(n) exactly (a
// linear interpolation of a line is exact), so the output measures the tap
// position: centred on B, swinging by the excursion, at the sweep's rate.
TEST(Chorus, RampRecoversTheDelayAndTheDepth)
{
    struct Case { double depth, stereo, left, right; };
    // Excursion E = 44 x depth / 100; s = 0.74 x stereo / 100; left (1 + s) E, right (1 - s) E.
    const Case cases[] = {{100, 0, 44, 44}, {50, 10, 23.628, 20.372}, {100, 100, 76.56, 11.44}, {25, 50, 15.07, 6.93}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", stereo " << c.stereo);
        auto chorus = Make<CBRVChorusDSP>(100, c.depth, c.stereo);
        kit::SetReal(*chorus, kRate, 2);
        const size_t start = 1000, cycle = 22050;   // 2 Hz
        auto r = kit::Run(*chorus, {Ramp(start + cycle), Ramp(start + cycle)}, 256);
        for (int ch = 0; ch < 2; ++ch) {
            const auto& y = ch == 0 ? r.out.left : r.out.right;
            const double amplitude = ch == 0 ? c.left : c.right;
            double lo = 1e9, hi = -1e9, sum = 0;
            for (size_t n = start; n < start + cycle; ++n) {
                const double delay = double(n) - y[n];
                sum += delay;
                hi = std::max(hi, delay);
                lo = std::min(lo, delay);
                // The sweep opens on its positive arch at frame 0, so each
                // cycle lengthens the delay in its first half.
                const size_t phase = n % cycle;
                if (phase > 50 && phase < cycle / 2 - 50) {
                    ASSERT_GT(delay, 265) << n;
                }
                if (phase > cycle / 2 + 50 && phase < cycle - 50) {
                    ASSERT_LT(delay, 265) << n;
                }
            }
            EXPECT_NEAR(sum / cycle, 265, 0.01);
            EXPECT_NEAR(hi - 265, amplitude, 0.01);
            EXPECT_NEAR(265 - lo, amplitude, 0.01);
        }
    }
}

// E = D x depth / 100 rounded to float (D = 1 ms in whole samples); the
// stereo factor s = 0.74 x stereo / 100 stays unrounded, and the excursions
// (1 + s) E and (1 - s) E are each rounded once.
TEST(Chorus, ExcursionsRoundOnlyTheDepthProductAndTheirOwnResult)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const double d = std::round(rate / 1000);
        CBRVChorusDSP chorus(rate, 256);
        CBRVChorusBassDSP bass(rate, 256);
        const std::pair<CBRVDSPAlgInterface*, const CChorusCore*> voices[] = {{&chorus, &chorus.core},
                                                                              {&bass, &bass.core}};
        for (const auto& [pedal, core] : voices) {
            for (int depth : {50, 72, 83, 100}) {
                for (int stereo = 0; stereo <= 100; ++stereo) {
                    SCOPED_TRACE(testing::Message() << rate << " Hz, depth " << depth << ", stereo " << stereo);
                    kit::SetReal(*pedal, kDepth, depth);
                    kit::SetReal(*pedal, kStereo, stereo);
                    pedal->UpdateParameters(false);
                    const float e = float(d * depth / 100.0);
                    const double s = 74 / 100.0 * (stereo / 100.0);
                    ASSERT_EQ(core->excursion[0], float((1 + s) * e));
                    ASSERT_EQ(core->excursion[1], float((1 - s) * e));
                }
            }
        }
    }
}

TEST(Chorus, DepthZeroIsAFixedDelay)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const size_t b = rate == 44100 ? 265 : rate == 48000 ? 288 : 576;
        auto chorus = Make<CBRVChorusDSP>(37, 0, 100, rate);
        const kit::Stereo in{kit::Noise(3000, 0.8, 5), kit::Noise(3000, 0.8, 6)};
        auto r = kit::Run(*chorus, in, 256);
        for (size_t n = 0; n < 3000; ++n) {
            const double dl = n >= b ? in.left[n - b] : 0, dr = n >= b ? in.right[n - b] : 0;
            ASSERT_NEAR(r.out.left[n], 0.63 * in.left[n] + 0.37 * dl, 1e-6) << n;
            ASSERT_NEAR(r.out.right[n], 0.63 * in.right[n] + 0.37 * dr, 1e-6) << n;
        }
    }
}

TEST(Chorus, MixZeroPassesTheInputMixHundredOnlyTheCopy)
{
    auto dry = Make<CBRVChorusDSP>(0, 100, 100);
    auto wet = Make<CBRVChorusDSP>(100, 0, 0);
    const auto x = kit::Noise(2000, 0.9, 7);
    EXPECT_EQ(kit::RunMono(*dry, x), x);
    const auto y = kit::RunMono(*wet, x);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ(y[n], n >= 265 ? x[n - 265] : 0.0f) << n;
}

// A full update clears the lines, keeps the sweep's phase, and brings the
// write position inside the shorter lines of a lower rate.
TEST(Chorus, SampleRateDropKeepsEveryPositionInsideTheLines)
{
    auto chorus = Make<CBRVChorusDSP>(50, 100, 100, 96000);
    kit::Run(*chorus, {kit::Noise(700, 0.5, 1), kit::Noise(700, 0.5, 2)}, 100);
    ASSERT_EQ(chorus->core.lines.writePos, 700);
    const float value = chorus->core.lfo.value, ramp = chorus->core.lfo.ramp;
    chorus->SetSampleRate(44100);
    const kit::Stereo in{kit::Noise(5000, 0.9, 3), kit::Noise(5000, 0.9, 4)};
    float* inputs[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
    std::vector<float> l(5000), r(5000);
    float* outputs[2] = {l.data(), r.data()};
    float ip[2], op[2];
    chorus->Process(inputs, outputs, ip, op, 1);
    const CSweptDelayLines& lines = chorus->core.lines;
    EXPECT_EQ(lines.length, 357);
    EXPECT_LT(lines.writePos, 357);
    EXPECT_EQ(lines.CentreDelay(), 265);
    EXPECT_NEAR(chorus->core.lfo.value, value, 1e-3);   // one step on
    EXPECT_NEAR(chorus->core.lfo.ramp, ramp, 1e-3);
    EXPECT_EQ(l[0], 0.5f * in.left[0]);                  // the wet path starts silent
    chorus->Process(inputs, outputs, ip, op, 5000);
    EXPECT_TRUE(kit::AllFinite(l));
    EXPECT_TRUE(kit::AllFinite(r));
}

// With one buffer for both channels and both outputs (a mono in-place host)
// the right channel still sees the input, not the left output.
TEST(Chorus, OneBufferForEveryChannel)
{
    for (bool bass : {false, true}) {
        SCOPED_TRACE(bass ? "bass chorus" : "chorus");
        auto make = [&]() -> std::unique_ptr<CBRVDSPAlgInterface> {
            if (bass)
                return Make<CBRVChorusBassDSP>(60, 80, 100);
            return Make<CBRVChorusDSP>(60, 80, 100);
        };
        auto separate = make(), shared = make();
        const auto x = kit::GuitarLike(44100, 4096);
        auto expected = kit::Run(*separate, {x, x}, 256);
        std::vector<float> buffer = x;
        for (size_t at = 0; at < buffer.size(); at += 256) {
            float* channels[2] = {buffer.data() + at, buffer.data() + at};
            float ip[2], op[2];
            shared->Process(channels, channels, ip, op, 256);
        }
        ASSERT_NE(expected.out.left, expected.out.right);
        EXPECT_EQ(buffer, expected.out.right);
    }
}

// ---- bass chorus -------------------------------------------------------------

TEST(BassChorus, FullChoiceEqualsTheChorus)
{
    for (int preset = 0; preset < 3; ++preset) {
        CBRVChorusDSP chorus(48000, 256);
        CBRVChorusBassDSP bass(48000, 256);
        chorus.LoadPreset(preset * 3);
        for (int i = 0; i < 4; ++i)
            kit::SetReal(bass, i, chorus.GetParameter(ParamKey(i))->value);
        kit::SetReal(bass, kImpact, 2);
        const kit::Stereo in{kit::GuitarLike(48000, 20000), kit::Noise(20000, 0.5, 9)};
        auto a = kit::Run(chorus, in, 256);
        auto b = kit::Run(bass, in, 256);
        EXPECT_EQ(a.out.left, b.out.left) << preset;
        EXPECT_EQ(a.out.right, b.out.right) << preset;
    }
}

// First-order low-pass by the bilinear transform (the crossover).
cplx LowPass(double f, double rate, double fc)
{
    const double k = std::tan(M_PI * fc / rate);
    const double c = (k - 1) / (k + 1);
    const cplx zi = std::polar(1.0, -2 * M_PI * f / rate);
    return (1 + c) / 2 * (1.0 + zi) / (1.0 + c * zi);
}

// With "Depth" 0: H = LP + (1 - LP)(dry + wet z^-B). The low band passes at
// unity and in phase; only the rest is delayed and mixed.
TEST(BassChorus, LowBandStaysDryAndUndelayed)
{
    const double crossovers[] = {400, 140};
    for (int impact = 0; impact <= 1; ++impact) {
        for (double f : {20.0, 70.0, 300.0, 1000.0, 3000.0}) {
            SCOPED_TRACE(testing::Message() << "impact " << impact << ", " << f << " Hz");
            auto bass = Make<CBRVChorusBassDSP>(70, 0, 100);
            kit::SetReal(*bass, kImpact, impact);
            const cplx lp = LowPass(f, 44100, crossovers[impact]);
            const cplx delay = std::polar(1.0, -2 * M_PI * f * 265 / 44100);
            const cplx expected = lp + (1.0 - lp) * (0.3 + 0.7 * delay);
            kit::Tone t = kit::Response(*bass, f, 0.5, 0.5);
            EXPECT_NEAR(t.amplitude, std::abs(expected), 2e-3);
            EXPECT_NEAR(std::remainder(t.phase - std::arg(expected), 2 * M_PI), 0, 5e-3);
            if (f <= crossovers[impact] / 15) {
                EXPECT_NEAR(t.amplitude, 1.0, 0.05);
                EXPECT_NEAR(t.phase, 0.0, 0.2);
            }
        }
    }
}

TEST(BassChorus, ConstantInputPassesWholeThroughTheLowBand)
{
    auto bass = Make<CBRVChorusBassDSP>(100, 100, 100);
    auto y = kit::RunMono(*bass, kit::Dc(0.5f, 44100), 256);
    EXPECT_NEAR(y.back(), 0.5f, 1e-5);
    const float* line = bass->core.lines.line[0];
    EXPECT_LT(kit::PeakAbs(std::vector<float>(line, line + bass->core.lines.length)), 1e-5f);   // nothing delayed
}

TEST(BassChorus, MixZeroRebuildsTheInputAtEveryChoice)
{
    for (int impact = 0; impact <= 2; ++impact) {
        auto bass = Make<CBRVChorusBassDSP>(0, 100, 100);
        kit::SetReal(*bass, kImpact, impact);
        const auto x = kit::Noise(5000, 0.9, 11);
        const auto y = kit::RunMono(*bass, x);
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(y[n], x[n], 1e-6) << impact << " @" << n;
    }
}

TEST(BassChorus, ImpactKeepsFilterStatesSilenceEndsThemAtZero)
{
    auto bass = Make<CBRVChorusBassDSP>(50, 50, 50);
    EXPECT_EQ(bass->crossover, 400.0f);
    kit::RunMono(*bass, kit::Noise(1000), 256);
    const float s1 = bass->lowPass[0].s1;
    ASSERT_NE(s1, 0.0f);
    kit::SetReal(*bass, kImpact, 2);
    kit::RunMono(*bass, kit::Noise(1000), 256);
    EXPECT_EQ(bass->crossover, 0.0f);
    EXPECT_EQ(bass->lowPass[0].s1, s1);             // not run while the split is off
    EXPECT_EQ(bass->lowPass[0].frequency, 400.0f);  // 0 leaves the design
    kit::SetReal(*bass, kImpact, 1);
    kit::RunMono(*bass, kit::Burst(44100, 2000), 256);
    EXPECT_EQ(bass->crossover, 140.0f);
    EXPECT_EQ(bass->lowPass[0].frequency, 140.0f);
    for (const CBiquadFilter& f : bass->lowPass) {
        EXPECT_EQ(f.s1, 0.0f);
        EXPECT_EQ(f.s2, 0.0f);
    }
}

} // namespace
