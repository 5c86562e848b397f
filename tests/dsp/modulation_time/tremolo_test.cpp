#include "dsp/modulation_time/TremoloDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { kTempo, kWaveShape, kDepth, kSyncCoeff, kTap };

struct Tremolo {
    Tremolo() { pedal.fullUpdateNeeded = true; }
    // Gain sequence: a constant input through the pedal, divided out.
    std::vector<float> Gains(size_t frames, float level = 0.5f)
    {
        auto r = kit::Run(pedal, {kit::Dc(level, frames), kit::Dc(-level, frames)}, 256);
        std::vector<float> g(frames);
        for (size_t n = 0; n < frames; ++n) {
            EXPECT_EQ(r.out.right[n], -r.out.left[n]);
            g[n] = r.out.left[n] / level;
        }
        return g;
    }
    CBRVTremoloDSP pedal{44100, 256};
};

// The gain swings between 1 - d and 1 + 0.4142 d around a centre 3 dB down:
// a triangle starts at the top and reaches the bottom half a period later.
TEST(Tremolo, DepthLawOnAConstantInput)
{
    for (double depth : {0.0, 21.0, 50.0, 100.0}) {
        SCOPED_TRACE(depth);
        Tremolo t;
        kit::SetReal(t.pedal, kDepth, depth);
        kit::SetReal(t.pedal, kTempo, 300);   // 5 Hz: 8820 samples a cycle
        auto g = t.Gains(8820);
        const double d = depth / 100;
        EXPECT_NEAR(g[0], 1 + 0.4142 * d, 1e-6);
        EXPECT_NEAR(*std::min_element(g.begin(), g.end()), 1 - d, 2e-4);
        EXPECT_NEAR(g[4410], 1 - d, 2e-4);
        EXPECT_NEAR(*std::max_element(g.begin(), g.end()), 1 + 0.4142 * d, 1e-6);
        // A linear swing: the middle of the way down is the centre 0.7071 + 0.2929 (1 - d).
        EXPECT_NEAR(g[2205], 0.7071 + 0.2929 * (1 - d), 2e-4);
    }
}

TEST(Tremolo, DepthZeroIsAnIdentityInEveryShape)
{
    CBRVTremoloDSP pedal(44100, 256);
    kit::SetReal(pedal, kDepth, 0);
    kit::Stereo in{kit::Noise(4096, 0.9, 7), kit::GuitarLike(44100, 4096)};
    for (int shape = 0; shape <= 4; ++shape) {
        kit::SetReal(pedal, kWaveShape, shape);
        auto r = kit::Run(pedal, in, 512);
        EXPECT_EQ(r.out.left, in.left) << shape;
        EXPECT_EQ(r.out.right, in.right) << shape;
    }
}

// Period of the gain in samples: distance between the first two tops of a
// triangle (the ramp is forced to exactly +1 there).
int MeasuredPeriod(const std::vector<float>& g)
{
    for (size_t n = 1; n < g.size(); ++n)
        if (g[n] == g[0])
            return int(n);
    return -1;
}

TEST(Tremolo, RateFromTempoOrFromHostTempoAndNote)
{
    struct Case { double tempoKnob; int note; double hostTempo; double hz; };
    const Case cases[] = {
        {300, 0, 120, 5},     // "Off": the "Tempo" knob in BPM
        {300, 3, 120, 2},     // "1/4": one cycle a beat
        {60, 5, 120, 4},      // "1/8"
        {60, 8, 90, 9},       // "1/16 T": 6 cycles a beat
        {500, 1, 150, 0.625}, // "1/1"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " at " << c.hostTempo);
        Tremolo t;
        kit::SetReal(t.pedal, kDepth, 100);
        kit::SetReal(t.pedal, kTempo, c.tempoKnob);
        kit::SetReal(t.pedal, kSyncCoeff, c.note);
        t.pedal.SetTempo(c.hostTempo);
        const double period = 44100 / c.hz;
        // The float ramp turns a step early at each end, and rounding drifts
        // a little over a long cycle of small steps.
        EXPECT_NEAR(MeasuredPeriod(t.Gains(size_t(period * 1.5))), period, 2.5 + period * 1e-4);
    }
}

TEST(Tremolo, DepthChangeKeepsTheCycleFullRecomputationRestartsIt)
{
    Tremolo t;
    kit::SetReal(t.pedal, kDepth, 100);
    auto g = t.Gains(1000);
    kit::SetReal(t.pedal, kDepth, 50);
    auto h = t.Gains(1);
    EXPECT_LT(h[0], 1.2f);   // mid-way down, not back at the top
    EXPECT_NEAR(h[0], 0.7071 + 0.2929 * 0.5 + (g[999] - 0.7071) * 0.5, 0.01);
    t.pedal.SetSampleRate(48000);
    EXPECT_NEAR(t.Gains(1)[0], 1 + 0.4142 * 0.5, 1e-6);
}

} // namespace
