// Delay-line allocation that fails: the chorus and flanger pedals keep the
// lines they have, or pass the input through while they have none; no
// exception leaves them. The failure is staged by this test program's own
// global allocation functions (every non-aligned form, so that no pointer
// from one family meets the other's release), which refuse chosen
// allocations by size.
#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/ChorusDSP.h"
#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/FlangerDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

namespace {
// While `refusals` is above 0, allocations of exactly `refusedSize` bytes
// after the first `passes` of them throw.
std::atomic<size_t> refusedSize{0};
std::atomic<int> passes{0};
std::atomic<int> refusals{0};
} // namespace

// malloc and free underneath, which the compiler would flag as a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    if (refusals.load() > 0 && size == refusedSize.load()) {
        if (passes.load() > 0) {
            --passes;
        } else {
            --refusals;
            throw std::bad_alloc();
        }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct Refusal {
    Refusal(size_t size, int skip)
    {
        refusedSize = size;
        passes = skip;
        refusals = 1;
    }
    ~Refusal() { refusals = 0; }
};

struct LinePedal {
    const char* name;
    std::function<CBRVDSPAlgInterface*(double)> create;
    std::function<const CSweptDelayLines&(CBRVDSPAlgInterface&)> lines;
    int32_t length44k, length96k;
};

template <class Pedal>
LinePedal Entry(const char* name, int32_t length44k, int32_t length96k)
{
    return {name, [](double rate) { return new Pedal(rate, 256); },
            [](CBRVDSPAlgInterface& p) -> const CSweptDelayLines& { return static_cast<Pedal&>(p).core.lines; },
            length44k, length96k};
}

std::vector<LinePedal> Pedals()
{
    return {Entry<CBRVChorusDSP>("chorus", 357, 778), Entry<CBRVChorusBassDSP>("bass chorus", 357, 778),
            Entry<CBRVFlangerDSP>("flanger", 573, 1248), Entry<CBRVFlangerBassDSP>("bass flanger", 573, 1248)};
}

size_t Bytes(int32_t length) { return size_t(length) * sizeof(float); }

// Either line of the pair may be the one refused.
TEST(LineAllocation, WithoutLinesThePedalPassesTheInputThrough)
{
    for (const auto& pedal : Pedals()) {
        for (int skip : {0, 1}) {
            SCOPED_TRACE(testing::Message() << pedal.name << ", line " << skip);
            std::unique_ptr<CBRVDSPAlgInterface> p;
            {
                Refusal refusal(Bytes(pedal.length44k), skip);
                ASSERT_NO_THROW(p.reset(pedal.create(44100)));
            }
            EXPECT_FALSE(pedal.lines(*p).HasLines());
            const kit::Stereo in{kit::Noise(1000, 0.9, 1), kit::Noise(1000, 0.9, 2)};
            auto r = kit::Run(*p, in, 256);
            EXPECT_EQ(r.out.left, in.left);
            EXPECT_EQ(r.out.right, in.right);
            EXPECT_EQ(r.outPeaks[0], r.inPeaks[0]);
            // The next full recomputation tries again.
            p->SetSampleRate(96000);
            r = kit::Run(*p, in, 256);
            EXPECT_EQ(pedal.lines(*p).length, pedal.length96k);
            EXPECT_NE(r.out.left, in.left);
        }
    }
}

TEST(LineAllocation, AFailedResizeKeepsTheLinesInUse)
{
    for (const auto& pedal : Pedals()) {
        for (int skip : {0, 1}) {
            SCOPED_TRACE(testing::Message() << pedal.name << ", line " << skip);
            std::unique_ptr<CBRVDSPAlgInterface> p(pedal.create(44100));
            const kit::Stereo in{kit::GuitarLike(44100, 3000), kit::Noise(3000, 0.5, 3)};
            kit::Run(*p, in, 256);
            const float* before = pedal.lines(*p).line[0];
            p->SetSampleRate(96000);
            {
                Refusal refusal(Bytes(pedal.length96k), skip);
                float* channels[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
                std::vector<float> l(256), r(256);
                float* outputs[2] = {l.data(), r.data()};
                float ip[2], op[2];
                ASSERT_NO_THROW(p->Process(channels, outputs, ip, op, 256));
            }
            const CSweptDelayLines& lines = pedal.lines(*p);
            EXPECT_EQ(lines.line[0], before);
            EXPECT_EQ(lines.length, pedal.length44k);
            EXPECT_LT(lines.writePos, lines.length);
            EXPECT_LT(lines.CentreDelay(), lines.length);
            EXPECT_FALSE(p->fullUpdateNeeded);
            auto r = kit::Run(*p, in, 256);
            EXPECT_TRUE(kit::AllFinite(r.out.left));
            EXPECT_TRUE(kit::AllFinite(r.out.right));
        }
    }
}

} // namespace
