#include "dsp/drive_eq_dynamics/ExpanderGateDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

enum { kThreshold, kAttack, kRelease, kRatio };

void Set(CBRVExpanderGateDSP& alg, double thresholdDb, double attack, double release, double ratio)
{
    const double values[] = {thresholdDb, attack, release, ratio};
    for (int i = 0; i < 4; ++i)
        kit::SetReal(alg, i, values[i]);
}

// Both floating-point modes, as hosts run either.
void BothModes(const std::function<void()>& body)
{
    body();
    kit::WithFlushToZero(body);
}

// The smoothed gain stalls a few float steps short of 1.
constexpr double kOpen = 1e-4;

// On a DC level d the envelope settles where 0.99 e + 0.4 (d - e) = e, at
// 40/41 d. Below the threshold a ratio value r expands by R = 1 / (1 - r/50)
// to one: the gain in dB is (R - 1) times the envelope's distance below it.
double ExpectedGainDb(double thresholdDb, double ratio, double dc)
{
    const double envelopeDb = 20 * std::log10(dc * 40 / 41);
    if (thresholdDb <= -60 || envelopeDb >= thresholdDb)
        return 0;
    return (1 / (1 - ratio / 50) - 1) * (envelopeDb - thresholdDb);
}

TEST(ExpanderGate, StaticCurveOnDcLevels)
{
    const double halfThreshold = std::pow(10.0, -6.0 / 20) / 2 * 41 / 40;
    const struct { double thresholdDb, ratio, dc; } cases[] = {
        {-6, 25, halfThreshold},   // 2:1, envelope at half the threshold: gain 0.5
        {-20, 25, 0.02},  {-20, 40, 0.05}, {-30, 10, 0.01}, {-20, 25, 0.5},
        {-60, 50, 0.0001},         // the threshold's minimum switches it off
        {0, 0, 0.25},              // 1:1 passes
    };
    BothModes([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.thresholdDb << " dB, ratio " << c.ratio << ", dc " << c.dc);
            CBRVExpanderGateDSP alg(44100, 256);
            Set(alg, c.thresholdDb, 20, 200, c.ratio);
            auto out = kit::RunMono(alg, kit::Dc(float(c.dc), 88200));
            EXPECT_NEAR(kit::ToDb(out.back() / c.dc), ExpectedGainDb(c.thresholdDb, c.ratio, c.dc), 0.01);
        }
    });
}

TEST(ExpanderGate, RatioFiftyGatesBelowTheThreshold)
{
    BothModes([] {
        CBRVExpanderGateDSP alg(44100, 256);
        Set(alg, -20, 20, 200, 50);
        EXPECT_EQ(kit::PeakAbs(kit::RunMono(alg, kit::Dc(0.05f, 88200)), 44100), 0.0f);
        auto open = kit::RunMono(alg, kit::Dc(0.5f, 44100));
        EXPECT_NEAR(open.back(), 0.5, 0.5 * kOpen);
    });
}

// Digital silence (an envelope that decays to exactly 0 when subnormals are
// flushed) must not open the gate for the quiet signal that follows.
TEST(ExpanderGate, GateStaysClosedThroughDigitalSilence)
{
    BothModes([] {
        CBRVExpanderGateDSP alg(44100, 256);
        Set(alg, -20, 20, 200, 50);
        kit::RunMono(alg, kit::Dc(0.5f, 22050));
        kit::RunMono(alg, kit::Silence(88200));
        EXPECT_TRUE(alg.underThreshold);
        auto out = kit::RunMono(alg, kit::Dc(0.01f, 4410));
        EXPECT_EQ(kit::PeakAbs(out), 0.0f);
    });
}

// After silence the gains reach exactly 0, never a subnormal value: the
// first sample of a full-scale probe shows the gain held before it.
TEST(ExpanderGate, GainsNeverTurnSubnormal)
{
    const struct { double attack, release; } times[] = {{20, 200}, {0, 0}};
    BothModes([&] {
        for (const auto& t : times) {
            SCOPED_TRACE(t.attack);
            CBRVExpanderGateDSP alg(44100, 256);
            Set(alg, -20, t.attack, t.release, 25);
            kit::RunMono(alg, kit::Burst(44100, 22050, 0.5));
            kit::RunMono(alg, kit::Silence(44100 * 2));
            auto out = kit::RunMono(alg, kit::Dc(1.0f, 1), 1);
            EXPECT_EQ(out[0], 0.0f);
        }
    });
}

// The gain rises 10 % to 90 % in the attack time; at construction it fades
// in from silence.
TEST(ExpanderGate, OpensInItsAttackTime)
{
    const struct { double attackMs, rate; } cases[] = {{50, 44100}, {5, 96000}, {200, 48000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attackMs << " ms @ " << c.rate);
        CBRVExpanderGateDSP alg(c.rate, 256);
        Set(alg, -20, c.attackMs, 1000, 50);
        const size_t quiet = size_t(c.rate), loud = size_t(c.rate);
        std::vector<float> in = kit::Dc(0.01f, quiet);
        in.resize(quiet + loud, 0.5f);
        auto out = kit::RunMono(alg, in);
        EXPECT_EQ(out[0], 0.0f);
        auto g = kit::GainTrace(in, out);
        EXPECT_NEAR(kit::SwingTime(g, quiet, 1.0, c.rate) * 1000, c.attackMs,
                    c.attackMs * 0.01 + 20000 / c.rate);
    }
}

// A time of 0 follows the target of the previous sample at once.
TEST(ExpanderGate, ZeroAttackPassesTheSecondSampleAfterOpening)
{
    CBRVExpanderGateDSP alg(44100, 256);
    Set(alg, -20, 0, 0, 50);
    kit::RunMono(alg, kit::Dc(0.01f, 4410));
    auto in = kit::Noise(512, 0.9, 5);
    in[0] = 0.9f;
    auto out = kit::RunMono(alg, in);
    EXPECT_EQ(out[0], 0.0f);
    for (size_t n = 2; n < in.size(); ++n)
        ASSERT_EQ(out[n], in[n]) << n;
}

// The louder channel by block RMS steers the gain of both.
TEST(ExpanderGate, LouderChannelSteersBoth)
{
    const struct { float left, right; bool open; } cases[] = {
        {0.5f, 0.01f, true}, {0.01f, 0.5f, true}, {0.01f, 0.02f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
        CBRVExpanderGateDSP alg(44100, 256);
        Set(alg, -20, 5, 5, 50);
        auto r = kit::Run(alg, {kit::Dc(c.left, 44100), kit::Dc(c.right, 44100)}, 256);
        EXPECT_NEAR(r.out.left.back(), c.open ? c.left : 0.0f, c.left * kOpen);
        EXPECT_NEAR(r.out.right.back(), c.open ? c.right : 0.0f, c.right * kOpen);
    }
}

TEST(ExpanderGate, UnderThresholdFollowsEachBlock)
{
    BothModes([] {
        CBRVExpanderGateDSP alg(44100, 256);   // "Default": threshold 0 dB, 1:1
        auto flagAfter = [&](const std::vector<float>& block) {
            kit::RunMono(alg, block, int(std::max<size_t>(block.size(), 1)));
            EXPECT_EQ(bool(alg.underThreshold), bool(alg.IsBelowThreshold));
            return bool(alg.underThreshold);
        };
        EXPECT_TRUE(flagAfter(kit::Dc(0.5f, 256)));
        EXPECT_FALSE(flagAfter(kit::Dc(2.0f, 256)));
        EXPECT_TRUE(flagAfter(kit::Silence(44100)));
        EXPECT_FALSE(flagAfter({}));
        EXPECT_TRUE(flagAfter(kit::Dc(0.5f, 256)));
        alg.SetParameter(kFootswitchKey, 1.0f);
        EXPECT_FALSE(flagAfter(kit::Dc(0.5f, 256)));
        alg.SetParameter(kFootswitchKey, 0.0f);
        kit::SetReal(alg, kThreshold, -60);
        EXPECT_FALSE(flagAfter(kit::Dc(0.0001f, 256)));
    });
}

TEST(ExpanderGate, ZeroFrameBlocksChangeNothing)
{
    CBRVExpanderGateDSP a(44100, 256), b(44100, 256);
    Set(a, -20, 20, 200, 25);
    Set(b, -20, 20, 200, 25);
    auto in = kit::Burst(4096, 2048, 0.5);
    std::vector<float> first(in.begin(), in.begin() + 1000), rest(in.begin() + 1000, in.end());
    auto whole = kit::RunMono(a, in, 1000);
    auto head = kit::RunMono(b, first, 1000);
    kit::RunMono(b, {}, 1000);
    auto tail = kit::RunMono(b, rest, 1000);
    head.insert(head.end(), tail.begin(), tail.end());
    EXPECT_EQ(head, whole);
}

// Digital silence on a settled state is held rather than run frame by frame.
// The smallest subnormal input acts as 0 under the flush mode that processing
// runs in but is not held, so with it every frame takes the full path: both
// renders, in any block size, must agree bit for bit, also after the silence.
TEST(ExpanderGate, HeldSilenceMatchesTheFrameByFramePath)
{
    const struct { double thresholdDb, release, ratio; } settings[] = {
        {0, 200, 0},      // the default: 1:1, the gain held just short of 1
        {-20, 10, 25},    // 2:1: the gain decays to 0 and stays
        {-20, 5, 50},     // gate
        {-60, 10, 25},    // switched off
    };
    const int blocks[] = {1, 20, 64, 256, 1000};
    const size_t phrase = 8820, silence = 66150;
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s.thresholdDb << " dB, ratio " << s.ratio);
        std::vector<float> in = kit::GuitarLike(44100, phrase);
        in.resize(phrase + silence, 0.0f);
        const std::vector<float> tail = kit::GuitarLike(44100, phrase);
        in.insert(in.end(), tail.begin(), tail.end());
        std::vector<float> subnormal = in;
        std::fill(subnormal.begin() + long(phrase), subnormal.begin() + long(phrase + silence),
                  std::numeric_limits<float>::denorm_min());

        std::vector<float> reference;
        for (int block : blocks) {
            for (const auto* input : {&subnormal, &in}) {
                CBRVExpanderGateDSP alg(44100, block);
                Set(alg, s.thresholdDb, 5, s.release, s.ratio);
                const auto out = kit::RunMono(alg, *input, block);
                if (reference.empty())
                    reference = out;
                ASSERT_EQ(0, std::memcmp(out.data(), reference.data(), out.size() * sizeof(float)))
                    << "block " << block << (input == &in ? ", zeros" : ", subnormals");
            }
        }
    }
}

} // namespace
