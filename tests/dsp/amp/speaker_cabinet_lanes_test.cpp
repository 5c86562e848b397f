#include "dsp/amp/SpeakerCabinetBass.h"
#include "dsp/amp/SpeakerCabinetGuitar.h"
#include "dsp/amp/SilenceGuard.h"
#include "tests/kit/signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The cabinet as one plain loop per channel: each sample through the whole
// cascade before the next, the way the models are written down.
struct PlainCabinet {
    std::vector<BiquadSection> sections;
    std::vector<SectionState> states;
    float level, volume, hornGain;
    int speaker, horn;

    template <class Cabinet>
    static PlainCabinet Of(const Cabinet& c, int speaker, int horn, float hornGain)
    {
        return {{c.sections, c.sections + speaker + horn}, {c.states, c.states + speaker + horn},
                c.level, c.volume, hornGain, speaker, horn};
    }

    void Process(const float* x, float* out, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            const float v = brv::ToFloat(double(level) * brv::OffsetExactZero(x[i]));
            const float y = ProcessCascade(sections.data(), states.data(), speaker, v);
            if (horn == 0) {
                out[i] = brv::ToFloat(double(volume) * y);
                continue;
            }
            const float h = ProcessCascade(sections.data() + speaker, states.data() + speaker, horn, y);
            out[i] = brv::ToFloat(double(volume) * (double(y) + double(hornGain) * h));
        }
    }
};

// Noise with what a plain loop and the lanes could treat differently: zeros of
// both signs (the silence offset), tiny and loud stretches, a lone spike.
std::vector<float> Awkward(size_t frames, uint32_t seed)
{
    std::vector<float> x = kit::Noise(frames, 0.7, seed);
    for (size_t i = 0; i < frames; ++i) {
        switch ((i / 37 + seed) % 6) {
        case 0: x[i] = (i % 2 != 0) ? 0.0f : -0.0f; break;
        case 1: x[i] *= 1e-30f; break;
        case 2: x[i] *= 300.0f; break;
        default: break;
        }
    }
    x[frames / 3] = 1e4f;
    return x;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

bool SameStates(const SectionState* a, const std::vector<SectionState>& b)
{
    return std::memcmp(a, b.data(), b.size() * sizeof(SectionState)) == 0;
}

// Blocks shorter than the cascade, equal to it and one either side, and long
// ones, in one run, so that the cascade fills and drains at every boundary.
const int kBlocks[] = {1, 5, 19, 20, 21, 30, 31, 32, 64, 3, 257, 1024, 2};

// Runs left and right cabinets (already set up) block by block, through
// ProcessStereo and through the 128-bit lanes on copies, with the plain loops
// alongside; every output sample and the states after each block must agree
// bit for bit.
template <class Cabinet>
void ExpectLikePlainLoops(Cabinet& left, Cabinet& right, PlainCabinet plainLeft, PlainCabinet plainRight,
                          const std::string& what)
{
    size_t total = 0;
    for (int b : kBlocks)
        total += size_t(b);
    const std::vector<float> inLeft = Awkward(total, 3), inRight = Awkward(total, 4);
    std::vector<float> outLeft(total), outRight(total), wantLeft(total), wantRight(total);
    std::vector<float> narrowLeft(total), narrowRight(total);
    Cabinet narrowL = left, narrowR = right;
    // The lanes take one horn setting for both channels; ProcessStereo
    // splits a pair that differs.
    const bool narrowToo = plainLeft.horn == plainRight.horn;
    size_t at = 0;
    for (int b : kBlocks) {
        Cabinet::ProcessStereo(left, right, inLeft.data() + at, inRight.data() + at, outLeft.data() + at,
                               outRight.data() + at, b);
        if (narrowToo)
            RunCabinetLanes(narrowL.Lane(inLeft.data() + at, narrowLeft.data() + at, plainLeft.hornGain),
                            narrowR.Lane(inRight.data() + at, narrowRight.data() + at,
                                         plainRight.hornGain),
                            plainLeft.speaker, plainLeft.horn, b, CabinetLaneWidth::kNarrow);
        plainLeft.Process(inLeft.data() + at, wantLeft.data() + at, b);
        plainRight.Process(inRight.data() + at, wantRight.data() + at, b);
        at += size_t(b);
        ASSERT_TRUE(SameStates(left.states, plainLeft.states)) << what << ", after " << at;
        ASSERT_TRUE(SameStates(right.states, plainRight.states)) << what << ", after " << at;
        if (narrowToo) {
            ASSERT_TRUE(SameStates(narrowL.states, plainLeft.states)) << what << ", narrow, after " << at;
            ASSERT_TRUE(SameStates(narrowR.states, plainRight.states)) << what << ", narrow, after " << at;
        }
    }
    EXPECT_TRUE(SameBits(outLeft, wantLeft)) << what;
    EXPECT_TRUE(SameBits(outRight, wantRight)) << what;
    if (narrowToo) {
        EXPECT_TRUE(SameBits(narrowLeft, wantLeft)) << what << ", narrow";
        EXPECT_TRUE(SameBits(narrowRight, wantRight)) << what << ", narrow";
    }
}

TEST(SpeakerCabinetLanes, EveryGuitarModelMatchesThePlainLoopBitForBit)
{
    for (unsigned m = 0; m <= CSpeakerCabinetGuitar::kFlatModel; ++m) {
        CSpeakerCabinetGuitar left, right;
        left.SetModel(m);
        right.SetModel(m);
        left.SetVolume(0.8f);
        right.SetVolume(1.3f);
        const int n = CSpeakerCabinetGuitar::kCapacity;
        ExpectLikePlainLoops(left, right, PlainCabinet::Of(left, n, 0, 1), PlainCabinet::Of(right, n, 0, 1),
                             "guitar model " + std::to_string(m));
    }
}

TEST(SpeakerCabinetLanes, EveryBassModelMatchesThePlainLoopBitForBit)
{
    for (unsigned m = 0; m <= CSpeakerCabinetBass::kFlatModel; ++m) {
        CSpeakerCabinetBass left, right;
        left.SetModel(m);
        right.SetModel(m);
        left.SetVolume(0.8f);
        right.SetVolume(1.3f);
        const int n = CSpeakerCabinetBass::kSpeakerSections;
        ExpectLikePlainLoops(left, right, PlainCabinet::Of(left, n, left.hornSections, left.hornGain),
                             PlainCabinet::Of(right, n, right.hornSections, right.hornGain),
                             "bass model " + std::to_string(m));
    }
}

TEST(SpeakerCabinetLanes, ChannelsKeepTheirOwnModelsAndRates)
{
    // Different coefficients per lane; the bass pair differs in its horn.
    CSpeakerCabinetGuitar gl, gr;
    gl.SetModel(0);
    gr.SetSampleRate(96000);
    gr.SetModel(11);
    gl.SetVolume(1);
    gr.SetVolume(1);
    const int n = CSpeakerCabinetGuitar::kCapacity;
    ExpectLikePlainLoops(gl, gr, PlainCabinet::Of(gl, n, 0, 1), PlainCabinet::Of(gr, n, 0, 1),
                         "guitar 0 / 11");

    CSpeakerCabinetBass bl, br;
    bl.SetModel(3);
    br.SetModel(4);
    bl.SetVolume(1);
    br.SetVolume(1);
    const int s = CSpeakerCabinetBass::kSpeakerSections;
    ExpectLikePlainLoops(bl, br, PlainCabinet::Of(bl, s, bl.hornSections, bl.hornGain),
                         PlainCabinet::Of(br, s, br.hornSections, br.hornGain), "bass 3 / 4");
}

TEST(SpeakerCabinetLanes, MonoProcessInPlaceMatchesThePlainLoop)
{
    CSpeakerCabinetBass c;
    c.SetModel(5);
    c.SetVolume(2);
    PlainCabinet plain =
        PlainCabinet::Of(c, CSpeakerCabinetBass::kSpeakerSections, c.hornSections, c.hornGain);
    std::vector<float> x = Awkward(700, 8), want(x.size());
    plain.Process(x.data(), want.data(), int(x.size()));
    c.Process(x.data(), x.data(), int(x.size()));
    EXPECT_TRUE(SameBits(x, want));
    EXPECT_TRUE(SameStates(c.states, plain.states));
}

} // namespace
