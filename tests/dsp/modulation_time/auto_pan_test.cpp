/*
 * Feeds constant signals through the auto pan, so that each output sample divided by its input is
 * the gain at that frame. Make builds a pedal with a chosen swing, centre and input mode, and
 * RunConstant returns both output sides. The tests cover the gains without swing, the default
 * sweep, an off-centre sweep and the reported peaks.
 */
#include "dsp/modulation_time/AutoPanDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Parameter indices handed to kit::SetReal, so their order has to match the pedal's own.
enum { kWaveShape, kTempo, kCenter, kStereo, kSyncCoeff, kTap };

struct Pan {
    std::vector<float> left, right;
};

Pan RunConstant(CBRVAutoPanDSP& pedal, float l, float r, size_t frames)
{
    auto out = kit::Run(pedal, {kit::Dc(l, frames), kit::Dc(r, frames)}, 300);
    return {out.out.left, out.out.right};
}

std::unique_ptr<CBRVAutoPanDSP> Make(double stereo, double center, bool stereoMode)
{
    auto pedal = std::make_unique<CBRVAutoPanDSP>(44100, 256);
    pedal->fullUpdateNeeded = true;
    pedal->stereoMode = stereoMode;
    kit::SetReal(*pedal, kStereo, stereo);
    kit::SetReal(*pedal, kCenter, center);
    return pedal;
}

TEST(AutoPan, StartsInTheMonoSumMode)
{
    CBRVAutoPanDSP pedal(44100, 256);
    EXPECT_FALSE(pedal.stereoMode);
}

// Without swing the gains are fixed: left 1 - center/100, right 1 + center/100.
TEST(AutoPan, FixedGainsWithoutSwing)
{
    struct Case { double center; bool stereoMode; float l, r; float outL, outR; };
    const Case cases[] = {
        {0, true, 0.5f, -0.25f, 0.5f, -0.25f},        // an identity
        {0, false, 0.5f, -0.25f, 0.125f, 0.125f},     // the halved sum on both sides
        {-40, true, 0.5f, 0.5f, 0.7f, 0.3f},           // left 1.4, right 0.6
        {-40, false, 0.5f, 0.25f, 0.525f, 0.225f},
        {40, true, 0.5f, 0.5f, 0.3f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.center << (c.stereoMode ? " stereo" : " mono"));
        auto pedal = Make(0, c.center, c.stereoMode);
        Pan p = RunConstant(*pedal, c.l, c.r, 2000);
        for (size_t n = 0; n < p.left.size(); ++n) {
            ASSERT_NEAR(p.left[n], c.outL, 1e-6) << n;
            ASSERT_NEAR(p.right[n], c.outR, 1e-6) << n;
        }
    }
    // Both gains are exactly 1 here, so the noise has to come back bit for bit, not just within a
    // tolerance.
    auto identity = Make(0, 0, true);
    kit::Stereo noise{kit::Noise(1000, 1, 3), kit::Noise(1000, 1, 4)};
    auto r = kit::Run(*identity, noise, 256);
    EXPECT_EQ(r.out.left, noise.left);
    EXPECT_EQ(r.out.right, noise.right);
}

// "Default": a triangle at 100 BPM with full swing starts hard left (2 : 0)
// and is hard right (0 : 2) 0.3 s later; the gains always add up to 2.
TEST(AutoPan, DefaultSwingsFromLeftToRightInHalfACycle)
{
    CBRVAutoPanDSP pedal(44100, 256);
    pedal.fullUpdateNeeded = true;
    Pan p = RunConstant(pedal, 1, 1, 13300);
    EXPECT_EQ(p.left[0], 2.0f);
    EXPECT_EQ(p.right[0], 0.0f);
    // 100 BPM is a 0.6 s cycle, so half of it is 0.3 x 44100 = 13230 frames.
    const size_t half = 13230;
    EXPECT_NEAR(p.left[half], 0.0f, 2e-3);
    EXPECT_NEAR(p.right[half], 2.0f, 2e-3);
    EXPECT_NEAR(p.left[half / 2], 1.0f, 2e-3);
    for (size_t n = 0; n < p.left.size(); ++n)
        ASSERT_NEAR(p.left[n] + p.right[n], 2.0f, 1e-6) << n;
}

TEST(AutoPan, OffCentreFullSwingInvertsOneSide)
{
    // Centre 40 sets the gains to 0.6 and 1.4, and full swing adds or subtracts 1: left runs from
    // 1.6 to -0.4, right from 0.4 to 2.4. The negative gain is expected and not clamped.
    auto pedal = Make(100, 40, true);
    Pan p = RunConstant(*pedal, 1, 1, 13230 + 1);
    EXPECT_NEAR(p.left[0], 1.6f, 1e-6);
    EXPECT_NEAR(p.right[0], 0.4f, 1e-6);
    EXPECT_NEAR(p.left[13230], -0.4f, 2e-3);
    EXPECT_NEAR(p.right[13230], 2.4f, 2e-3);
}

TEST(AutoPan, EachOutputPeakFollowsItsOwnSide)
{
    auto pedal = Make(100, 0, true);
    auto r = kit::Run(*pedal, {kit::Dc(0.5f, 256), kit::Dc(0.25f, 256)}, 256);
    EXPECT_EQ(r.inPeaks[0], 0.5f);
    EXPECT_EQ(r.inPeaks[1], 0.25f);
    EXPECT_EQ(r.outPeaks[0], 1.0f);    // left gain 2 at the start
    EXPECT_EQ(r.outPeaks[1], kit::PeakAbs(r.out.right));
    // The right gain climbs from 0 by 2 in 13230 frames, so after 255 frames the peak is about
    // 0.25 x 0.0385 = 0.0096.
    EXPECT_LT(r.outPeaks[1], 0.01f);
}

} // namespace
