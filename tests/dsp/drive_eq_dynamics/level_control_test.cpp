/*
 * Checks the level control pedal's stereo mix against formulas written out in the tests, mostly
 * for exact equality. A fresh pedal is built for each case, set up by preset name or parameter
 * position and fed known stereo input through kit::Run. Its output is then compared frame by
 * frame, at its last sample or by its peak. Gain, the two pans and the wide switch together reduce
 * to four weights, one from each input to each output.
 */
#include "dsp/drive_eq_dynamics/LevelControlDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Parameter positions, in the order of the value rows below: a row's index goes straight to
// SetReal as the position, so the two orders must change together.
enum { kGain, kLeft, kRight, kStereoMode };

using Mix = std::function<float(float l, float r)>;

// Arbitrary, unequal channels with both signs.
kit::Stereo AnyInput()
{
    // Different seeds and levels keep the channels distinct, so swapped or wrongly summed channels
    // show up.
    return {kit::Noise(512, 0.9, 11), kit::Noise(512, 0.7, 12)};
}

// A failing ASSERT leaves only this helper, so the caller's loop still goes on to its next case.
void ExpectMix(CBRVLevelControlDSP& alg, const Mix& left, const Mix& right)
{
    const kit::Stereo in = AnyInput();
    auto r = kit::Run(alg, in, 256);
    for (size_t n = 0; n < in.left.size(); ++n) {
        ASSERT_EQ(r.out.left[n], left(in.left[n], in.right[n])) << n;
        ASSERT_EQ(r.out.right[n], right(in.left[n], in.right[n])) << n;
    }
}

TEST(LevelControl, FactoryPresetsGiveTheirMixesExactly)
{
    // +12 dB, the exponent 12 / 20 rounded to float as the pedal stores it.
    const float gainIt = float(std::pow(10.0, double(0.6f)));
    const struct { const char* preset; Mix left, right; } cases[] = {
        {"Default", [](float l, float) { return l; }, [](float, float r) { return r; }},
        {"Gain It", [&](float l, float) { return float(double(gainIt) * l); },
         [&](float, float r) { return float(double(gainIt) * r); }},
        {"Wide Stereo", [](float l, float r) { return float(l - 0.5 * r); },
         [](float l, float r) { return float(r - 0.5 * l); }},
        {"Mono", [](float l, float r) { return float(0.5 * l + 0.5 * r); },
         [](float l, float r) { return float(0.5 * l + 0.5 * r); }},
        {"Both to L", [](float l, float r) { return float(double(l) + r); },
         [](float, float) { return 0.0f; }},
        {"Both to R", [](float, float) { return 0.0f; },
         [](float l, float r) { return float(double(l) + r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        CBRVLevelControlDSP alg(44100, 256);
        alg.LoadPresetByName(c.preset);
        ExpectMix(alg, c.left, c.right);
    }
}

TEST(LevelControl, WideModeWithOtherPans)
{
    // A pan of 0 sends its channel wholly left and 100 wholly right; wide mode then subtracts half
    // of the opposite output from each. For {0, 0, 0, 1} the panned pair is l + r and 0, so left
    // stays l + r and right becomes -0.5 (l + r).
    const struct { const char* what; std::vector<double> values; Mix left, right; } cases[] = {
        {"both to L, wide", {0, 0, 0, 1}, [](float l, float r) { return float(double(l) + r); },
         [](float l, float r) { return float(-0.5 * l - 0.5 * r); }},
        {"mono, wide", {0, 50, 50, 1}, [](float l, float r) { return float(0.25 * l + 0.25 * r); },
         [](float l, float r) { return float(0.25 * l + 0.25 * r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBRVLevelControlDSP alg(44100, 256);
        for (size_t i = 0; i < c.values.size(); ++i)
            kit::SetReal(alg, int(i), c.values[i]);
        ExpectMix(alg, c.left, c.right);
    }
}

// Each weight (share x gain, exact in double) times the sample, rounded to
// float, then the two products summed: checked bit for bit, signed zeros and
// overflow included, with weights that are floats and weights that are not.
TEST(LevelControl, EachProductRoundsOnceToFloatWhateverTheWeights)
{
    const float gainIt = float(std::pow(10.0, double(0.6f)));
    // The shares are rounded to float first, and the table takes their complements from the
    // rounded values in double; writing 0.37 there directly could change the last bit.
    const float shareL = float(1.0 - 37.0 / 100.0), shareR = float(81.0 / 100.0);
    // Weights are named input first, then output: rl carries the right input to the left output.
    // For pans 37 / 81 in wide mode, before the gain, ll = 0.63 - 0.5 x 0.37 = 0.445 and rl = 0.19
    // - 0.5 x 0.81 = -0.215.
    const struct { const char* what; std::vector<double> values; double ll, rl, lr, rr; } cases[] = {
        {"unity", {0, 0, 100, 0}, 1, 0, 0, 1},
        {"+12 dB", {12, 0, 100, 0}, gainIt, 0, 0, gainIt},
        {"+12 dB, mono", {12, 50, 50, 0}, 0.5 * gainIt, 0.5 * gainIt, 0.5 * gainIt, 0.5 * gainIt},
        {"+12 dB, pans 37 / 81", {12, 37, 81, 0}, double(shareL) * gainIt, (1.0 - shareR) * gainIt,
         (1.0 - shareL) * gainIt, double(shareR) * gainIt},
        {"+12 dB, pans 37 / 81, wide", {12, 37, 81, 1}, (1.5 * shareL - 0.5) * gainIt,
         (1.0 - 1.5 * shareR) * gainIt, (1.0 - 1.5 * shareL) * gainIt, (1.5 * shareR - 0.5) * gainIt},
    };
    kit::Stereo in = AnyInput();
    // Signed zeros against each other, and products past the float range.
    const float special[][2] = {{-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {9e8f, -9e8f}, {3e38f, 3e38f},
                                {-3e38f, 1e-3f}};
    for (size_t k = 0; k < std::size(special); ++k) {
        in.left[k] = special[k][0];
        in.right[k] = special[k][1];
    }
    // Float equality takes -0 and +0 as the same, so bit patterns are compared. At unity {-0, 0}
    // must sum to +0, but {-0, -0} to -0.
    auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBRVLevelControlDSP alg(44100, 256);
        for (size_t i = 0; i < c.values.size(); ++i)
            kit::SetReal(alg, int(i), c.values[i]);
        // An odd block leaves frames past the last group of four.
        auto r = kit::Run(alg, in, 255);
        for (size_t n = 0; n < in.left.size(); ++n) {
            const double l = in.left[n], x = in.right[n];
            // Each product is cast before the sum, so 3e38 at +12 dB already becomes infinite in
            // its own product.
            const float left = float(double(float(c.ll * l)) + double(float(c.rl * x)));
            const float right = float(double(float(c.lr * l)) + double(float(c.rr * x)));
            ASSERT_EQ(bits(r.out.left[n]), bits(left)) << n;
            ASSERT_EQ(bits(r.out.right[n]), bits(right)) << n;
        }
    }
}

TEST(LevelControl, GainInDecibelsMutesAtItsMinimum)
{
    const struct { double db; double linear; } cases[] = {
        {-60, 0}, {-59.5, 0.00105925}, {-6, 0.501187}, {12, 3.98107}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        CBRVLevelControlDSP alg(44100, 256);
        kit::SetReal(alg, kGain, c.db);
        kit::Stereo in{kit::Dc(0.5f, 64), kit::Dc(-0.25f, 64)};
        auto r = kit::Run(alg, in, 64);
        // The tolerance scales with the expected level and is zero at -60 dB: there the output
        // must be exactly zero, while -59.5 dB still passes about a thousandth.
        EXPECT_NEAR(r.out.left.back(), 0.5 * c.linear, 0.5 * c.linear * 1e-5);
        EXPECT_NEAR(r.out.right.back(), -0.25 * c.linear, 0.25 * c.linear * 1e-5);
        // The input meters follow the input even while the output is muted.
        EXPECT_EQ(r.inPeaks[0], 0.5f);
        EXPECT_EQ(r.inPeaks[1], 0.25f);
        EXPECT_EQ(r.outPeaks[0], kit::PeakAbs(r.out.left));
        EXPECT_EQ(r.outPeaks[1], kit::PeakAbs(r.out.right));
    }
}

TEST(LevelControl, MutedThroughTheHostsLowestNormalizedValue)
{
    CBRVLevelControlDSP alg(44100, 256);
    // Goes through the normalized scale instead of setting -60 dB directly: 0.0 has to land on the
    // muting minimum, since a value slightly above it would leave a faint signal.
    kit::SetNormalized(alg, kGain, 0.0);
    auto r = kit::Run(alg, AnyInput(), 256);
    EXPECT_EQ(kit::PeakAbs(r.out.left), 0.0f);
    EXPECT_EQ(kit::PeakAbs(r.out.right), 0.0f);
    EXPECT_GT(r.inPeaks[0], 0.0f);
}

} // namespace
