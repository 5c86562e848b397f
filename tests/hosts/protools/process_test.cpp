// Host controls, their values in the algorithm, meters and the settings chunk.
#include "tests/hosts/protools/pt_host.h"

#include "core/FourCC.h"
#include "core/Utilities.h"
#include "hosts/protools/ControlValues.h"
#include "platform/protools_host/HostLibrary.h"
#include "tests/kit/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using pttest::Bundle;
using pttest::Event;
using pttest::Host;
using pttest::kExpectedTypes;
using pttest::TypeIndex;

const kit::PedalInfo& Reference(int effectId)
{
    // The first entry with the id is returned. An unknown id throws, which fails the test at once
    // instead of passing a null pointer on.
    for (const kit::PedalInfo& p : kit::RegisteredPedals())
        if (p.effectId == effectId)
            return p;
    throw std::runtime_error("no pedal");
}

// A decaying two-tone signal, different on the two channels.
std::vector<float> Signal(int frames, int channel)
{
    // The amplitudes add up to at most 0.6, below full scale. The samples depend only on the
    // arguments, so a repeated call gives the same signal and outputs can be compared exactly.
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[size_t(i)] = float(0.4 * std::sin(0.031 * i * (channel + 1)) + 0.2 * std::sin(0.23 * i + channel));
    return s;
}

// Renders `frames` in real-time blocks of `block`.
std::vector<std::vector<float>> RenderStereo(CEffectProcess* p, int frames, int block)
{
    std::vector<std::vector<float>> in{Signal(frames, 0), Signal(frames, 1)};
    std::vector<std::vector<float>> out(2, std::vector<float>(size_t(frames)));
    for (int at = 0; at < frames; at += block) {
        // The last block may be shorter: 3000 frames in blocks of 256 are eleven full blocks and
        // one of 184.
        const int n = std::min(block, frames - at);
        float* ins[2] = {in[0].data() + at, in[1].data() + at};
        float* outs[2] = {out[0].data() + at, out[1].data() + at};
        p->AsRealTime()->render(ins, outs, n);
    }
    return out;
}

// Uses the same signal and block division as RenderStereo, because the tests compare the two
// outputs sample for sample.
std::vector<std::vector<float>> RenderReference(CBRVDSPAlgInterface* alg, int frames, int block)
{
    std::vector<std::vector<float>> in{Signal(frames, 0), Signal(frames, 1)};
    std::vector<std::vector<float>> out(2, std::vector<float>(size_t(frames)));
    // Process() needs somewhere to put these per-channel values; they are not used here.
    float ip[2], op[2];
    for (int at = 0; at < frames; at += block) {
        const int n = std::min(block, frames - at);
        float* ins[2] = {in[0].data() + at, in[1].data() + at};
        float* outs[2] = {out[0].data() + at, out[1].data() + at};
        alg->Process(ins, outs, ip, op, n);
    }
    return out;
}

uint32_t Word(const std::vector<uint8_t>& c, size_t at)
{
    // The lowest byte comes first, so the bytes 1, 2, 0, 0 read as 513. Each byte is widened
    // before its shift so that a high top byte does not overflow a signed int. The caller must
    // ensure that four bytes exist from at.
    return uint32_t(c[at]) | uint32_t(c[at + 1]) << 8 | uint32_t(c[at + 2]) << 16 | uint32_t(c[at + 3]) << 24;
}

void PutWord(std::vector<uint8_t>& c, size_t at, uint32_t v)
{
    // The inverse of Word, with the same byte order, so a word read and written back is unchanged.
    for (int i = 0; i < 4; ++i)
        c[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<int32_t> Values(const CEffectProcess* p)
{
    std::vector<int32_t> v;
    // Control indices start at 1, so the first element is the footswitch and control i is found at
    // i - 1.
    for (int i = 1; i <= p->CountControls(); ++i)
        v.push_back(p->GetControl(i)->GetValue());
    return v;
}

} // namespace

TEST(PtControls, ConversionsAtTheirFixedPoints)
{
    struct { int32_t v; float f; } longToFloat[] = {{INT32_MIN, 0.0f}, {0, 0.5f}, {INT32_MAX, 1.0f}};
    for (const auto& c : longToFloat)
        EXPECT_EQ(controlLongToFloat(c.v), c.f) << c.v;
    // Values outside 0..1 are clamped to the nearer end before the conversion to an integer, which
    // would be undefined for them in C++. NaN has no nearer end and is expected at the maximum.
    struct { float f; int32_t v; } floatToLong[] = {
        {0.0f, INT32_MIN}, {0.5f, 0}, {1.0f, INT32_MAX}, {-0.3f, INT32_MIN}, {7.0f, INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MAX}, {-std::numeric_limits<float>::infinity(), INT32_MIN}};
    for (const auto& c : floatToLong)
        EXPECT_EQ(controlFloatToLong(c.f), c.v) << c.f;
}

TEST(PtControls, EveryPedalsControlsMirrorItsParameters)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    Host host;
    for (const pttest::ExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.typeName);
        for (int kind = 0; kind < 3; ++kind) {
            CEffectProcess* p = host.Insert(TypeIndex(row.effectId, kind));
            ASSERT_NE(p, nullptr);
            auto ref = kit::Create(Reference(row.effectId), 44100, 256);
            // The extra control is the footswitch at index 1; the parameters follow from index 2.
            ASSERT_EQ(p->CountControls(), ref->CountParameters() + 1);
            const std::string shortName = row.shortName;
            const CPluginControl* bypass = p->GetControl(1);
            EXPECT_TRUE(bypass->IsOnOff());
            EXPECT_EQ(bypass->GetId(), FourCC("bypa"));
            EXPECT_EQ(bypass->GetNames(), shortName + " Bypass\n" + shortName + "Bypass");
            EXPECT_EQ(bypass->GetDefaultValue(), INT32_MIN);
            EXPECT_EQ(bypass->GetFlags(), 1);
            // The walk below uses a cursor inside the algorithm, so it is rewound to begin at the
            // first parameter.
            ref->RewindCursors();
            // The key is written by GetNextParameter() while the index counts the controls, so the
            // loop also checks that both run in the same order.
            int key = 0, index = 2;
            while (CParameter* param = ref->GetNextParameter(&key)) {
                auto* c = static_cast<const CPluginControl_Linear*>(p->GetControl(index++));
                ASSERT_NE(c, nullptr);
                EXPECT_FALSE(c->IsOnOff());
                EXPECT_EQ(c->GetId(), StringToFourCharCode(param->GetName()));
                EXPECT_EQ(c->GetNames(), shortName + " " + param->GetName());
                EXPECT_EQ(c->GetMinimum(), 0.0);
                EXPECT_EQ(c->GetMaximum(), 1.0);
                EXPECT_EQ(c->GetStep(), 0.0);
                EXPECT_EQ(c->GetDefaultReal(), param->GetDefaultNormalized());
                // The range 0..1 spans 2^32 control units, and a float just below 1 moves in steps
                // of 2^-24, which is 256 units. A default that passed through float may therefore
                // be off by that much.
                EXPECT_NEAR(double(c->GetDefaultValue()), double(controlFloatToLong(float(param->GetDefaultNormalized()))), 256.0);
                EXPECT_EQ(c->GetFlags(), 1);
            }
            host.Remove(p);
        }
    }
}

TEST(PtControls, GraphicEqBandsShareOneId)
{
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(80, 0));
    ASSERT_NE(p, nullptr) << Bundle::Get().error;
    // Seven controls answer to the same id, so an id alone does not identify a control and its
    // position is needed too.
    int gains = 0;
    for (int i = 2; i <= p->CountControls(); ++i)
        gains += p->GetControl(i)->GetId() == StringToFourCharCode("Gain");
    EXPECT_EQ(gains, 7);
}

// A value the host sets reaches the algorithm: the bundle then sounds as the
// same pedal built on its own with that parameter value.
TEST(PtControls, HostSetValuesReachTheAlgorithm)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    for (int effectId : {100, 45, 90, 130}) {
        SCOPED_TRACE(effectId);
        Host host;
        CEffectProcess* p = host.Insert(TypeIndex(effectId, 0));
        auto ref = kit::Create(Reference(effectId), 44100, 256);
        // The comparison needs equal starting values, so the reference begins from its first
        // preset, like the inserted process.
        ref->LoadPreset(0);
        const int32_t value = controlFloatToLong(0.8f);
        ASSERT_EQ(p->HostSetControl(2, value), kNoErr);
        // Host control 2 is parameter 0, since the footswitch takes index 1. The reference gets
        // the value after the trip through the integer, so both sides carry the same rounding.
        ref->SetParameter(ParamKey(0), controlLongToFloat(value));
        // The host's own change is not sent back to it.
        EXPECT_EQ(host.Count(Event::kAutomate), 0u);
        EXPECT_EQ(RenderStereo(p, 3000, 256), RenderReference(ref.get(), 3000, 256));
    }
}

// The rate the host sets before initialising reaches the algorithm; one
// that is not a rate is not taken.
TEST(PtControls, HostSampleRateReachesTheAlgorithm)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    // Zero and negative rates are ignored, leaving the algorithm at 44100.
    struct { int32_t hostRate; double expected; } cases[] = {{96000, 96000}, {22050, 22050}, {0, 44100}, {-5, 44100}};
    for (const auto& c : cases) {
        Host host;
        CEffectProcess* p = host.Insert(TypeIndex(180, 0), c.hostRate);
        auto ref = kit::Create(Reference(180), c.expected, 256);
        ref->LoadPreset(0);
        const auto out = RenderStereo(p, 3000, 256);
        EXPECT_EQ(out, RenderReference(ref.get(), 3000, 256)) << c.hostRate;
        // Equality alone would also hold for a pedal that ignores its rate, so the output must
        // differ from a run at 44100 as well.
        if (c.expected != 44100) {
            auto at44 = kit::Create(Reference(180), 44100, 256);
            at44->LoadPreset(0);
            EXPECT_NE(out, RenderReference(at44.get(), 3000, 256)) << c.hostRate;
        }
    }
}

TEST(PtControls, FootswitchOnPassesTheInput)
{
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(45, 0));
    ASSERT_NE(p, nullptr) << Bundle::Get().error;
    const auto wet = RenderStereo(p, 1024, 256);
    // The effect must alter the signal while it is on; otherwise the equality below would say
    // nothing about the footswitch.
    ASSERT_NE(wet[0], Signal(1024, 0));
    p->HostSetControl(1, INT32_MAX);
    const auto dry = RenderStereo(p, 1024, 256);
    // The match is exact from the first sample, so switching over brings neither a fade nor a
    // delay.
    EXPECT_EQ(dry[0], Signal(1024, 0));
    EXPECT_EQ(dry[1], Signal(1024, 1));
}

TEST(PtControls, UnknownControlIndexIsRefused)
{
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(100, 0));
    ASSERT_NE(p, nullptr) << Bundle::Get().error;
    // Zero is refused because the indices start at 1; the next line tries the first index past the
    // end.
    EXPECT_EQ(p->HostSetControl(0, 5), kErrBadControlIndex);
    EXPECT_EQ(p->HostSetControl(p->CountControls() + 1, 5), kErrBadControlIndex);
    int32_t v = 0;
    EXPECT_EQ(p->GetControlValue(p->CountControls() + 1, &v), kErrBadControlIndex);
}

// The gate measures its input while learn is on; its results go to the host
// once as automation of the threshold and the learn switch, and their echo
// is not sent back again.
TEST(PtControls, GateLearnAutomatesThresholdAndLearnOnce)
{
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(105, 0));
    ASSERT_NE(p, nullptr) << Bundle::Get().error;
    // Confirms that index 5 is the learn switch, as the steps below address it by number.
    ASSERT_EQ(p->GetControl(5)->GetNames(), "HU Learn");
    p->HostSetControl(5, INT32_MAX);
    // Rendering stops as soon as the results arrive. The limit of 2000 blocks keeps the test
    // finite if they do not.
    for (int block = 0; block < 2000 && host.Count(Event::kAutomate) == 0; ++block)
        RenderStereo(p, 256, 256);
    ASSERT_EQ(host.Count(Event::kAutomate), 2u);
    // The order is fixed: the threshold is sent first and the learn switch second.
    EXPECT_EQ(host.events[0].index, 2);
    EXPECT_EQ(host.events[1].index, 5);
    // The host's echo is delivered here, and ten further blocks then give the process the chance
    // to send it again, which it must not do.
    host.Pump();
    RenderStereo(p, 2560, 256);
    EXPECT_EQ(host.Count(Event::kAutomate), 2u);
    EXPECT_EQ(p->GetControl(2)->GetValue(), host.events[0].value);
    EXPECT_EQ(p->GetControl(5)->GetValue(), host.events[1].value);
}

TEST(PtMeters, PeaksHeldAndClipped)
{
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(100, 0));
    ASSERT_NE(p, nullptr) << Bundle::Get().error;
    p->HostSetControl(1, INT32_MAX);   // passes the input: output peak = input peak
    auto renderConstant = [&](float left, float right) {
        std::vector<float> a(256, left), b(256, right);
        // The same buffers serve as input and output, so rendering in place has to work.
        float* io[2] = {a.data(), b.data()};
        p->AsRealTime()->render(io, io, 256);
    };
    int32_t values[kMaxMeterChannels], clips[kMaxMeterChannels];
    renderConstant(0.5f, 1.0f);
    p->HostReadMeters(values, clips);
    // A peak is scaled by 2^31, so 0.5 gives 1073741824. A peak of 1.0 would give 2147483648, one
    // more than fits, and is held at 2147483647 without counting as clipped.
    EXPECT_EQ(values[0], 1073741824);
    EXPECT_EQ(values[1], 2147483647);
    EXPECT_EQ(clips[0], 0);
    EXPECT_EQ(clips[1], 0);
    // No new block: the held value falls by 0.7 per query.
    p->HostReadMeters(values, clips);
    // The product is formed in float before it is widened, and the expected value repeats those
    // steps to match exactly: 751619264.
    EXPECT_EQ(values[0], int32_t(double(0.5f * 0.7f) * 2147483648.0));
    renderConstant(1.5f, 0.0f);
    p->HostReadMeters(values, clips);
    // A peak above 1.0 is reported as -1 with the clip flag set, and the host is notified once.
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(clips[0], 1);
    EXPECT_TRUE(p->IsClipIndicatorSet());
    EXPECT_EQ(host.Count(Event::kClip), 1u);
}

TEST(PtMeters, MonoTypeReportsOneChannel)
{
    Host host;
    CEffectProcess* p = host.Insert(TypeIndex(100, 1));
    ASSERT_NE(p, nullptr) << Bundle::Get().error;
    p->HostSetControl(1, INT32_MAX);
    std::vector<float> a(300, 0.25f);
    float* io[1] = {a.data()};
    p->AsRealTime()->render(io, io, 300);
    int32_t values[kMaxMeterChannels], clips[kMaxMeterChannels];
    // A marker in the second slot: it must survive, since a mono type writes one channel only.
    values[1] = 77;
    p->HostReadMeters(values, clips);
    // 0.25 * 2^31 is 536870912.
    EXPECT_EQ(values[0], 536870912);
    EXPECT_EQ(values[1], 77);
}

TEST(PtTempo, SyncedPedalFollowsAReadableHostTempoOnly)
{
    // The delay with its note value set repeats at the host's tempo: its
    // output then differs from a run at the default 120 BPM.
    Host host;
    auto run = [&](double bpm, bool readable) {
        // The tempo is set before the process exists, and each run inserts a new process, so no
        // delayed sound from an earlier run can affect the comparison.
        HostLibrarySetTempo(bpm, readable);
        CEffectProcess* p = host.Insert(TypeIndex(20, 0));
        for (int i = 2; i <= p->CountControls(); ++i)
            if (p->GetControl(i)->GetNames() == "JM Sync coeff")
                p->HostSetControl(i, controlFloatToLong(0.5f));
        // At 44100 frames per second this is one second, or two beats at 120 BPM, which leaves
        // time for repeats to be heard.
        const auto out = RenderStereo(p, 44100, 512);
        host.Remove(p);
        return out;
    };
    const auto at120 = run(120.0, true);
    EXPECT_NE(run(90.0, true), at120);
    // Zero, negative, NaN and infinite tempos are all treated as if the host had given none, so
    // the output equals that at 120 BPM.
    for (double bad : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(run(bad, true), at120) << bad;
    // The host holds 90 here but does not let it be read, so the default applies.
    EXPECT_EQ(run(90.0, false), at120);
    // The tempo query needs MIDI client version 2 or more.
    HostLibrarySetMidiVersion(1);
    EXPECT_EQ(run(90.0, true), at120);
    HostLibrarySetMidiVersion(2);
    EXPECT_NE(run(90.0, true), at120);
    // The library's settings outlive this host, so a readable 120 BPM is left for the tests that
    // follow.
    HostLibrarySetMidiVersion(7);
    HostLibrarySetTempo(120.0, true);
}

TEST(PtChunk, RoundTripOverEveryPedal)
{
    ASSERT_NE(Bundle::Get().group, nullptr) << Bundle::Get().error;
    for (const pttest::ExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.typeName);
        Host host;
        CEffectProcess* a = host.Insert(TypeIndex(row.effectId, 0));
        CEffectProcess* b = host.Insert(TypeIndex(row.effectId, 0));
        // The values cycle through five steps: control 2 gets 0.5, 3 gets 0.75, 4 gets 1, 5 gets 0
        // and 6 gets 0.25. Neighbours differ, so values restored one place off would show.
        for (int i = 2; i <= a->CountControls(); ++i)
            a->HostSetControl(i, controlFloatToLong(float(i % 5) / 4.0f));
        a->HostSetControl(1, INT32_MAX);
        const std::vector<uint8_t> chunk = a->HostSaveChunk();
        EXPECT_EQ(b->HostRestoreChunk(kControlsChunkId, chunk), kNoErr);
        EXPECT_EQ(Values(b), Values(a));
        EXPECT_EQ(RenderStereo(b, 2048, 256), RenderStereo(a, 2048, 256));
        // Neither setting controls nor restoring a chunk may come back to the host as automation.
        EXPECT_EQ(host.Count(Event::kAutomate), 0u);
    }
}

TEST(PtChunk, CorruptChunksChangeNothing)
{
    Host host;
    CEffectProcess* a = host.Insert(TypeIndex(80, 0));
    ASSERT_NE(a, nullptr) << Bundle::Get().error;
    // Each control gets its own value, so a partial or shifted restore cannot look like the
    // untouched state.
    for (int i = 1; i <= a->CountControls(); ++i)
        a->HostSetControl(i, 1000 * i);
    const std::vector<uint8_t> good = a->HostSaveChunk();
    CEffectProcess* b = host.Insert(TypeIndex(80, 0));
    const std::vector<int32_t> before = Values(b);

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});
    // The chunk begins with three words, 12 bytes in all, so 11 bytes cut into that header. The
    // next variant keeps the header but lacks the last byte of the final entry.
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 11));
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));
    bad.push_back(good);
    bad.back().push_back(0);
    // Each header word is raised by one in a copy of its own, so each has to be checked
    // separately.
    for (size_t at : {size_t(0), size_t(4), size_t(8)}) {
        bad.push_back(good);
        PutWord(bad.back(), at, Word(good, at) + 1);
    }
    // Wrong id at one index, and two equal ids exchanged with their values
    // (both "Gain" bands keep the id, so the last band's id is swapped with
    // the footswitch's).
    bad.push_back(good);
    // Entries of 8 bytes follow the header, the id first. The fourth entry's id, for control 4,
    // lies at 12 + 24 = 36.
    PutWord(bad.back(), 12 + 8 * 3, FourCC("Xxxx"));
    bad.push_back(good);
    PutWord(bad.back(), 12, Word(good, 12 + 8 * 2));
    // Both ids are read from the intact chunk, because the one at offset 12 has already been
    // overwritten in this copy.
    PutWord(bad.back(), 12 + 8 * 2, Word(good, 12));
    for (size_t i = 0; i < bad.size(); ++i) {
        // The same process takes every variant in turn, so the values must be unchanged after each
        // one and not just at the end.
        b->HostRestoreChunk(kControlsChunkId, bad[i]);
        EXPECT_EQ(Values(b), before) << "variant " << i;
    }
    // The data is good but the chunk id is not the one for controls, so it must be ignored too.
    b->HostRestoreChunk(kControlsChunkId + 1, good);
    EXPECT_EQ(Values(b), before);
    // The intact chunk is accepted last, which shows that the process was still able to restore
    // after the refusals.
    b->HostRestoreChunk(kControlsChunkId, good);
    EXPECT_EQ(Values(b), Values(a));
}
