#include "dsp/modulation_time/PhaserBassDSP.h"
#include "dsp/modulation_time/PhaserDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace {

using cplx = std::complex<double>;

enum { kMix, kRate, kDepth, kResonance, kPhaserSync };       // phaser positions
enum { kBassImpact = 4, kBassSync };                          // bass phaser, after Resonance

// z^-1 on the unit circle at f.
cplx ZInv(double f, double rate) { return std::polar(1.0, -2 * M_PI * f / rate); }

// The swept chain with its coefficient held: six first-order allpasses
// (a + z^-1) / (1 + a z^-1); the last output returns to the input one sample
// later with weight fb.
cplx Chain(double f, double rate, double a, double fb)
{
    const cplx zi = ZInv(f, rate);
    const cplx stage = (a + zi) / (1.0 + a * zi);
    const cplx six = std::pow(stage, 6);
    return six / (1.0 - fb * zi * six);
}

// With "Depth" 0 the sweep stays at 350 Hz as a fraction of half the rate.
double HeldCoefficient(double rate)
{
    const double m = 350 / (rate / 2);
    return (m - 1) / (m + 1);
}

// First-order high-pass by the bilinear transform (the crossover).
cplx HighPass(double f, double rate, double fc)
{
    const double k = std::tan(M_PI * fc / rate);
    const double c = (k - 1) / (k + 1);
    const cplx zi = ZInv(f, rate);
    return (1 - c) / 2 * (1.0 - zi) / (1.0 + c * zi);
}

double PhaseError(double measured, cplx expected)
{
    return std::remainder(measured - std::arg(expected), 2 * M_PI);
}

template <class Pedal>
std::unique_ptr<Pedal> Make(double mix, double depth, double resonance, double rate = 44100)
{
    auto p = std::make_unique<Pedal>(rate, 256);
    p->fullUpdateNeeded = true;
    kit::SetReal(*p, kMix, mix);
    kit::SetReal(*p, kDepth, depth);
    kit::SetReal(*p, kResonance, resonance);
    return p;
}

TEST(Phaser, ResponseAtAHeldCoefficientMatchesTheAllpassChain)
{
    struct Case { double mix, resonance, rate; };
    for (const Case& c : {Case{100, 0, 44100}, Case{50, 50, 44100}, Case{100, 100, 48000}, Case{37, 100, 96000}}) {
        for (double f : {60.0, 220.0, 700.0, 1500.0, 5000.0}) {
            SCOPED_TRACE(testing::Message() << "mix " << c.mix << " res " << c.resonance << " @" << c.rate
                                            << ", " << f << " Hz");
            auto pedal = Make<CBRVPhaserDSP>(c.mix, 0, c.resonance, c.rate);
            const double wet = c.mix / 100, fb = 0.75 * c.resonance / 100;
            const cplx expected = (1 - wet) + wet * Chain(f, c.rate, HeldCoefficient(c.rate), fb);
            kit::Tone t = kit::Response(*pedal, f, 0.3, 0.3);
            EXPECT_NEAR(t.amplitude, std::abs(expected), 2e-3);
            EXPECT_NEAR(PhaseError(t.phase, expected), 0, 2e-3 / std::max(std::abs(expected), 0.05));
        }
    }
}

TEST(Phaser, MixZeroIsAnIdentity)
{
    auto pedal = Make<CBRVPhaserDSP>(0, 100, 100);
    kit::SetReal(*pedal, kRate, 7);
    kit::Stereo in{kit::Noise(20000, 1, 11), kit::GuitarLike(44100, 20000)};
    auto r = kit::Run(*pedal, in, 333);
    EXPECT_EQ(r.out.left, in.left);
    EXPECT_EQ(r.out.right, in.right);
}

// Feedback 0.75 around an allpass chain: the loop gain stays below one, so a
// burst at full resonance and sweep rings out and dies.
TEST(Phaser, StableAtFullResonance)
{
    for (double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        auto pedal = Make<CBRVPhaserDSP>(100, 100, 100, rate);
        kit::SetReal(*pedal, kRate, 3.82);
        const size_t n = size_t(rate * 3);
        auto x = kit::Burst(n, size_t(rate * 0.5), 1.0);
        auto y = kit::RunMono(*pedal, x, 512);
        ASSERT_TRUE(kit::AllFinite(y));
        EXPECT_LT(kit::PeakAbs(y), 8.0f);
        EXPECT_LT(kit::PeakAbs(y, n - size_t(rate * 0.5)), 1e-6f);
        // A steady sine keeps a bounded level over many sweeps.
        auto s = kit::RunMono(*pedal, kit::Sine(300, rate, n, 0.5), 512);
        EXPECT_LT(kit::PeakAbs(s), 0.5f * 4.0f / (1 - 0.75f));
    }
}

TEST(Phaser, SampleRateChangeClearsTheChainMixChangeDoesNot)
{
    auto pedal = Make<CBRVPhaserDSP>(50, 50, 50);
    kit::RunMono(*pedal, kit::Noise(3000), 256);
    const float state = pedal->chain.stages[3].state, ramp = pedal->lfo.ramp;
    ASSERT_NE(state, 0.0f);
    kit::SetReal(*pedal, kMix, 80);
    kit::RunMono(*pedal, {}, 256);
    EXPECT_EQ(pedal->chain.stages[3].state, state);
    EXPECT_EQ(pedal->lfo.ramp, ramp);
    pedal->SetSampleRate(48000);
    kit::RunMono(*pedal, {}, 256);
    for (const auto& s : pedal->chain.stages)
        EXPECT_EQ(s.state, 0.0f);
    EXPECT_EQ(pedal->chain.feedbackMemory[0], 0.0f);
    EXPECT_EQ(pedal->lfo.ramp, 1.0f);
}

TEST(BassPhaser, ImpactFullIsExactlyThePhaser)
{
    auto bass = Make<CBRVPhaserBassDSP>(73, 80, 60);
    auto plain = Make<CBRVPhaserDSP>(73, 80, 60);
    kit::SetReal(*bass, kBassImpact, 3);
    kit::SetReal(*bass, kRate, 2.5);
    kit::SetReal(*plain, kRate, 2.5);
    kit::Stereo in{kit::Noise(30000, 0.8, 5), kit::GuitarLike(44100, 30000)};
    auto a = kit::Run(*bass, in, 256);
    auto b = kit::Run(*plain, in, 256);
    EXPECT_EQ(a.out.left, b.out.left);
    EXPECT_EQ(a.out.right, b.out.right);
}

// Below the crossover the output is the input itself: low = in - HP(in)
// passes at unity, only the high band is mixed, and the wet part is
// high-passed once more: H = 1 - wet HP + wet HP^2 C.
TEST(BassPhaser, BandBelowTheCrossoverStaysDry)
{
    const double crossovers[] = {400, 160, 100};
    for (int impact = 0; impact <= 2; ++impact) {
        for (double f : {25.0, 60.0, 400.0, 1200.0}) {
            SCOPED_TRACE(testing::Message() << "impact " << impact << ", " << f << " Hz");
            auto pedal = Make<CBRVPhaserBassDSP>(100, 0, 50);
            kit::SetReal(*pedal, kBassImpact, impact);
            const double fc = crossovers[impact];
            const cplx hp = HighPass(f, 44100, fc);
            const cplx expected = 1.0 - hp + hp * hp * Chain(f, 44100, HeldCoefficient(44100), 0.375);
            kit::Tone t = kit::Response(*pedal, f, 0.5, 0.5);
            EXPECT_NEAR(t.amplitude, std::abs(expected), 2e-3);
            EXPECT_NEAR(PhaseError(t.phase, expected), 0, 3e-3);
            if (f <= fc / 6) {
                // Dry: unity and in phase, where the plain chain turns the phase a lot.
                EXPECT_NEAR(t.amplitude, 1.0, 0.1);
                EXPECT_NEAR(t.phase, 0.0, 0.2);
                EXPECT_GT(std::fabs(std::arg(Chain(f, 44100, HeldCoefficient(44100), 0.375))), 0.5);
            }
        }
    }
}

TEST(BassPhaser, SplitWithoutWetRebuildsTheInput)
{
    auto pedal = Make<CBRVPhaserBassDSP>(0, 100, 100);
    kit::SetReal(*pedal, kBassImpact, 0);
    auto x = kit::Noise(10000, 0.9, 2);
    auto y = kit::RunMono(*pedal, x, 256);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_NEAR(y[n], x[n], 1e-6) << n;
}

TEST(BassPhaser, StopPhaseHoldsTheSweepAtItsMiddle)
{
    CBRVPhaserBassDSP pedal(44100, 256);
    pedal.LoadPreset(1);
    pedal.fullUpdateNeeded = true;
    kit::RunMono(pedal, kit::Noise(44100), 512);
    EXPECT_EQ(pedal.lfo.rate, 0.0f);
    EXPECT_EQ(pedal.lfo.value, 0.0f);
    // x = 350 Hz + half the span: the fraction of half the sample rate.
    const double x = (350 + 4170 * 0.5) / 22050;
    EXPECT_NEAR(pedal.chain.Coefficient(pedal.lfo.value), (x - 1) / (x + 1), 1e-6);
}

TEST(BassPhaser, ImpactKeepsFilterStatesSampleRateClearsThem)
{
    auto pedal = Make<CBRVPhaserBassDSP>(50, 50, 50);
    kit::SetReal(*pedal, kBassImpact, 0);
    kit::RunMono(*pedal, kit::Noise(1000), 256);
    const float s1 = pedal->inputFilter[0].s1;
    ASSERT_NE(s1, 0.0f);
    kit::SetReal(*pedal, kBassImpact, 1);
    kit::RunMono(*pedal, {}, 256);
    EXPECT_EQ(pedal->crossover, 160.0f);
    EXPECT_EQ(pedal->inputFilter[0].s1, s1);
    EXPECT_EQ(pedal->outputFilter[1].frequency, 160.0f);
    pedal->SetSampleRate(96000);
    kit::RunMono(*pedal, {}, 256);
    EXPECT_EQ(pedal->inputFilter[0].s1, 0.0f);
    EXPECT_EQ(pedal->inputFilter[0].sampleRate, 96000.0f);
    EXPECT_EQ(pedal->inputFilter[0].frequency, 160.0f);
}

// Both phasers one frame and one channel at a time, on copies of the pedal's
// sweep, gains and filters after its recomputation: the chain's sums and
// products in double, rounded to float and flushed where the stages do.
struct ScalarPhaser {
    template <class Pedal>
    explicit ScalarPhaser(const Pedal& p) : lfo(p.lfo), chain(p.chain), wet(p.wetGain), dry(p.dryGain) {}

    float Chain(int c, float a, float x)
    {
        float u = float(double(memory[c]) * chain.feedback + x);
        for (float& s : state[c]) {
            const float y = brv::FlushSubnormal(float(double(a) * u + s));
            s = float(double(u) - double(y) * a);
            u = y;
        }
        zero = zero && u == 0;
        return memory[c] = u;
    }

    CLFO lfo;
    CPhaserChain chain;
    float wet, dry;
    float state[2][CPhaserChain::kStages] = {};
    float memory[2] = {0, 0};
    bool zero = true;   // the last frame's chain outputs were all 0
};

kit::Stereo ScalarRun(CBRVPhaserDSP& pedal, const kit::Stereo& in, bool& rangOut)
{
    ScalarPhaser ref(pedal);
    kit::Stereo out{in.left, in.right};
    rangOut = false;
    for (size_t n = 0; n < in.left.size(); ++n) {
        const float a = ref.chain.Coefficient(ref.lfo.value);
        ref.zero = true;
        for (int c = 0; c < 2; ++c) {
            const float x = (c ? in.right : in.left)[n];
            (c ? out.right : out.left)[n] = ref.wet * ref.Chain(c, a, x) + ref.dry * x;
        }
        rangOut = rangOut || (ref.zero && n > 0 && in.left[n - 1] == 0 && in.right[n - 1] == 0 && n < in.left.size() / 2);
        ref.lfo.Tick();
    }
    return out;
}

kit::Stereo ScalarRun(CBRVPhaserBassDSP& pedal, const kit::Stereo& in, bool& rangOut)
{
    ScalarPhaser ref(pedal);
    CBiquadFilter split[2] = {pedal.inputFilter[0], pedal.inputFilter[1]};
    CBiquadFilter wetFilter[2] = {pedal.outputFilter[0], pedal.outputFilter[1]};
    const bool splits = pedal.crossover > 20;
    kit::Stereo out{in.left, in.right};
    rangOut = false;
    for (size_t n = 0; n < in.left.size(); ++n) {
        const float a = ref.chain.Coefficient(ref.lfo.value);
        ref.zero = true;
        for (int c = 0; c < 2; ++c) {
            const float x = (c ? in.right : in.left)[n];
            float& y = (c ? out.right : out.left)[n];
            if (splits) {
                const float high = split[c].ProcessSample(x);
                const float low = x - high;
                const float wetPart = wetFilter[c].ProcessSample(ref.Chain(c, a, high)) * ref.wet;
                y = float(double(high) * ref.dry + double(low) + double(wetPart));
            } else {
                y = ref.wet * ref.Chain(c, a, x) + ref.dry * x;
            }
        }
        rangOut = rangOut || (ref.zero && n > 0 && in.left[n - 1] == 0 && in.right[n - 1] == 0 && n < in.left.size() / 2);
        ref.lfo.Tick();
    }
    return out;
}

// Index of the first sample whose bits differ (-0 and +0 differ), or -1.
long FirstBitDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t n = 0; n < std::min(a.size(), b.size()); ++n)
        if (std::memcmp(&a[n], &b[n], sizeof(float)) != 0)
            return long(n);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

// The stereo chains, each frame's filters run after a later frame's chain,
// and the chain left out while it holds zeros, give the scalar chain's bits
// at any block size and in place: through silence into exact zeros, a signal
// resuming mid-block, a silent channel, and inputs in the subnormal range.
template <class Pedal>
void ExpectScalarBits(int preset)
{
    const double rate = 44100;
    const size_t n = size_t(rate * 2.4), second = size_t(rate);
    const std::vector<float> guitar = kit::GuitarLike(rate, n), noise = kit::Noise(n, 0.5, 3);
    kit::Stereo in{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    for (size_t i = 0; i < n; ++i) {
        if (i >= second / 5 && i < second)
            in.left[i] = guitar[i];
        else if (i >= 2 * second && i < 2 * second + 4000)
            in.left[i] = guitar[i] * 1e-36f;   // products and sums below the float range
        else if (i >= 2 * second + 4037)
            in.left[i] = guitar[i];
        if (i >= second * 3 / 2)
            in.right[i] = (i % 5 == 0) ? -0.0f : noise[i];
    }
    for (int block : {1, 7, 256, 1000}) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << ", blocks of " << block
                                            << (inPlace ? ", in place" : ""));
            Pedal pedal(rate, 1024);
            pedal.LoadPreset(preset);
            kit::Run(pedal, kit::Stereo{}, 1);   // the recomputation
            bool rangOut = false;
            kit::Stereo expected;
            kit::WithFlushToZero([&] { expected = ScalarRun(pedal, in, rangOut); });
            EXPECT_TRUE(rangOut) << "the chain never reached exact zeros";
            const kit::Stereo got = kit::Run(pedal, in, block, inPlace).out;
            EXPECT_EQ(FirstBitDifference(got.left, expected.left), -1);
            EXPECT_EQ(FirstBitDifference(got.right, expected.right), -1);
        }
    }
}

TEST(Phaser, StereoLanesGiveTheScalarChainsBits)
{
    for (int preset : {2, 4})   // "Funky", "Hard"
        ExpectScalarBits<CBRVPhaserDSP>(preset);
}

TEST(BassPhaser, StereoLanesGiveTheScalarChainsBits)
{
    for (int preset : {1, 4})   // "Stop Phase" (split at 400 Hz), "Helico Phase" (no split)
        ExpectScalarBits<CBRVPhaserBassDSP>(preset);
}

} // namespace
