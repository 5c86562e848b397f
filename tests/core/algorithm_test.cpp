/*
 * Checks the algorithm base through a small test pedal: its parameters, presets and cursors first,
 * then what Process promises about peaks, bypass, recomputation, shared buffers and bad samples.
 * Block supplies separate input and output buffers and the peak arrays, and the tests compare
 * these and the pedal's counters after a run. Several tests run one block first, because
 * construction loads a preset and so leaves a recomputation waiting.
 */
#include "tests/core/test_pedal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The pointer arrays are set from the vectors, which must therefore be declared before them. A
// test may refill a vector at its size but not grow it, and a Block must not be copied, or the
// pointers would refer to other storage.
struct Block {
    explicit Block(int frames) : left(frames), right(frames), outLeft(frames), outRight(frames) {}
    std::vector<float> left, right, outLeft, outRight;
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    // A peak is a magnitude, so -1 shows that Process has not written it, which a starting 0 would
    // hide.
    float inPeaks[2] = {-1, -1};
    float outPeaks[2] = {-1, -1};
    void Run(CBRVDSPAlgInterface& alg, int frames)
    {
        alg.Process(in, out, inPeaks, outPeaks, frames);
    }
};

TEST(Algorithm, ConstructionLoadsDefault)
{
    CTestPedal pedal(44100, 512);
    ASSERT_NE(pedal.GetCurrentPreset(), nullptr);
    EXPECT_EQ(pedal.GetCurrentPreset()->GetName(), "Default");
    EXPECT_EQ(pedal.GetParameter(ParamKey(2))->GetValue(), 120);
    EXPECT_EQ(pedal.CountParameters(), 5);
    EXPECT_EQ(pedal.CountFactoryPresets(), 3);
    EXPECT_EQ(pedal.GetName(true), "TP");
    EXPECT_EQ(pedal.GetName(false), "TP - Test Pedal");
    EXPECT_EQ(pedal.GetTempo(), 120);
    EXPECT_FALSE(pedal.IsBypassed());
    // There are no peak arrays to point at before the first Process call.
    EXPECT_EQ(pedal.GetLastPeaks().first, nullptr);
    EXPECT_EQ(pedal.fourCharId, 0x74707531u);
}

TEST(Algorithm, CursorsWalkInKeyOrderAfterRewind)
{
    CTestPedal pedal(44100, 512);
    // An odd starting value shows that a call returning null leaves the key alone.
    int key = -7;
    EXPECT_EQ(pedal.GetNextParameter(&key), nullptr);   // never rewound
    EXPECT_EQ(key, -7);
    pedal.ResetCursors();
    std::vector<int> keys;
    while (pedal.GetNextParameter(&key))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<int>{ParamKey(0), ParamKey(1), ParamKey(2), ParamKey(3), ParamKey(4)}));
    EXPECT_EQ(pedal.GetNextParameter(&key), nullptr);
    // ResetCursors rewound the preset cursor too, so it starts at the first preset although the
    // parameter cursor has run to its end.
    CPresetRecord* first = pedal.GetNextPreset(&key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(first->GetName(), "Default");
}

TEST(Algorithm, FindAndLoadPresets)
{
    CTestPedal pedal(44100, 512);
    int key = -1;
    // The search minds upper and lower case, and a failed one does not write the key.
    EXPECT_EQ(pedal.GetParameterByName("tempo", &key), nullptr);
    EXPECT_EQ(key, -1);
    EXPECT_NE(pedal.GetParameterByName("Tempo", &key), nullptr);
    EXPECT_EQ(key, ParamKey(2));

    pedal.LoadPreset(1);
    EXPECT_EQ(pedal.GetCurrentPreset()->GetName(), "Loud");
    EXPECT_EQ(pedal.GetParameter(ParamKey(1))->GetValue(), 5);

    // A record of the wrong length, an unknown key or name change nothing.
    pedal.LoadPresetByName("Short");
    pedal.LoadPreset(42);
    pedal.LoadPresetByName("Nope");
    EXPECT_EQ(pedal.GetCurrentPreset()->GetName(), "Loud");
    EXPECT_EQ(pedal.GetParameter(ParamKey(0))->GetValue(), 2);
}

TEST(Algorithm, PresetValuesAreFloats)
{
    CTestPedal pedal(44100, 512);
    pedal.AddPreset(new CPresetRecord("Tenth", {0.1f, 1, 120, 0, 0}, false));
    pedal.LoadPresetByName("Tenth");
    // 0.1f widened to double is not the double 0.1, so the expected value must pass through float
    // as well.
    EXPECT_EQ(pedal.GetParameter(ParamKey(0))->value, double(0.1f));
    EXPECT_EQ(pedal.CountFactoryPresets(), 3);
}

TEST(Algorithm, AddPresetTakesNextKey)
{
    CTestPedal pedal(44100, 512);
    pedal.AddPreset(new CPresetRecord("A", {}, false));
    pedal.AddPreset(new CPresetRecord("B", {}, false));
    // Keys follow one another: B has 4 and C then gets 5.
    EXPECT_EQ(pedal.GetPreset(4)->GetName(), "B");
    pedal.AddPreset(new CPresetRecord("C", {}, false));
    EXPECT_EQ(pedal.GetPreset(5)->GetName(), "C");
}

TEST(ProcessContract, BypassCopiesInputAndPeaks)
{
    CTestPedal pedal(44100, 512);
    pedal.SetParameter(kFootswitchKey, 1.0f);
    Block b(3);
    b.right = {0.1f, -0.5f, 0.2f};
    b.Run(pedal, 3);
    EXPECT_EQ(b.outRight, b.right);
    EXPECT_EQ(b.inPeaks[0], 0);
    // The peak comes from the -0.5 sample, so it is the largest magnitude and not the largest
    // value.
    EXPECT_EQ(b.inPeaks[1], 0.5f);
    EXPECT_EQ(b.outPeaks[1], 0.5f);
    auto peaks = pedal.GetLastPeaks();
    // The pedal hands back the caller's own arrays and not copies, so they must outlive their use.
    EXPECT_EQ(peaks.first, b.inPeaks);
    EXPECT_EQ(peaks.second, b.outPeaks);
}

TEST(ProcessContract, ChangesWhileBypassedRecomputeOnceWhenSwitchedOn)
{
    CTestPedal pedal(44100, 512);
    Block b(4);
    b.Run(pedal, 4);   // consumes the construction's preset load
    int before = pedal.partialUpdates;
    pedal.SetParameter(kFootswitchKey, 1.0f);
    pedal.SetParameter(ParamKey(0), 0.25f);
    pedal.SetParameter(ParamKey(1), 0.5f);
    pedal.SetParameter(ParamKey(2), 0.5f);
    b.Run(pedal, 4);
    // Changes made in bypass stay waiting, and the block run in bypass recomputes nothing.
    EXPECT_EQ(pedal.partialUpdates, before);
    pedal.SetParameter(kFootswitchKey, 0.0f);
    b.Run(pedal, 4);
    b.Run(pedal, 4);
    // Three parameter changes cost one recomputation in the first block, and the second finds
    // nothing left to do. A setting of 0.25 gives gain 0.5, just as 1.0 gives 2.
    EXPECT_EQ(pedal.partialUpdates, before + 1);
    EXPECT_EQ(pedal.gain, 0.5f);
}

TEST(ProcessContract, RecomputeFirstVariantUpdatesWhileBypassed)
{
    CTestPedal pedal(44100, 512, true);
    pedal.SetParameter(kFootswitchKey, 1.0f);
    pedal.SetSampleRate(48000);
    pedal.SetParameter(ParamKey(0), 0.25f);
    Block b(2);
    b.Run(pedal, 2);
    // The sample rate and the parameter change are both served by one full update, although the
    // pedal is bypassed.
    EXPECT_EQ(pedal.fullUpdates, 1);
    EXPECT_EQ(pedal.gain, 0.5f);
    EXPECT_FALSE(pedal.fullUpdateNeeded);
    EXPECT_FALSE(pedal.parametersChanged);
}

TEST(ProcessContract, ZeroFramesLeavesPeaksAtZero)
{
    CTestPedal pedal(44100, 512);
    Block b(1);
    b.Run(pedal, 0);
    EXPECT_EQ(b.inPeaks[0], 0);
    EXPECT_EQ(b.inPeaks[1], 0);
    EXPECT_EQ(b.outPeaks[0], 0);
    EXPECT_EQ(b.outPeaks[1], 0);
}

TEST(ProcessContract, InPlaceBuffersMeasureInputBeforeOutput)
{
    for (bool bypassed : {false, true}) {
        CTestPedal pedal(44100, 512);
        pedal.SetParameter(ParamKey(0), 1.0f);   // gain 2
        pedal.SetParameter(kFootswitchKey, bypassed ? 1.0f : 0.0f);
        std::vector<float> left = {0.25f, -0.5f}, right = {0.1f, 0.2f};
        float* io[2] = {left.data(), right.data()};
        float inPk[2], outPk[2];
        // Input and output are the same memory. Were the input peak taken after processing, it
        // would read 1.0 here instead of 0.5 when the gain of 2 is applied.
        pedal.Process(io, io, inPk, outPk, 2);
        EXPECT_EQ(inPk[0], 0.5f);
        EXPECT_EQ(outPk[0], bypassed ? 0.5f : 1.0f);
        EXPECT_EQ(left[1], bypassed ? -0.5f : -1.0f);
    }
}

// The call asks for 2048 frames with a block size of 16; the last sample shows that processing
// reached the end.
TEST(ProcessContract, FramesBeyondBlockSizeAreProcessed)
{
    CTestPedal pedal(44100, 16);
    Block b(2048);
    b.left.assign(2048, 0.5f);
    b.Run(pedal, 2048);
    EXPECT_EQ(b.outLeft[2047], 0.5f);
}

// A change that another thread makes while the audio thread recomputes lands
// after the recomputation read the values and before it clears the flag.
TEST(ProcessContract, AChangeDuringTheRecomputationIsKeptForTheNextBlock)
{
    // Plays the other thread's part in one thread: it reads the gain, changes the parameter, then
    // clears the flags, which is the worst order for the change.
    struct RacedPedal : CTestPedal {
        RacedPedal() : CTestPedal(44100, 16) {}
        void UpdateParameters(bool full) override
        {
            gain = float(GetParameter(ParamKey(0))->GetValue());
            if (!full && raceOnce) {
                // Cleared first, so that the next recomputation runs without a race.
                raceOnce = false;
                GetParameter(ParamKey(0))->SetValue(0.25);
            }
            fullUpdateNeeded = false;
            parametersChanged = false;
        }
        bool raceOnce = false;
    } pedal;
    Block b(4);
    b.left.assign(4, 1.0f);
    b.Run(pedal, 4);
    pedal.SetParameter(ParamKey(0), 1.0f);   // gain 2
    pedal.raceOnce = true;
    b.Run(pedal, 4);
    EXPECT_EQ(b.outLeft[0], 2.0f);
    // UpdateParameters cleared the flag, so Process itself must have noticed the late change and
    // set it again.
    EXPECT_TRUE(pedal.parametersChanged);
    b.Run(pedal, 4);
    EXPECT_EQ(b.outLeft[0], 0.25f);
    EXPECT_FALSE(pedal.parametersChanged);
}

} // namespace

// The peak scan runs in strides of sixteen and four samples with a scalar
// tail: a loud or bad sample in any position of any of them counts.
TEST(ProcessContract, PeaksAndBadSamplesCountInEveryPosition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1 and 3 use the tail alone, 15 is three fours and a tail of three, 17 is one sixteen and one
    // sample, and 67 is four sixteens and three.
    for (int frames : {1, 3, 4, 15, 16, 17, 35, 64, 67}) {
        for (int at = 0; at < frames; ++at) {
            for (float odd : {-0.9f, nan, -inf, 2e9f}) {
                CTestPedal pedal(44100, 128);
                Block b(frames);
                for (int i = 0; i < frames; ++i) {
                    // The sine stays within 0.25, so -0.9 stands out as the peak wherever it is
                    // placed.
                    b.left[i] = 0.25f * std::sin(0.3f * float(i));
                    b.right[i] = -0.5f;
                }
                b.left[at] = odd;
                float expected = 0;
                // NaN is left out of the expected peak, while an infinite sample makes it
                // infinite.
                for (float v : b.left)
                    expected = std::isnan(v) ? expected : std::max(expected, std::fabs(v));
                b.Run(pedal, frames);
                // Written as a negation because comparisons with NaN are false: NaN, -inf and 2e9
                // count as bad, -0.9 does not.
                const bool bad = !(std::fabs(odd) <= 1e9f);
                SCOPED_TRACE(::testing::Message() << frames << " frames, " << odd << " at " << at);
                EXPECT_EQ(b.inPeaks[0], expected);
                EXPECT_EQ(b.inPeaks[1], 0.5f);
                EXPECT_EQ(pedal.resets, bad ? 1 : 0);
            }
        }
    }
}
