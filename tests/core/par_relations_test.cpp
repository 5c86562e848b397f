#include "core/TickClock.h"
#include "tests/core/test_pedal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow; }

class Relations : public ::testing::Test {
protected:
    void SetUp() override { brv::SetTickSource(&FakeTick); }
    // Puts the default clock back, since the source is shared by the whole program and other tests
    // would otherwise see a frozen time.
    void TearDown() override { brv::SetTickSource(nullptr); }
    void Tap(CBRVDSPAlgInterface& alg, uint32_t at)
    {
        // The time must be set before the press, because the press is what reads the clock.
        fakeNow = at;
        alg.SetParameter(kFootswitchKey, 1.0f);
    }
    CTestPedal pedal{44100, 512};
};

TEST_F(Relations, FootswitchOnlyExactlyOneSwitchesOff)
{
    EXPECT_EQ(pedal.SetParameter(kFootswitchKey, 1.0f), "");
    EXPECT_TRUE(pedal.IsBypassed());
    EXPECT_TRUE(pedal.savedBypass);
    // Any value other than exactly 1 has to switch the pedal on, so a half-way value is tried and
    // not 0.
    pedal.SetParameter(kFootswitchKey, 0.5f);
    EXPECT_FALSE(pedal.IsBypassed());
    EXPECT_FALSE(pedal.savedBypass);
}

TEST_F(Relations, KeysOutsideTheTableAreIgnored)
{
    // Cleared first so that the final check speaks for the two ignored keys alone.
    pedal.parametersChanged = false;
    EXPECT_EQ(pedal.SetParameter(ParamKey(12), 0.5f), "");
    EXPECT_EQ(pedal.SetParameter(kFootswitchKey - 1, 0.5f), "");
    EXPECT_FALSE(pedal.parametersChanged);
}

TEST_F(Relations, TapPairAt500msGivesTempo120AndRate2)
{
    pedal.SetParameter(kFootswitchKey, 1.0f);   // switched off before arming
    pedal.SetParameter(ParamKey(4), 1.0f);
    EXPECT_EQ(pedal.GetTapState(), 0.5f);
    // This start lies 256 ticks before the 32-bit wrap and the second tap lands on 244. Unsigned
    // subtraction still gives 500 ms, hence 60000 / 500 = 120 bpm and 1000 / 500 = 2 Hz.
    Tap(pedal, 0xFFFFFF00u);   // across the counter's wrap
    EXPECT_EQ(pedal.GetTapState(), 0.0f);
    Tap(pedal, 0xFFFFFF00u + 500u);
    EXPECT_DOUBLE_EQ(pedal.GetParameter(ParamKey(2))->value, 120.0);
    EXPECT_DOUBLE_EQ(pedal.GetParameter(ParamKey(1))->value, 2.0);
    EXPECT_EQ(pedal.GetTapState(), 0.5f);
    EXPECT_TRUE(pedal.IsBypassed());   // taps do not switch

    // Cancelling restores the footswitch state saved before.
    pedal.SetBypassed(false);
    pedal.SetParameter(ParamKey(4), 0.0f);
    EXPECT_EQ(pedal.GetTapState(), 0.0f);
    EXPECT_TRUE(pedal.IsBypassed());
}

TEST_F(Relations, TapPairWithinOneTickStartsANewPair)
{
    pedal.SetParameter(ParamKey(4), 1.0f);
    Tap(pedal, 1000);
    // An interval of zero would mean dividing by zero. The second tap becomes the start of a new
    // pair instead, tempo stays at 120, and the tap at 1250 then measures 250 ms, which is 240
    // bpm.
    Tap(pedal, 1000);
    EXPECT_EQ(pedal.GetParameter(ParamKey(2))->value, 120.0);
    EXPECT_TRUE(std::isfinite(pedal.GetParameter(ParamKey(1))->value));
    EXPECT_EQ(pedal.GetTapState(), 0.0f);   // still waiting for the second tap
    Tap(pedal, 1250);
    EXPECT_DOUBLE_EQ(pedal.GetParameter(ParamKey(2))->value, 240.0);
}

TEST_F(Relations, TapsAreStoredUnclampedAndRaiseTheFlag)
{
    pedal.SetParameter(ParamKey(4), 1.0f);
    Tap(pedal, 0);
    // Cleared between the taps, so the flag must be raised by the second one, which writes the
    // tempo.
    pedal.parametersChanged = false;
    // 3000 ms is 20 bpm, under the minimum of 40. The real value keeps 20 while the normalized one
    // is held at 0, so the two no longer convert into each other.
    Tap(pedal, 3000);
    EXPECT_TRUE(pedal.parametersChanged);
    EXPECT_DOUBLE_EQ(pedal.GetParameter(ParamKey(2))->value, 20.0);   // below the range
    EXPECT_EQ(pedal.GetParameter(ParamKey(2))->normalizedValue, 0.0);
}

TEST_F(Relations, SyncNotice)
{
    EXPECT_EQ(pedal.SetParameter(ParamKey(1), 0.5f), "");   // Sync coeff Off
    // List positions are normalized by the highest index, 8, so 3/8 selects entry 3. From here on,
    // setting rate or tempo returns a notice; on a range of 40 to 240, 0.5 is 140 bpm.
    pedal.SetParameter(ParamKey(3), 3.0f / 8.0f);           // "1/4"
    EXPECT_EQ(pedal.SetParameter(ParamKey(1), 0.0f), "Rate: 0.1 Hz (Sync !)");
    EXPECT_EQ(pedal.SetParameter(ParamKey(2), 0.5f), "Tempo: 140.0 bpm (Sync !)");
    EXPECT_EQ(pedal.SetParameter(ParamKey(0), 0.5f), "");
}

// A stand-in for the tempo-synchronised delay: its parameter table and the
// two looper hooks.
class FakeDelay : public CBRVBPMParRelations {
public:
    FakeDelay() : CBRVBPMParRelations(44100, 512)
    {
        const std::vector<std::string> notes = {"Off", "1/1", "1/2", "1/4", "1/4 T",
                                                "1/8", "1/8 T", "1/16", "1/16 T"};
        parameters[ParamKey(0)] = new CParameter(this, "Effect Level", "%", 0, 100, 1, 50, kParamLinear);
        parameters[ParamKey(1)] = new CParameter(this, "Tempo", "bpm", 40, 240, 1, 120, kParamLinear);
        parameters[ParamKey(2)] = new CParameter(this, "Decay", "%", 0, 100, 1, 50, kParamLinear);
        parameters[ParamKey(3)] = new CParameter(this, "Stereo", std::vector<std::string>{"Off", "On"}, 0, 1, 1, 0, kParamList);
        parameters[ParamKey(4)] = new CParameter(this, "Mode", std::vector<std::string>{"A", "B"}, 0, 1, 1, 0, kParamList);
        parameters[ParamKey(5)] = new CParameter(this, "Sync coeff", notes, 0, 8, 1, 0, kParamList);
        parameters[ParamKey(6)] = new CParameter(this, "Tap", std::vector<std::string>{"Canceled", "Press On-Off to start"}, 0, 1, 1, 0, kParamList);
    }
    // Bypasses the delay in mode 1 alone and returns that same state, so stepping on to mode 2 or
    // 3 lifts the bypass. Entries into mode 2 are counted so a test can tell how often the loop
    // was cleared.
    bool SetLoopMode(float m) override
    {
        mode = int(m);
        if (mode == 2)
            ++clears;
        bypass = (mode == 1);
        return mode == 1;
    }
    int GetLoopMode() override { return mode; }
    void Process(float**, float**, float*, float*, int) override {}
    void UpdateParameters(bool) override {}
    void Reset() override {}
    int mode = 0;
    int clears = 0;
};

// The delay reads the switch the other way round from the pedal: 0.5 turns it off, and nothing but
// exactly 0 turns it on.
TEST_F(Relations, DelayFootswitchOnlyExactlyZeroSwitchesOn)
{
    FakeDelay delay;
    delay.SetParameter(kFootswitchKey, 0.5f);
    EXPECT_TRUE(delay.IsBypassed());
    delay.SetParameter(kFootswitchKey, 0.0f);
    EXPECT_FALSE(delay.IsBypassed());
    EXPECT_EQ(delay.SetParameter(ParamKey(7), 0.5f), "");   // beyond the delay's keys
}

TEST_F(Relations, DelayLooperSteps)
{
    FakeDelay delay;
    // Armed first so that starting the looper has something to cancel.
    delay.SetParameter(ParamKey(6), 1.0f);   // tap armed
    delay.SetParameter(ParamKey(2), 1.0f);   // Decay at maximum: looper on
    EXPECT_EQ(delay.mode, 1);
    EXPECT_TRUE(delay.IsBypassed());
    EXPECT_EQ(delay.GetParameter(ParamKey(6))->normalizedValue, 0.0);   // Tap "Canceled"
    // Each press sends the same value, so the change must come from the current mode: 1 to 2, 2 to
    // 3, then back to 1. Mode 2 is entered once, which makes one clear.
    int modes[3];
    for (int& m : modes) {
        delay.SetParameter(kFootswitchKey, 1.0f);
        m = delay.mode;
    }
    EXPECT_EQ(modes[0], 2);
    EXPECT_EQ(modes[1], 3);
    EXPECT_EQ(modes[2], 1);
    EXPECT_EQ(delay.clears, 1);

    // While the looper runs "Tap" keeps its value.
    delay.SetParameter(ParamKey(6), 1.0f);
    EXPECT_EQ(delay.GetParameter(ParamKey(6))->normalizedValue, 0.0);

    delay.SetParameter(ParamKey(2), 0.5f);   // looper off
    EXPECT_EQ(delay.mode, 0);
    EXPECT_FALSE(delay.IsBypassed());
}

TEST_F(Relations, DelayTempoNoticeAndTap)
{
    FakeDelay delay;
    EXPECT_EQ(delay.SetParameter(ParamKey(1), 0.5f), "");
    delay.SetParameter(ParamKey(5), 1.0f / 8.0f);   // "1/1"
    EXPECT_EQ(delay.SetParameter(ParamKey(1), 0.5f), "Tempo: 140.0 bpm (Sync !)");

    // Tempo stands at 140 from the step above, so the 120 found after two taps 500 ms apart was
    // written by the taps.
    delay.SetParameter(ParamKey(6), 1.0f);
    Tap(delay, 100);
    Tap(delay, 600);
    EXPECT_DOUBLE_EQ(delay.GetParameter(ParamKey(1))->value, 120.0);
    EXPECT_FALSE(delay.IsBypassed());
}

} // namespace
