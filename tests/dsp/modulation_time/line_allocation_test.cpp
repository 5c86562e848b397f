// Delay-line allocation of the time pedals. When it fails, the pedals keep
// the lines they have, or pass the input through while they have none; no
// exception leaves them. A restart at an unchanged rate, and automation,
// allocate nothing. This test program's own global allocation functions
// (every non-aligned form, so that no pointer from one family meets the
// other's release) count allocations and refuse chosen ones by size.
#include "dsp/modulation_time/BPMDelayDSP.h"
#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/ChorusDSP.h"
#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/FlangerDSP.h"
#include "dsp/modulation_time/ReverbDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

namespace {
// While `refusals` is above 0, allocations of exactly `refusedSize` bytes
// after the first `passes` of them throw.
std::atomic<size_t> refusedSize{0};
std::atomic<int> passes{0};
std::atomic<int> refusals{0};
std::atomic<long> allocations{0};
} // namespace

// malloc and free underneath, which the compiler would flag as a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    ++allocations;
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

// ---- the BPM delay -----------------------------------------------------------

// Each stage holds six seconds at 44100 Hz (each long line twice that); any
// one of the six refused fails the set.
TEST(LineAllocation, BPMDelayWithoutLinesPassesTheInputThroughUntilTheNextRate)
{
    const size_t stage = 264600 * sizeof(float);
    for (auto refused : {std::pair<size_t, int>{stage, 0}, {stage, 3}, {2 * stage, 1}}) {
        SCOPED_TRACE(testing::Message() << refused.first << " bytes, skip " << refused.second);
        std::unique_ptr<CBRVBPMDelayDSP> d;
        {
            Refusal refusal(refused.first, refused.second);
            ASSERT_NO_THROW(d.reset(new CBRVBPMDelayDSP(44100, 256)));
        }
        EXPECT_EQ(d->lines[0], nullptr);
        const kit::Stereo in{kit::Noise(3000, 0.5, 17), kit::Noise(3000, 0.5, 18)};
        auto r = kit::Run(*d, in, 256);
        EXPECT_EQ(r.out.left, in.left);
        EXPECT_EQ(r.out.right, in.right);
        d->SetSampleRate(48000);
        kit::Run(*d, in, 256);
        EXPECT_NE(d->lines[0], nullptr);
        EXPECT_EQ(d->capacity, 288000);
    }
}

TEST(LineAllocation, BPMDelayKeepsItsLinesWhenANewRateRefusesThem)
{
    auto d = std::make_unique<CBRVBPMDelayDSP>(44100, 256);
    kit::SetReal(*d, 1, 1200);   // "Tempo": 20 ms
    const kit::Stereo in{kit::Noise(6000, 0.5, 19), kit::Noise(6000, 0.5, 20)};
    kit::Run(*d, in, 256);
    float* const before = d->lines[0];
    d->SetSampleRate(96000);
    kit::Stereo out;
    {
        Refusal refusal(576000 * sizeof(float), 2);
        out = kit::Run(*d, in, 256).out;
    }
    EXPECT_EQ(d->lines[0], before);
    EXPECT_EQ(d->capacity, 264600);
    EXPECT_EQ(d->stageLength, 1920);
    EXPECT_TRUE(kit::AllFinite(out.left));
    EXPECT_NE(out.left, in.left);   // still echoing
}

// ---- no allocation on the audio thread ---------------------------------------

struct TimePedal {
    const char* name;
    std::function<CBRVDSPAlgInterface*(double)> create;
};

template <class Pedal>
TimePedal Time(const char* name)
{
    return {name, [](double rate) -> CBRVDSPAlgInterface* { return new Pedal(rate, 256); }};
}

std::vector<TimePedal> TimePedals()
{
    return {Time<CBRVChorusDSP>("chorus"),         Time<CBRVChorusBassDSP>("bass chorus"),
            Time<CBRVFlangerDSP>("flanger"),       Time<CBRVFlangerBassDSP>("bass flanger"),
            Time<CBRVBPMDelayDSP>("BPM delay"),    Time<CBRVReverbDSP>("reverb")};
}

// Allocations while the pedal processes `blocks` blocks of 256 frames of
// music; `beforeBlock(b, left)` may change the pedal or the left input first.
long AllocationsOf(CBRVDSPAlgInterface& p, int blocks, const std::function<void(int, float*)>& beforeBlock)
{
    const auto music = kit::GuitarLike(44100, 256 * size_t(blocks));
    std::vector<float> inL(256), inR(256), outL(256), outR(256);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    float peaks[4];
    long counted = 0;
    for (int b = 0; b < blocks; ++b) {
        std::copy_n(music.begin() + 256 * b, 256, inL.begin());
        std::copy_n(music.begin() + 256 * b, 256, inR.begin());
        beforeBlock(b, inL.data());
        const long start = allocations.load();
        p.Process(ins, outs, peaks, peaks + 2, 256);
        counted += allocations.load() - start;
    }
    return counted;
}

// A block of garbage makes the frame reset the pedal and run a full
// recomputation in the next; so does a host's resume. At an unchanged rate it
// clears what the pedal has in place; only a new rate allocates.
TEST(LineAllocation, ARestartAtTheSameRateAllocatesNothing)
{
    const float garbage[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 1e30f};
    for (const auto& pedal : TimePedals()) {
        SCOPED_TRACE(pedal.name);
        std::unique_ptr<CBRVDSPAlgInterface> p(pedal.create(44100));
        AllocationsOf(*p, 2, [](int, float*) {});
        for (float g : garbage) {
            SCOPED_TRACE(g);
            EXPECT_EQ(AllocationsOf(*p, 3, [&](int b, float* left) {
                          if (b == 0)
                              left[100] = g;
                      }),
                      0);
        }
        EXPECT_EQ(AllocationsOf(*p, 2, [&](int b, float*) {
                      if (b == 0) {
                          p->Reset();
                          p->fullUpdateNeeded = true;
                      }
                  }),
                  0);
        p->SetSampleRate(96000);
        EXPECT_GT(AllocationsOf(*p, 1, [](int, float*) {}), 0);
    }
}

// Every parameter of the pedal over its range, with the host tempo moving
// from a crawl to a race: the lines are never resized.
TEST(LineAllocation, AutomationAllocatesNothing)
{
    for (const auto& pedal : TimePedals()) {
        SCOPED_TRACE(pedal.name);
        std::unique_ptr<CBRVDSPAlgInterface> p(pedal.create(48000));
        AllocationsOf(*p, 2, [](int, float*) {});
        const int count = p->CountParameters();
        const long n = AllocationsOf(*p, 9 * count, [&](int b, float*) {
            const int position = b % count;
            const float value = float(b / count) / 8;
            p->SetTempo(5.0 * std::pow(2.0, b % 9));   // 5 to 1280 BPM
            p->SetParameter(ParamKey(position), value);
        });
        EXPECT_EQ(n, 0);
    }
}

} // namespace
