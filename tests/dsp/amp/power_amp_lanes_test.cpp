/*
 * Checks that the two-lane SSE version of the power amp gives the same bits as scalar evaluation.
 * The curve test sends a dense set of inputs through EvalCurveLanes and through scalar helpers
 * built on CurveRowIndex. The other two tests run ProcessStereo on whole signals, to show that the
 * lanes do not mix their settings and that the block size leaves no trace in the output. Channels
 * carry state between calls, so each render starts with new ones.
 */
#include "dsp/amp/PowerAmpGuitarDSP.h"
#include "dsp/amp/PowerAmpLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Comparing bit patterns tells 0.0 from -0.0 and lets equal NaNs match, neither of which == does.
uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Float inputs on and around every 1/256 step from beyond the tubes' low
// clamp to beyond their high one (every row edge of the three indexings),
// and the inputs no row covers.
std::vector<double> Inputs()
{
    const float inf = std::numeric_limits<float>::infinity();
    // These include values too large for a 32-bit int, such as 3e9, or that become so once scaled:
    // 1e9 * 32 no longer fits.
    const std::vector<float> specials = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::denorm_min(), -1e-40f, 1e9f, -1e9f, 3e9f, -3e9f};
    std::vector<double> v(specials.begin(), specials.end());
    // Multiples of 1/256 in this range are exact in float, so edges at multiples of 1/32 or at
    // whole numbers fall right on the grid. The neighbours on each side catch a comparison that is
    // off by one float.
    for (int k = -256 * 70; k <= 256 * 210; ++k) {
        const float m = float(k) / 256;
        for (float x : {std::nextafter(m, -inf), m, std::nextafter(m, inf)})
            v.push_back(x);
    }
    return v;
}

// The curves as the scalar code evaluates them, with their clamps.
double SplitterPath(double v, bool pathA)
{
    const int r = CurveRowIndex(v, 32, 0, 5, 16, 32);
    // NaN gets index -1 and so takes the low clamp. The clamps of the two paths are close but not
    // mirror images (-192.0067 against -192.22488), so they cannot be derived from each other.
    if (r < 0)
        return pathA ? double(141.77133f) : double(-192.22488f);
    if (r > 31)
        return pathA ? double(-192.0067f) : double(141.77165f);
    return EvalCurveRow(pathA ? kPhaseSplitterRows[r].pathA : kPhaseSplitterRows[r].pathB, v);
}

// The limits are passed in as floats widened to double; a plain double literal would differ in its
// low bits and fail the comparison.
double Tube(const CurveRow* rows, double low, double high, double v)
{
    return EvalCurve(rows, 64, CurveRowIndex(v, 1, 56, 2, 0, 64), v, low, high);
}

// Each lane gives what the scalar row lookup and its clamps give, bit for
// bit, with the two lanes on different rows.
template <int Rows>
void ExpectScalarResults(const char* name, const PaddedCurve<Rows>& curve, const CurveIndexing& indexing,
                         const std::function<double(double)>& scalar)
{
    const std::vector<double> in = Inputs();
    int failures = 0;
    // Stops after about five mismatches, since one wrong row would otherwise report thousands of
    // inputs.
    for (size_t i = 0; i < in.size() && failures < 5; ++i) {
        // Pairing the list with its own reverse puts the lanes far apart: -70 in one meets 210 in
        // the other. A lane that used its neighbour's row would give a wrong value.
        const double v[2] = {in[i], in[in.size() - 1 - i]};
        double lanes[2];
        // The inputs began as floats, so narrowing them again loses nothing. The lower two floats
        // carry the lanes.
        _mm_storeu_pd(lanes, EvalCurveLanes(curve, curve, indexing, _mm_setr_ps(float(v[0]), float(v[1]), 0, 0)));
        for (int k = 0; k < 2; ++k) {
            const double want = scalar(v[k]);
            if (Bits(lanes[k]) != Bits(want)) {
                ++failures;
                ADD_FAILURE() << name << " at " << v[k] << ": " << lanes[k] << " for " << want;
            }
        }
    }
}

} // namespace

TEST(PowerAmpLanes, CurvesMatchTheScalarLookupOnEveryRowEdge)
{
    ExpectScalarResults("splitter A", kPaddedSplitterA, kSplitterIndexing,
                        [](double v) { return SplitterPath(v, true); });
    ExpectScalarResults("splitter B", kPaddedSplitterB, kSplitterIndexing,
                        [](double v) { return SplitterPath(v, false); });
    ExpectScalarResults("EL34", kPaddedEL34, kTubeIndexing,
                        [](double v) { return Tube(kTubeEL34Rows, double(8.612871e-07f), double(0.84343332f), v); });
    ExpectScalarResults("6L6", kPadded6L6, kTubeIndexing,
                        [](double v) { return Tube(kTube6L6Rows, double(4.3225289e-05f), double(0.89545482f), v); });
    ExpectScalarResults("output", kPaddedOutput, kOutputIndexing, CPowerAmpChannel::OutputCurve);
}
// The lanes share no setting: each channel's output is what it is with the
// other channel set alike.
TEST(PowerAmpLanes, ChannelsKeepTheirOwnSettings)
{
    auto channel = [](uint32_t type, float presence, float volume) {
        CPowerAmpChannel c;
        c.SetType(type);
        c.SetPresence(presence);
        c.SetVolume(volume);
        return c;
    };
    std::vector<float> inL(2048), inR(2048);
    for (size_t n = 0; n < inL.size(); ++n) {
        inL[n] = float(0.8 * std::sin(0.031 * double(n)));
        inR[n] = float(0.3 * std::sin(0.007 * double(n)) + 0.2 * std::sin(0.19 * double(n)));
    }
    const size_t size = inL.size();
    std::vector<float> mixedL(size), mixedR(size), aloneL(size), aloneR(size), spare(size);
    CPowerAmpChannel l = channel(0, 0.2f, 80), r = channel(3, 0.9f, 35);
    CPowerAmpChannel::ProcessStereo(l, r, inL.data(), inR.data(), mixedL.data(), mixedR.data(), int(inL.size()));
    // The reference runs use the same settings and input in both lanes. Left is taken from the
    // first lane and right from the second, the places they had in the mixed run.
    CPowerAmpChannel l1 = channel(0, 0.2f, 80), l2 = channel(0, 0.2f, 80);
    CPowerAmpChannel::ProcessStereo(l1, l2, inL.data(), inL.data(), aloneL.data(), spare.data(), int(inL.size()));
    CPowerAmpChannel r1 = channel(3, 0.9f, 35), r2 = channel(3, 0.9f, 35);
    CPowerAmpChannel::ProcessStereo(r1, r2, inR.data(), inR.data(), spare.data(), aloneR.data(), int(inL.size()));
    EXPECT_EQ(std::memcmp(mixedL.data(), aloneL.data(), inL.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(mixedR.data(), aloneR.data(), inL.size() * sizeof(float)), 0);
    // Without a difference between left and right, the two checks above could pass even if the
    // lanes shared a setting.
    EXPECT_NE(std::memcmp(mixedL.data(), mixedR.data(), inL.size() * sizeof(float)), 0);
}

// The stages run a chunk apart; any split of the input into blocks, short or
// long, whole chunks or not, renders the same output.
TEST(PowerAmpLanes, OutputDoesNotDependOnTheBlockSize)
{
    auto render = [](int block) {
        // Both channels live through the whole render, so state left by one block is picked up by
        // the next.
        CPowerAmpChannel l, r;
        for (CPowerAmpChannel* c : {&l, &r}) {
            c->SetType(2);
            c->SetPresence(0.7f);
            c->SetVolume(90);
        }
        const int frames = 1500;
        std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
        for (int n = 0; n < frames; ++n) {
            inL[n] = float(0.9 * std::sin(0.05 * n) * std::exp(-0.002 * n));
            inR[n] = float(0.5 * std::sin(0.013 * n + 1));
        }
        for (int start = 0; start < frames; start += block) {
            // The last block is cut to what remains: with 37 frames per block, 40 blocks cover
            // 1480 frames and the last one takes 20.
            const int n = std::min(block, frames - start);
            CPowerAmpChannel::ProcessStereo(l, r, &inL[start], &inR[start], &outL[start], &outR[start], n);
        }
        // Right is appended to left so that one comparison covers both channels.
        outL.insert(outL.end(), outR.begin(), outR.end());
        return outL;
    };
    const std::vector<float> whole = render(1500);
    // The sizes sit on and beside 64 and 128, and 1 and 2 give the shortest calls. None but 1, 2
    // divides 1500 evenly, so the others also end on a short block.
    for (int block : {1, 2, 37, 63, 64, 65, 128, 129, 1000}) {
        const std::vector<float> split = render(block);
        EXPECT_EQ(std::memcmp(split.data(), whole.data(), whole.size() * sizeof(float)), 0) << block;
    }
}
