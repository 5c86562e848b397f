// The frame every pedal's Process runs in, over every registered pedal: frame
// counts a host should never pass, and the caller's floating-point mode.
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

class ProcessFrame : public ::testing::TestWithParam<const kit::PedalInfo*> {
protected:
    std::unique_ptr<CBRVDSPAlgInterface> Create() { return kit::Create(*GetParam(), 44100, 256); }
};

TEST_P(ProcessFrame, NegativeFrameCountsTouchNoBuffer)
{
    auto alg = Create();
    constexpr float kCanary = 0.25f;
    std::vector<float> l(64, kCanary), r(64, kCanary), ol(64, kCanary), orr(64, kCanary);
    // Pointers into the middle: a write before them would land in the canary.
    float* ins[2] = {l.data() + 32, r.data() + 32};
    float* outs[2] = {ol.data() + 32, orr.data() + 32};
    float inPeaks[2] = {9, 9}, outPeaks[2] = {9, 9};
    for (int frames : {-1, -5, -1000000}) {
        alg->Process(ins, outs, inPeaks, outPeaks, frames);
        for (const auto* v : {&l, &r, &ol, &orr})
            EXPECT_EQ(std::count(v->begin(), v->end(), kCanary), 64) << frames << " frames";
        EXPECT_EQ(inPeaks[0] + inPeaks[1] + outPeaks[0] + outPeaks[1], 0.0f);
    }
    // Still a working pedal afterwards.
    const kit::Stereo in{kit::GuitarLike(44100, 2048), kit::GuitarLike(44100, 2048)};
    const kit::Stereo out = kit::Run(*alg, in, 256).out;
    EXPECT_TRUE(kit::AllFinite(out.left) && kit::AllFinite(out.right));
}

#if defined(__SSE__)
// The pedal flushes subnormal numbers while it runs; the caller's own mode,
// with or without flushing, is what it finds again on every way out.
TEST_P(ProcessFrame, CallerFloatingPointModeIsKept)
{
    constexpr unsigned kControlBits = 0xFFC0;   // DAZ, masks, rounding, FTZ
    const unsigned original = _mm_getcsr();
    for (unsigned callerMode : {original & ~0x8040u, original | 0x8040u}) {
        auto alg = Create();
        std::vector<float> a = kit::GuitarLike(44100, 5000), b = a, c(a.size()), d(a.size());
        float peaks[4];
        auto check = [&](const char* path) {
            EXPECT_EQ(_mm_getcsr() & kControlBits, callerMode & kControlBits) << path;
            _mm_setcsr(callerMode);
        };
        _mm_setcsr(callerMode);
        float* ins[2] = {a.data(), b.data()};
        float* outs[2] = {c.data(), d.data()};
        alg->Process(ins, outs, peaks, peaks + 2, 256);
        check("a block");
        alg->Process(ins, outs, peaks, peaks + 2, 0);
        check("no frames");
        float* shared[2] = {a.data(), a.data()};
        float* sharedOut[2] = {a.data(), d.data()};
        alg->Process(shared, sharedOut, peaks, peaks + 2, 5000);
        check("a large block whose input is also an output");
        a[17] = std::numeric_limits<float>::quiet_NaN();
        alg->Process(ins, outs, peaks, peaks + 2, 256);
        check("a block holding NaN");
        alg->SetParameter(kFootswitchKey, 1.0f);
        alg->Process(ins, outs, peaks, peaks + 2, 256);
        check("switched off");
        _mm_setcsr(original);
    }
}
#endif

std::vector<const kit::PedalInfo*> AllPedals()
{
    std::vector<const kit::PedalInfo*> pedals;
    for (const auto& p : kit::RegisteredPedals())
        pedals.push_back(&p);
    return pedals;
}

std::string PedalName(const ::testing::TestParamInfo<const kit::PedalInfo*>& info)
{
    return info.param->name;
}

INSTANTIATE_TEST_SUITE_P(Pedals, ProcessFrame, ::testing::ValuesIn(AllPedals()), PedalName);

} // namespace
