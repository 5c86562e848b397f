#include "dsp/drive_eq_dynamics/CompressorDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { kThreshold, kAttack, kRelease, kRatio, kAutoGain };

float FromDb(double db) { return float(std::pow(10.0, db / 20.0)); }

void Set(CBRVCompressorDSP& alg, double thresholdDb, double attack, double release, double ratio,
         double autoGain)
{
    const double values[] = {thresholdDb, attack, release, ratio, autoGain};
    for (int i = 0; i < 5; ++i)
        kit::SetReal(alg, i, values[i]);
}

// A DC level settles on the static curve: unchanged below the threshold,
// threshold + (in - threshold) / ratio above it, the threshold itself at the
// ratio's maximum (limiting).
TEST(Compressor, StaticCurveOnDcLevels)
{
    const struct { double thresholdDb, ratio, inDb, outDb; } cases[] = {
        {-20, 4, -8, -17},     {-20, 4, 0, -15},   {-20, 4, -30, -30}, {-6, 8, 0, -5.25},
        {-40, 2, -10, -25},    {-60, 10, -20, -56}, {-17, 50, -3, -17}, {-10, 50, 0, -10},
        {-40, 1, -3, -3},      {0, 8, -1, -1},
    };
    auto body = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.thresholdDb << " dB, " << c.ratio << ":1, in " << c.inDb);
            CBRVCompressorDSP alg(44100, 256);
            Set(alg, c.thresholdDb, 10, 100, c.ratio, 0);
            auto out = kit::RunMono(alg, kit::Dc(FromDb(c.inDb), 44100));
            EXPECT_NEAR(kit::ToDb(out.back()), c.outDb, 0.05);
        }
    };
    body();
    kit::WithFlushToZero(body);
}

TEST(Compressor, RatioOneIsUnity)
{
    CBRVCompressorDSP alg(44100, 256);
    Set(alg, -60, 0, 20, 1, 1);
    const kit::Stereo in{kit::Noise(4096, 1.0, 7), kit::Sine(997, 44100, 4096, 0.9)};
    auto r = kit::Run(alg, in, 256);
    for (size_t n = 0; n < in.left.size(); ++n) {
        ASSERT_FLOAT_EQ(r.out.left[n], in.left[n]) << n;
        ASSERT_FLOAT_EQ(r.out.right[n], in.right[n]) << n;
    }
}

// Below the threshold the output is the input times the make-up gain.
TEST(Compressor, AutoGainRaisesByTheMakeUpGain)
{
    const struct { const char* preset; double makeUp; } cases[] = {
        {"Default", 1.49022}, {"Hard 2", 5.52713}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        CBRVCompressorDSP alg(44100, 256);
        alg.LoadPresetByName(c.preset);
        kit::SetReal(alg, kAutoGain, 1);
        auto in = kit::Sine(440, 44100, 4410, 0.01);
        auto out = kit::RunMono(alg, in);
        EXPECT_NEAR(kit::PeakAbs(out) / kit::PeakAbs(in), c.makeUp, c.makeUp * 1e-5);
    }
}

// The detector jumps with a step and then sags by its decay towards a
// level a hair below the input, so the target gain creeps up again and the
// smoothing takes the rise coefficient: after the first sample the gain
// settles with the shorter of the two times (Attack Time 0 acting as 0.5 ms).
TEST(Compressor, GainSettlesInTheShorterTimeAfterAStep)
{
    const struct { double attack, release, rate, onsetMs; } cases[] = {
        {20, 600, 44100, 20}, {200, 20, 44100, 20}, {0, 20, 96000, 0.5}, {2, 2000, 48000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << "/" << c.release << " ms @ " << c.rate);
        CBRVCompressorDSP alg(c.rate, 256);
        Set(alg, -20, c.attack, c.release, 4, 0);
        const size_t quiet = size_t(c.rate * 0.2), loud = size_t(c.rate * 0.2);
        std::vector<float> in = kit::Dc(0.01f, quiet);
        in.resize(quiet + loud, 1.0f);
        auto g = kit::GainTrace(in, kit::RunMono(alg, in));
        EXPECT_EQ(g[quiet - 1], 1.0);
        EXPECT_NEAR(kit::SwingTime(g, quiet, FromDb(-15), c.rate) * 1000, c.onsetMs,
                    c.onsetMs * 0.01 + 1000 / c.rate);
    }
}

TEST(Compressor, OverThresholdFollowsEachBlock)
{
    CBRVCompressorDSP alg(44100, 256);
    Set(alg, -20, 20, 600, 4, 1);
    auto flagAfter = [&](const std::vector<float>& block) {
        kit::RunMono(alg, block, int(std::max<size_t>(block.size(), 1)));
        EXPECT_EQ(bool(alg.overThreshold), bool(alg.IsAboveThreshold));
        return bool(alg.overThreshold);
    };
    std::vector<float> oneSpike = kit::Dc(0.05f, 256);
    oneSpike[200] = -0.2f;
    EXPECT_FALSE(flagAfter(kit::Dc(0.1f, 256)));   // the threshold itself is not above it
    EXPECT_TRUE(flagAfter(oneSpike));
    EXPECT_FALSE(flagAfter(kit::Silence(256)));
    EXPECT_TRUE(flagAfter(kit::Dc(0.5f, 64)));
    EXPECT_FALSE(flagAfter({}));                   // a block of no frames
    EXPECT_TRUE(flagAfter(kit::Dc(0.5f, 64)));
    alg.SetParameter(kFootswitchKey, 1.0f);
    EXPECT_FALSE(flagAfter(kit::Dc(0.5f, 64)));    // cleared while bypassed
    alg.SetParameter(kFootswitchKey, 0.0f);
    kit::SetReal(alg, kThreshold, 0);
    EXPECT_FALSE(flagAfter(kit::Dc(1.0f, 64)));
    EXPECT_TRUE(flagAfter(kit::Dc(1.5f, 64)));
}

TEST(Compressor, SilenceStaysSilent)
{
    auto body = [] {
        CBRVCompressorDSP alg(44100, 256);
        kit::RunMono(alg, kit::Burst(44100, 4410));
        auto out = kit::RunMono(alg, kit::Silence(44100));
        EXPECT_EQ(kit::PeakAbs(out), 0.0f);
        EXPECT_FALSE(alg.overThreshold);
    };
    body();
    kit::WithFlushToZero(body);
}

} // namespace
