// Real-time blocks and offline runs through every type.
#include "tests/hosts/protools/pt_host.h"

#include "tests/hosts/vst/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using pttest::Bundle;
using pttest::GuardedBuffers;
using pttest::Host;
using pttest::kExpectedTypes;
using pttest::TypeIndex;

// Two sines, at most 0.8 in sum. The channel shifts the phase of the first and doubles the
// frequency of the second, so swapped channels would show. The value depends only on the absolute
// frame, so a run gets the same input however it is cut into blocks.
float Sample(int i, int channel)
{
    return float(0.5 * std::sin(0.02 * i + channel) + 0.3 * std::sin(0.37 * i * (channel + 1)));
}

// Also true for an empty vector, so it says nothing about the length.
bool AllFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// Real-time blocks of `block` frames into guarded buffers; the output per channel.
std::vector<std::vector<float>> RenderRealTime(CEffectProcess* p, int channels, int frames, int block,
                                               bool silentSecond = false, bool* guardsIntact = nullptr)
{
    std::vector<std::vector<float>> out(static_cast<size_t>(channels));
    for (int at = 0; at < frames; at += block) {
        // The last block may be shorter: 6000 frames in blocks of 256 are 23 full blocks and one
        // of 112.
        const int n = std::min(block, frames - at);
        // New buffers of exactly n frames put the guard directly behind the last frame, even in a
        // short last block. Output frames that the process leaves unwritten come back as the guard
        // pattern.
        GuardedBuffers in(channels, n), o(channels, n);
        // Room for two channels, the most that a caller may ask for. In a mono run the second
        // pointer stays null, so any use of it would crash.
        float* ins[2] = {};
        float* outs[2] = {};
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < n; ++i)
                in.Channel(c)[i] = c == 1 && silentSecond ? 0.0f : Sample(at + i, c);
            ins[c] = in.Channel(c);
            outs[c] = o.Channel(c);
        }
        p->AsRealTime()->render(ins, outs, n);
        for (int c = 0; c < channels; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), o.Channel(c), o.Channel(c) + n);
        // The flag is only ever cleared, so one bad block is remembered; the caller must set it to
        // true first. The input's guards count too, as a process could write there as well.
        if (guardsIntact && !(in.GuardsIntact() && o.GuardsIntact()))
            *guardsIntact = false;
    }
    return out;
}

} // namespace

TEST(PtRender, EveryTypeRendersFiniteWithinItsBuffers)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    for (const pttest::ExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.typeName);
        Host host;
        // Kinds 0 and 1 only: the offline type has no real-time interface to render through.
        for (int kind = 0; kind < 2; ++kind) {
            for (int block : {256, 1000}) {
                // A new process for each kind and block length, so that no run starts with the
                // delay lines or filters of the one before.
                CEffectProcess* p = host.Insert(TypeIndex(row.effectId, kind));
                ASSERT_NE(p, nullptr);
                bool intact = true;
                const auto out = RenderRealTime(p, kind == 0 ? 2 : 1, 6000, block, false, &intact);
                EXPECT_TRUE(intact) << "kind " << kind << " block " << block;
                for (const auto& channel : out)
                    EXPECT_TRUE(AllFinite(channel)) << "kind " << kind << " block " << block;
                host.Remove(p);
            }
        }
    }
}

// A mono instance is the stereo algorithm with a silent second input.
TEST(PtRender, MonoEqualsStereoWithSilentSecondChannel)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    for (int effectId : {5, 155, 90, 45}) {
        SCOPED_TRACE(effectId);
        Host host;
        CEffectProcess* mono = host.Insert(TypeIndex(effectId, 1));
        CEffectProcess* stereo = host.Insert(TypeIndex(effectId, 0));
        const auto m = RenderRealTime(mono, 1, 5000, 1000);
        const auto s = RenderRealTime(stereo, 2, 5000, 1000, true);
        // Exact equality is right here: both run the same arithmetic on the same numbers. Only the
        // left output is compared, since the mono instance has no other.
        EXPECT_EQ(m[0], s[0]);
    }
}

// Host blocks longer than the pedals are prepared for run in pieces: the same
// sound as blocks of 2048, and the meters see the whole block.
TEST(PtRender, LongHostBlocksRunInPieces)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    for (int effectId : {155, 120, 20}) {
        for (int kind : {0, 1}) {
            SCOPED_TRACE(std::to_string(effectId) + " kind " + std::to_string(kind));
            Host host;
            CEffectProcess* whole = host.Insert(TypeIndex(effectId, kind));
            CEffectProcess* blocks = host.Insert(TypeIndex(effectId, kind));
            const int channels = kind == 0 ? 2 : 1;
            // One call of 5000 frames against calls of 2048, 2048 and 904. Two processes are
            // needed because a second run on the same one would start with what the first left
            // behind.
            EXPECT_EQ(RenderRealTime(whole, channels, 5000, 5000), RenderRealTime(blocks, channels, 5000, 2048));
        }
    }
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(100, 0));
    p->HostSetControl(1, INT32_MAX);   // passes the input
    std::vector<float> a(5000, 0.1f), b(5000, 0.1f);
    // The peak lies in the first piece of 2048 frames. A meter that kept only the last piece would
    // read 0.1 on this channel.
    a[100] = 0.75f;
    float* io[2] = {a.data(), b.data()};
    // Input and output are the same arrays, so this also runs the pieces in place.
    p->AsRealTime()->render(io, io, 5000);
    int32_t values[kMaxMeterChannels], clips[kMaxMeterChannels];
    p->HostReadMeters(values, clips);
    EXPECT_EQ(values[0], int32_t(0.75 * 2147483648.0));
    // The float nearest to 0.1 is slightly larger, and scaled it gives 214748368; the double 0.1
    // would give 214748364 and fail.
    EXPECT_EQ(values[1], int32_t(double(0.1f) * 2147483648.0));
}

// An offline run is processed in pieces of 2048 frames: the same as real-time
// blocks of 2048, 2048 and 904.
TEST(PtRender, OfflineEqualsRealTimeInPiecesOf2048)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    constexpr int kFrames = 5000;
    for (const pttest::ExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.typeName);
        Host host;
        CEffectProcess* rt = host.Insert(TypeIndex(row.effectId, 0));
        // Both processes are new and get the same samples, so the only difference left is the path
        // that the frames take.
        CEffectProcess* as = host.Insert(TypeIndex(row.effectId, 2));
        const auto expected = RenderRealTime(rt, 2, kFrames, 2048);

        std::vector<float> in[2], out[2];
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < kFrames; ++i)
                in[c].push_back(Sample(i, c));
            out[c].assign(kFrames, 0.0f);
        }
        ChannelDescriptor di[2] = {{in[0].data(), kFrames}, {in[1].data(), kFrames}};
        ChannelDescriptor d_o[2] = {{out[0].data(), kFrames}, {out[1].data(), kFrames}};
        // The process gets pointers to the descriptors, inputs before outputs, and changes their
        // frame counts during the run. They must therefore outlive renderOffline.
        as->AsOffline()->SetDescriptors(&di[0], &di[1], &d_o[0], &d_o[1]);
        as->AsOffline()->renderOffline(nullptr);
        EXPECT_EQ(out[0], expected[0]);
        EXPECT_EQ(out[1], expected[1]);
        // The counts are also results: an output's tells how many frames were written, and an
        // input's has dropped to 0 once all 5000 are used.
        EXPECT_EQ(d_o[0].frames, kFrames);
        EXPECT_EQ(d_o[1].frames, kFrames);
        EXPECT_EQ(di[0].frames, 0);
        EXPECT_EQ(di[1].frames, 0);
    }
}

// The four cases run on one process, and each sets all four pointers anew, with null for an absent
// channel.
TEST(PtRender, OfflineTouchesOnlyPresentBuffersUpToTheShortest)
{
    Host host;
    CEffectProcess* as = host.Insert(TypeIndex(155, 2));
    ASSERT_NE(as, nullptr) << Bundle::Get().error;
    auto* offline = as->AsOffline();
    GuardedBuffers in(2, 3000), out(2, 3000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            in.Channel(c)[i] = Sample(i, c);

    // Lengths that disagree: nothing past the shortest (1000 frames).
    ChannelDescriptor i0{in.Channel(0), 3000}, i1{in.Channel(1), 1000};
    // The four lengths are 3000, 1000, 2500 and 3000, so the second input decides.
    ChannelDescriptor o0{out.Channel(0), 2500}, o1{out.Channel(1), 3000};
    // A marker the reverb is not expected to produce. Frame 1000 must still hold it and frame 999
    // must not, which places the end of the run exactly.
    for (int i = 0; i < 3000; ++i)
        out.Channel(0)[i] = out.Channel(1)[i] = -7.0f;
    offline->SetDescriptors(&i0, &i1, &o0, &o1);
    offline->renderOffline(nullptr);
    EXPECT_EQ(o0.frames, 1000);
    EXPECT_EQ(out.Channel(0)[1000], -7.0f);
    EXPECT_EQ(out.Channel(1)[1000], -7.0f);
    EXPECT_NE(out.Channel(0)[999], -7.0f);
    EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());

    // No second channel: the first alone, the others untouched.
    ChannelDescriptor a0{in.Channel(0), 3000}, b0{out.Channel(0), 3000};
    offline->SetDescriptors(&a0, nullptr, &b0, nullptr);
    offline->renderOffline(nullptr);
    EXPECT_EQ(b0.frames, 3000);
    EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());

    // A second output without a second input is left alone.
    ChannelDescriptor c0{in.Channel(0), 3000}, d0{out.Channel(0), 3000}, d1{out.Channel(1), 3000};
    // The first case wrote 1000 frames into this channel, so the marker has to be put back before
    // it can show anything.
    for (int i = 0; i < 3000; ++i)
        out.Channel(1)[i] = -7.0f;
    offline->SetDescriptors(&c0, nullptr, &d0, &d1);
    offline->renderOffline(nullptr);
    EXPECT_EQ(out.Channel(1)[0], -7.0f);
    EXPECT_EQ(d1.frames, 3000);

    // Without a first input or output nothing happens.
    ChannelDescriptor e0{out.Channel(0), 3000};
    offline->SetDescriptors(nullptr, nullptr, &e0, nullptr);
    offline->renderOffline(nullptr);
    // Unlike in the first case, where the count fell from 2500 to 1000, it keeps its value,
    // because without an input no run takes place.
    EXPECT_EQ(e0.frames, 3000);
    offline->SetDescriptors(nullptr, nullptr, nullptr, nullptr);
    offline->renderOffline(nullptr);
    EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());
}

// After its first block a process allocates nothing in its renders and
// meter queries, at any block length: longer host blocks than the pedals are
// prepared for run in pieces.
TEST(PtRender, RendersAllocateNothing)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    std::vector<float> a(8192), b(8192);
    for (int i = 0; i < 8192; ++i) {
        a[size_t(i)] = Sample(i, 0);
        b[size_t(i)] = Sample(i, 1);
    }
    int32_t values[kMaxMeterChannels], clips[kMaxMeterChannels];
    for (const pttest::ExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.typeName);
        Host host;
        // Room for the host's own list of events, so that growing it during the counted part is
        // not taken for an allocation of the pedal.
        host.events.reserve(1000);
        CEffectProcess* stereo = host.Insert(TypeIndex(row.effectId, 0));
        CEffectProcess* mono = host.Insert(TypeIndex(row.effectId, 1));
        CEffectProcess* offline = host.Insert(TypeIndex(row.effectId, 2));
        float* io[2] = {a.data(), b.data()};
        ChannelDescriptor d[4];
        auto offlineRun = [&] {
            // Filled in again before each run, because a run uses up the inputs' frame counts;
            // with the old descriptors the second run would have nothing to do. Even entries use
            // one buffer and odd ones the other, so each output lies on its own input.
            for (int c = 0; c < 4; ++c)
                d[c] = {c % 2 ? b.data() : a.data(), 5000};
            offline->AsOffline()->SetDescriptors(&d[0], &d[1], &d[2], &d[3]);
            offline->AsOffline()->renderOffline(nullptr);
        };
        // The first blocks may set up what the pedal keeps.
        stereo->AsRealTime()->render(io, io, 256);
        // The mono process uses only the first of the two pointers.
        mono->AsRealTime()->render(io, io, 256);
        offlineRun();
        alloccount::Start();
        // 8192 frames fill the buffers completely and exceed the 2048 of one piece; 1 is the
        // shortest block possible.
        for (int frames : {256, 1000, 8192, 1}) {
            stereo->AsRealTime()->render(io, io, frames);
            mono->AsRealTime()->render(io, io, frames);
        }
        offlineRun();
        stereo->HostReadMeters(values, clips);
        mono->HostReadMeters(values, clips);
        // Stop ends the count before the test framework can allocate anything for a message.
        EXPECT_EQ(alloccount::Stop(), 0);
    }
}

// Garbage from the host (not a number, infinite, absurd) in one block leaves
// every type finite again in the blocks after it, with meters that read.
TEST(PtRender, GarbageInputDoesNotLatch)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    for (const pttest::ExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.typeName);
        Host host;
        CEffectProcess* p = host.Insert(TypeIndex(row.effectId, 0));
        // The same process takes the three values in turn, so it must recover from each before the
        // next arrives.
        for (float bad : {std::nanf(""), INFINITY, 1e30f}) {
            // One channel is bad throughout and the other in a single frame, so both a lasting and
            // a passing fault are covered.
            std::vector<float> a(512, 0.1f), b(512, bad);
            a[7] = bad;
            float* io[2] = {a.data(), b.data()};
            p->AsRealTime()->render(io, io, 512);
            int32_t values[kMaxMeterChannels], clips[kMaxMeterChannels];
            // The numbers are not compared; the query only has to return after a block whose peak
            // may not be a number.
            p->HostReadMeters(values, clips);
            // Eight blocks of good input follow at once, and their samples are checked from the
            // first one on. The output of the bad block itself is not judged.
            const auto after = RenderRealTime(p, 2, 4096, 512);
            EXPECT_TRUE(AllFinite(after[0]) && AllFinite(after[1])) << bad;
        }
    }
}
