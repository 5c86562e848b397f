#include "dsp/drive_eq_dynamics/NoiseGateDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { kThreshold, kAttack, kRelease, kLearn };

double Real(const CBRVDSPAlgInterface& alg, int position)
{
    return alg.GetParameter(ParamKey(position))->GetValue();
}

// The gain moves between 10 % and 90 % of its swing in the attack time when
// opening and in the release time when closing (2.2 time constants).
TEST(NoiseGate, OpensInItsAttackAndClosesInItsReleaseTime)
{
    const struct { const char* preset; double attackMs, releaseMs; } cases[] = {
        {"Default", 5, 185}, {"Standard", 50, 1000}, {"Very Slow", 170, 1880}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        const double rate = 44100;
        CBRVNoiseGateDSP gate(rate, 256);
        gate.LoadPresetByName(c.preset);
        // Loud enough to open any preset's threshold, then a probe far below it.
        const size_t open = size_t(rate), close = size_t(rate * 4);
        std::vector<float> in = kit::Dc(0.5f, open);
        std::vector<float> probe = kit::Dc(0.00001f, close);
        in.insert(in.end(), probe.begin(), probe.end());
        auto g = kit::GainTrace(in, kit::RunMono(gate, in));
        EXPECT_NEAR(kit::SwingTime(g, 0, 1.0, rate) * 1000, c.attackMs, c.attackMs * 0.01 + 0.05);
        EXPECT_NEAR(g[open - 1], 1.0, 1e-4);
        EXPECT_NEAR(kit::SwingTime(g, open, 0.0000001, rate) * 1000, c.releaseMs, c.releaseMs * 0.01);
    }
}

TEST(NoiseGate, AttackZeroActsAsHalfAMillisecond)
{
    CBRVNoiseGateDSP zero(44100, 256), half(44100, 256);
    kit::SetReal(zero, kAttack, 0);
    kit::SetReal(half, kAttack, 0.5);
    auto in = kit::Burst(8000, 4000, 0.5);
    EXPECT_EQ(kit::RunMono(zero, in), kit::RunMono(half, in));
}

// Silence measures at the detector floor (1e-7, i.e. -70 dB): thresholds
// at or below it never close the gate on digital silence.
TEST(NoiseGate, SilenceClosesTheGateOnlyAboveTheDetectorFloor)
{
    const struct { double thresholdDb; bool closes; } cases[] = {
        {-100, false}, {-70, false}, {-69.5, true}, {-50, true}, {0, true}};
    auto body = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.thresholdDb);
            CBRVNoiseGateDSP gate(44100, 256);
            kit::SetReal(gate, kThreshold, c.thresholdDb);
            // Above full scale, so that even the 0 dB threshold opens.
            kit::RunMono(gate, kit::Dc(1.5f, 44100));
            ASSERT_FALSE(gate.gateClosed);
            kit::RunMono(gate, kit::Silence(44100 * 2));
            EXPECT_EQ(bool(gate.gateClosed), c.closes);
            EXPECT_EQ(bool(gate.IsGateClosed), c.closes);
        }
    };
    body();
    kit::WithFlushToZero(body);
}

// At -50 dB with the default release the gain needs ln(1000) / 2.2 release
// times (581 ms) to fall below 0.001, after the detector has decayed from
// full scale to the threshold (ln(1e5) / ka samples, about 26 ms).
TEST(NoiseGate, ClosesOnSilenceAfterItsRelease)
{
    const double rate = 44100;
    CBRVNoiseGateDSP gate(rate, 256);
    kit::RunMono(gate, kit::Dc(1.0f, size_t(rate)));
    const double expected = std::log(1000.0) / 2.2 * 0.185 + std::log(1e5) / (2200 / rate / 5) / rate;
    const int block = 64;
    size_t closedAt = 0;
    for (size_t pos = 0; pos < size_t(rate) && !closedAt; pos += block) {
        kit::RunMono(gate, kit::Silence(block), block);
        if (gate.gateClosed)
            closedAt = pos + block;
    }
    EXPECT_NEAR(double(closedAt) / rate, expected, 0.01);
}

TEST(NoiseGate, ZeroFramesLeaveTheFlagsAlone)
{
    CBRVNoiseGateDSP gate(44100, 256);
    kit::SetReal(gate, kThreshold, -20);
    kit::RunMono(gate, kit::Silence(1000));
    ASSERT_TRUE(gate.gateClosed);
    kit::RunMono(gate, {}, 256);
    EXPECT_TRUE(gate.gateClosed);
}

struct LearnCase {
    const char* what;
    kit::Stereo in;
    double learnedDb;
};

// A measurement covers the first second of samples after it starts and ends
// on the next one, which it does not include.
TEST(NoiseGate, LearnSetsTheThresholdToTheMeasuredPeak)
{
    const size_t second = 44100;
    auto withSpike = kit::Dc(0.5f, second + 1);
    withSpike[second] = 0.9f;
    const LearnCase cases[] = {
        {"dc 0.5", {kit::Dc(0.5f, second + 1), kit::Dc(0.5f, second + 1)}, 20 * std::log10(0.5)},
        {"sine peaking at 0.5", {kit::Sine(441, 44100, second + 1, 0.5), kit::Silence(second + 1)},
         20 * std::log10(0.5)},
        {"spike after the second", {withSpike, withSpike}, 20 * std::log10(0.5)},
        {"silence", {kit::Silence(second + 1), kit::Silence(second + 1)}, 10 * std::log10(1e-7)},
        // The larger signed sample counts: -0.9 on the left loses to 0.1.
        {"both negative", {kit::Dc(-0.9f, second + 1), kit::Dc(0.1f, second + 1)}, -20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBRVNoiseGateDSP gate(44100, 256);
        kit::SetNormalized(gate, kLearn, 1.0);
        kit::Stereo head{{c.in.left.begin(), c.in.left.end() - 1}, {c.in.right.begin(), c.in.right.end() - 1}};
        kit::Run(gate, head, 500);
        EXPECT_TRUE(gate.measuringInput);
        EXPECT_TRUE(gate.IsLearning);
        EXPECT_FALSE(gate.learnedValuesPending);
        kit::Run(gate, {{c.in.left.back()}, {c.in.right.back()}}, 1);
        EXPECT_FALSE(gate.measuringInput);
        EXPECT_TRUE(gate.learnedValuesPending);
        EXPECT_TRUE(gate.learnPending);
        EXPECT_NEAR(Real(gate, kThreshold), c.learnedDb, 1e-4);
        EXPECT_EQ(Real(gate, kLearn), 0.0);
        EXPECT_EQ(gate.GetParameter(ParamKey(kLearn))->GetNormalized(), 0.0);
        EXPECT_TRUE(gate.parametersChanged);
    }
}

// An overflowing block restarts the pedal; the measurement carries on
// without it and learns from what follows.
TEST(NoiseGate, LearnIgnoresAnInfiniteBlock)
{
    CBRVNoiseGateDSP gate(44100, 256);
    kit::SetNormalized(gate, kLearn, 1.0);
    std::vector<float> loud = kit::Dc(0.1f, 256);
    loud[7] = INFINITY;
    kit::RunMono(gate, loud);
    kit::RunMono(gate, kit::Dc(0.1f, 44100 + 256));
    EXPECT_TRUE(gate.learnedValuesPending);
    EXPECT_NEAR(Real(gate, kThreshold), -20.0, 1e-4);
}

TEST(NoiseGate, LearnWaitsWhileBypassedAndCountsTheSampleRate)
{
    CBRVNoiseGateDSP gate(96000, 256);
    gate.SetParameter(kFootswitchKey, 1.0f);
    kit::SetNormalized(gate, kLearn, 1.0);
    kit::RunMono(gate, kit::Dc(0.25f, 200000));
    EXPECT_FALSE(gate.measuringInput);
    EXPECT_FALSE(gate.learnedValuesPending);
    gate.SetParameter(kFootswitchKey, 0.0f);
    kit::RunMono(gate, kit::Dc(0.25f, 96000));
    EXPECT_TRUE(gate.measuringInput);
    kit::RunMono(gate, kit::Dc(0.25f, 1));
    EXPECT_TRUE(gate.learnedValuesPending);
    EXPECT_NEAR(Real(gate, kThreshold), 20 * std::log10(0.25), 1e-4);
}

TEST(NoiseGate, LearnSwitchedOffStopsWithoutWritingAndLaterContinues)
{
    CBRVNoiseGateDSP gate(44100, 256);
    kit::SetNormalized(gate, kLearn, 1.0);
    kit::RunMono(gate, kit::Dc(0.5f, 40000));
    kit::SetNormalized(gate, kLearn, 0.0);
    kit::RunMono(gate, kit::Dc(0.1f, 50000));
    EXPECT_FALSE(gate.measuringInput);
    EXPECT_FALSE(gate.learnedValuesPending);
    EXPECT_EQ(Real(gate, kThreshold), -50.0);
    // The count and the peak carry on: 4100 more samples finish the second.
    kit::SetNormalized(gate, kLearn, 1.0);
    kit::RunMono(gate, kit::Dc(0.1f, 4101));
    EXPECT_TRUE(gate.learnedValuesPending);
    EXPECT_NEAR(Real(gate, kThreshold), 20 * std::log10(0.5), 1e-4);
}

} // namespace
