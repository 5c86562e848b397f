#include "dsp/modulation_time/AutoWahDSP.h"
#include "dsp/modulation_time/PedalWahDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

enum { kSensitivity, kRate, kDepth, kCenter, kMode };   // auto wah
enum { kPedal, kResonance, kRange };                     // pedal wah

// Both wahs are band-passes with a peak gain of 2 x 1.7 at the centre and
// zero phase there, and 1/sqrt(2) of it at the band edges. For a band-pass
// built on a second-order allpass, the edges w1, w2 lie a bandwidth apart,
// w2 - w1 = 2 d with d = pi x bandwidth / rate, around the centre w0 as
// cos((w1 + w2) / 2) = cos(w0) cos(d).
constexpr double kPeakGain = 3.4;

void ExpectBandPass(CBRVDSPAlgInterface& pedal, double centre, double bandwidth, double tolerance)
{
    const double rate = pedal.sampleRate;
    kit::Tone peak = kit::Response(pedal, centre, 0.3, 0.3);
    EXPECT_NEAR(peak.amplitude, kPeakGain, kPeakGain * tolerance) << "at " << centre;
    EXPECT_NEAR(peak.phase, 0.0, 2 * tolerance);
    const double d = M_PI * bandwidth / rate;
    const double mid = std::acos(std::cos(2 * M_PI * centre / rate) * std::cos(d));
    for (double edge : {(mid - d) * rate / (2 * M_PI), (mid + d) * rate / (2 * M_PI)})
        EXPECT_NEAR(kit::Response(pedal, edge, 0.3, 0.3).amplitude, kPeakGain / std::sqrt(2.0),
                    kPeakGain * tolerance) << "at " << edge;
    EXPECT_LT(kit::Response(pedal, centre + 3 * bandwidth, 0.3, 0.3).amplitude, kPeakGain / 3);
}

std::unique_ptr<CBRVAutoWahDSP> AutoWah(double center, double depth, int mode = 0, double rate = 44100)
{
    auto p = std::make_unique<CBRVAutoWahDSP>(rate, 256);
    p->fullUpdateNeeded = true;
    kit::SetReal(*p, kCenter, center);
    kit::SetReal(*p, kDepth, depth);
    kit::SetReal(*p, kMode, mode);
    return p;
}

// f0 = 10^(1.4 (center/100 - 1)) x rate / 6.8, bandwidth f0 / 5.2.
TEST(AutoWah, CentreFrequencyWithoutSweep)
{
    struct Case { double center, rate, f0; };
    for (const Case& c : {Case{100, 44100, 6485.3}, Case{50, 44100, 1294.0}, Case{1, 44100, 266.6},
                          Case{50, 96000, 2816.8}}) {
        SCOPED_TRACE(testing::Message() << "center " << c.center << " @" << c.rate);
        auto wah = AutoWah(c.center, 0, 0, c.rate);
        ExpectBandPass(*wah, c.f0, c.f0 / 5.2, 0.01);
    }
}

TEST(AutoWah, SweepWidthFollowsDepth)
{
    auto wah = AutoWah(50, 50);
    kit::RunMono(*wah, {}, 64);
    // k = 1 + 0.024 x 50 = 2.2: between f0 (k + 1/k) / 2 -/+ f0 (k - 1/k) / 4.
    EXPECT_NEAR(wah->sweepBase, 729.3, 0.1);
    EXPECT_NEAR(wah->sweepBase + wah->sweepQuarter, 1294.0, 0.1);
    EXPECT_NEAR(wah->sweepBase + 2 * wah->sweepQuarter, 1858.6, 0.1);
}

// Output level at f0 in windows of 50 ms after settling: steady when the
// filter rests at f0, strongly varying when it sweeps across.
struct Levels { double low, high; };
Levels WindowLevels(CBRVDSPAlgInterface& pedal, double freq, double amplitude)
{
    const double rate = pedal.sampleRate;
    const size_t settle = size_t(rate * 0.5), window = size_t(rate * 0.05);
    auto y = kit::RunMono(pedal, kit::Sine(freq, rate, settle + 60 * window, amplitude), 256);
    Levels l{1e9, 0};
    for (size_t w = 0; w < 60; ++w) {
        double level = kit::Rms(y, settle + w * window, window) * std::sqrt(2.0) / amplitude;
        l.low = std::min(l.low, level);
        l.high = std::max(l.high, level);
    }
    return l;
}

TEST(AutoWah, EnvelopeGatesTheSweepByMode)
{
    struct Case { int mode; double amplitude; bool sweeps; };
    // "Sensitivity" -16 dB: a sine of 0.5 is above it, one of 0.05 below.
    const Case cases[] = {{0, 0.5, false}, {0, 0.05, true}, {1, 0.5, true}, {1, 0.05, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << (c.mode ? "B" : "A") << ", amplitude " << c.amplitude);
        auto wah = AutoWah(50, 50, c.mode);
        Levels l = WindowLevels(*wah, 1294.0, c.amplitude);
        if (c.sweeps) {
            EXPECT_GT(l.high / l.low, 2.0);
        } else {
            EXPECT_LT(l.high / l.low, 1.02);
            EXPECT_NEAR(l.high, kPeakGain, 0.05);
        }
    }
}

// Samples, from the gate's switch to `gate`, until the smoothed gate has
// covered 1 - 1/e of its way; the input is a loud sine or silence.
int GateTimeConstant(CBRVAutoWahDSP& wah, float gate, double amplitude)
{
    std::vector<float> one(1);
    const double rate = wah.sampleRate;
    int n = 0, switched = -1;
    float from = 0, mark = 0;
    for (; n < int(rate * 2); ++n) {
        one[0] = float(amplitude * std::sin(2 * M_PI * 1000 * n / rate));
        kit::RunMono(wah, one, 1);
        if (switched < 0 && wah.previousGate == gate) {
            switched = n;
            from = wah.gateLevel;
            mark = from + (gate - from) * float(1 - std::exp(-1.0));
        }
        if (switched >= 0 && (gate > from) == (wah.gateLevel >= mark))
            return n - switched;
    }
    return -1;
}

TEST(AutoWah, GateAttackAndReleaseTimes)
{
    auto wah = AutoWah(50, 50);
    const double rate = 44100;
    EXPECT_NEAR(GateTimeConstant(*wah, 1, 0.9), rate * 720 / 22000, rate * 720 / 22000 * 0.02);
    kit::RunMono(*wah, kit::Sine(1000, rate, size_t(rate * 0.5), 0.9), 256);
    ASSERT_GT(wah->gateLevel, 0.999f);
    // On silence the envelope first decays below the threshold, then the gate falls.
    EXPECT_NEAR(GateTimeConstant(*wah, 1e-7f, 0), rate * 2700 / 22000, rate * 2700 / 22000 * 0.02);
}

TEST(AutoWah, LowestSensitivityOpensTheGateOnSilence)
{
    auto wah = AutoWah(50, 50, 0);
    kit::SetReal(*wah, kSensitivity, -100);
    kit::RunMono(*wah, kit::Silence(22050), 256);
    EXPECT_GT(wah->gateLevel, 0.99f);
}

// A new sample rate starts the filter and the envelope again, but the sweep
// goes on from where it was, with the step of the new rate.
TEST(AutoWah, SampleRateChangeKeepsTheSweepPhase)
{
    auto wah = AutoWah(50, 50);
    kit::RunMono(*wah, kit::Sine(1000, 44100, 5000, 0.5), 256);
    const CLFO before = wah->lfo;
    ASSERT_NE(before.value, 0.0f);
    wah->SetSampleRate(48000);
    kit::RunMono(*wah, {}, 64);
    EXPECT_EQ(wah->lfo.ramp, before.ramp);
    EXPECT_EQ(wah->lfo.value, before.value);
    EXPECT_EQ(std::signbit(wah->lfo.step), std::signbit(before.step));
    EXPECT_FLOAT_EQ(std::fabs(wah->lfo.step), float(4 * 0.692 / 48000));
    EXPECT_EQ(wah->envelope, 0.0f);
    EXPECT_EQ(wah->gateLevel, 0.0f);
    EXPECT_EQ(wah->filter.s1[0], 0.0f);
    EXPECT_EQ(wah->filter.s2[1], 0.0f);
}

// A smoother's coefficient scale / rate / time passes 1 below about 31 Hz,
// and past 2 its recursion diverges: there it is held at 1 (the smoother
// follows at once), so the auto wah stays finite at any rate.
TEST(AutoWah, SmoothersHoldAtOnceAtRatesOfAFewHertz)
{
    struct Case { double rate; float envelope, attack, release; };
    const Case cases[] = {
        {44100, float(10000 / 44100.0 / 460), float(22000 / 44100.0 / 720), float(22000 / 44100.0 / 2700)},
        {25, float(10000 / 25.0 / 460), 1, float(22000 / 25.0 / 2700)},
        {7, 1, 1, 1},
        {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        for (int preset = 0; preset < 5; ++preset) {
            SCOPED_TRACE(testing::Message() << c.rate << " Hz, preset " << preset);
            CBRVAutoWahDSP wah(c.rate, 256);
            wah.LoadPreset(preset);
            wah.fullUpdateNeeded = true;
            const auto y = kit::RunMono(wah, kit::Burst(4096, 1024, 1.0), 256);
            EXPECT_TRUE(kit::AllFinite(y));
            EXPECT_EQ(wah.envelopeCoeff, c.envelope);
            EXPECT_EQ(wah.envelopeKeep, float(1.0 - double(c.envelope)));
            EXPECT_EQ(wah.attackCoeff, c.attack);
            EXPECT_EQ(wah.releaseCoeff, c.release);
        }
    }
}

// Wah pedal's centre: exp(ln range + (ln 2500 - ln range) (pedal/100 - 0.01)).
TEST(PedalWah, CentreFrequencyFollowsPedalAndRange)
{
    struct Case { double range, pedal, hz; };
    const Case cases[] = {{300, 1, 300}, {300, 50, 847.9}, {300, 100, 2447.6}, {200, 100, 2437.6},
                          {440, 100, 2456.9}, {440, 1, 440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << ", pedal " << c.pedal);
        CBRVPedalWahDSP wah(44100, 256);
        kit::SetReal(wah, kRange, c.range);
        kit::SetReal(wah, kPedal, c.pedal);
        kit::RunMono(wah, kit::Silence(400), 200);
        // The position alternates one step around the pedal; the mean of two
        // consecutive centres lies within half a step of the target.
        const float a = wah.centreFrequency;
        kit::RunMono(wah, kit::Silence(1), 1);
        const double mean = std::sqrt(double(a) * wah.centreFrequency);
        EXPECT_NEAR(mean, c.hz, c.hz * std::log(2500 / c.range) * 0.0026);
        EXPECT_LT(a, 2500.0f);
    }
}

// The polynomials and the filter hold for a centre up to a quarter of the
// rate. Below about 10 kHz the toe's 2500 Hz lies past it: the sweep then ends
// below that quarter, from 11025 Hz on it is as it was. Stored values outside
// the knobs (pedal beyond the travel, range 0, resonance below 10) stay in it too.
TEST(PedalWah, CentreStaysBelowAQuarterOfTheRate)
{
    struct Case { double rate, pedal, resonance, range; };
    std::vector<Case> cases;
    for (double rate : {1.0, 100.0, 1000.0, 8000.0, 11025.0, 44100.0})
        for (double pedal : {1.0, 100.0})
            for (double resonance : {10.0, 100.0})
                cases.push_back({rate, pedal, resonance, 440});
    for (double junk : {1e6, -1e6, double(NAN)})
        cases.push_back({44100, junk, 52, 300});
    for (double junk : {0.0, -5.0, double(NAN), 1e9})
        cases.push_back({44100, 100, 52, junk});
    for (double junk : {0.0, 1.0, 5.0})
        cases.push_back({44100, 100, junk, 440});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, pedal " << c.pedal << ", resonance " << c.resonance
                                        << ", range " << c.range);
        CBRVPedalWahDSP wah(c.rate, 256);
        kit::SetReal(wah, kPedal, c.pedal);
        kit::SetReal(wah, kResonance, c.resonance);
        kit::SetReal(wah, kRange, c.range);
        const auto y = kit::RunMono(wah, kit::Noise(2048, 1.0), 256);
        EXPECT_TRUE(kit::AllFinite(y));
        const double divisor = std::max(1.0, std::trunc(c.resonance));
        EXPECT_GT(wah.centreFrequency, 0.0f);
        // exp(ln x) may round one ulp above x.
        EXPECT_LE(wah.centreFrequency, c.rate / 4 * std::min(1.0, divisor / 10) * (1 + 1e-6));
        if (c.rate >= 11025 && c.pedal == 100 && c.range == 440 && c.resonance >= 10) {
            const float logRange = std::log(440.0f);
            const float logSpan = std::log(2500.0f) - logRange;
            EXPECT_EQ(wah.centreFrequency, std::exp(logRange + logSpan * wah.position));
        }
    }
}

TEST(PedalWah, ResonanceSetsTheBandwidth)
{
    struct Case { double resonance, divisor; };
    for (const Case& c : {Case{10, 10}, Case{52.5, 52}, Case{100, 100}}) {
        SCOPED_TRACE(c.resonance);
        CBRVPedalWahDSP wah(44100, 256);
        kit::SetReal(wah, kResonance, c.resonance);
        kit::SetReal(wah, kPedal, 50);
        // The alternating position moves the centre by 1 %: allow for it.
        ExpectBandPass(wah, 847.9, 847.9 * 10 / c.divisor, c.divisor > 50 ? 0.06 : 0.02);
    }
}

TEST(PedalWah, GlideFromHeelToToeTakes198Samples)
{
    CBRVPedalWahDSP wah(44100, 256);
    kit::SetReal(wah, kPedal, 1);
    kit::RunMono(wah, kit::Silence(300), 300);
    ASSERT_LE(wah.position, 0.0f);
    kit::SetReal(wah, kPedal, 100);
    // The recomputation glides one step, each sample one more.
    std::vector<float> one(1);
    int samples = 0;
    kit::RunMono(wah, {}, 1);
    while (wah.position < 0.99f - CBRVPedalWahDSP::kGlideStep / 2 && samples < 1000) {
        kit::RunMono(wah, one, 1);
        ++samples;
    }
    EXPECT_NEAR(samples, 198, 1);
    EXPECT_NEAR(wah.centreFrequency, 2447.6, 15);
}

TEST(PedalWah, BypassFreezesTheGlide)
{
    CBRVPedalWahDSP wah(44100, 256);
    kit::RunMono(wah, kit::Silence(300), 300);
    const float settled = wah.position;
    wah.SetParameter(kFootswitchKey, 1.0f);
    kit::SetReal(wah, kPedal, 100);
    kit::RunMono(wah, kit::Silence(500), 250);
    EXPECT_EQ(wah.position, settled);
    wah.SetParameter(kFootswitchKey, 0.0f);
    kit::RunMono(wah, kit::Silence(10), 10);
    EXPECT_NEAR(wah.position, settled + 11 * CBRVPedalWahDSP::kGlideStep, 1e-5);
}

// After a burst, the tail settles on exact zeros (and stays there), with and
// without the processor's flush-to-zero mode, in every preset.
TEST(Wahs, SilenceDecaysToExactZeros)
{
    for (bool ftz : {false, true}) {
        for (double rate : {44100.0, 192000.0}) {
            for (int preset = 0; preset < 5; ++preset) {
                SCOPED_TRACE(testing::Message() << "preset " << preset << " @" << rate << (ftz ? " ftz" : ""));
                std::unique_ptr<CBRVDSPAlgInterface> wahs[] = {std::make_unique<CBRVAutoWahDSP>(rate, 256),
                                                               std::make_unique<CBRVPedalWahDSP>(rate, 256)};
                for (auto& wah : wahs) {
                    wah->LoadPreset(preset);
                    wah->fullUpdateNeeded = true;
                    const size_t n = size_t(rate * 2.5);
                    std::vector<float> y;
                    auto body = [&] { y = kit::RunMono(*wah, kit::Burst(n, size_t(rate * 0.25), 0.9), 256); };
                    ftz ? kit::WithFlushToZero(body) : body();
                    EXPECT_EQ(kit::PeakAbs(y, n - size_t(rate)), 0.0f) << wah->GetName(true);
                    EXPECT_GT(kit::PeakAbs(y, 0, size_t(rate * 0.25)), 0.1f);
                }
            }
        }
    }
}

// The auto wah skips the filter coefficients through digital silence once its
// filter is at rest. The smallest subnormal input acts as 0 under the flush
// mode that processing runs in but is not skipped, so with it every frame
// takes the full path: both renders, in any block size and with one channel
// silent alone, must agree bit for bit, also after the silence.
TEST(AutoWah, SkippedSilenceMatchesTheFrameByFramePath)
{
    const size_t phrase = 11025, silence = 44100;
    const int blocks[] = {1, 63, 64, 256, 1000};
    for (int preset : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "preset " << preset);
        kit::Stereo in{kit::GuitarLike(44100, phrase), {}};
        in.left.resize(phrase + silence, 0.0f);
        const std::vector<float> tail = kit::GuitarLike(44100, phrase);
        in.left.insert(in.left.end(), tail.begin(), tail.end());
        in.right = in.left;
        // The right channel's silence starts later, so that for a while only one is silent.
        std::copy_n(tail.begin(), phrase, in.right.begin() + long(phrase));
        kit::Stereo subnormal = in;
        for (auto* channel : {&subnormal.left, &subnormal.right})
            for (float& v : *channel)
                if (v == 0.0f)
                    v = std::numeric_limits<float>::denorm_min();

        kit::Stereo reference;
        for (int block : blocks) {
            for (const auto* input : {&subnormal, &in}) {
                CBRVAutoWahDSP wah(44100, block);
                wah.LoadPreset(preset);
                wah.fullUpdateNeeded = true;
                const kit::Stereo out = kit::Run(wah, *input, block).out;
                if (reference.left.empty())
                    reference = out;
                const size_t bytes = out.left.size() * sizeof(float);
                ASSERT_EQ(0, std::memcmp(out.left.data(), reference.left.data(), bytes)) << "block " << block;
                ASSERT_EQ(0, std::memcmp(out.right.data(), reference.right.data(), bytes)) << "block " << block;
            }
        }
        EXPECT_EQ(kit::PeakAbs(reference.left, phrase + silence / 2, silence / 2), 0.0f);
    }
}

} // namespace
