#include "core/TickClock.h"
#include "dsp/modulation_time/BPMDelayDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

enum { kEffectLevel, kTempo, kDecay, kStereo, kMode, kSyncCoeff, kTap };
enum { kNoteQuarter = 3, kNoteEighth = 5, kNoteSixteenthTriplet = 8 };

std::unique_ptr<CBRVBPMDelayDSP> Make(double rate = 44100)
{
    auto d = std::make_unique<CBRVBPMDelayDSP>(rate, 256);
    d->fullUpdateNeeded = true;
    return d;
}

// Sets real values, then one empty block so the recomputation has run.
void Configure(CBRVBPMDelayDSP& d, std::initializer_list<std::pair<int, double>> values)
{
    for (const auto& v : values)
        kit::SetReal(d, v.first, v.second);
    kit::Run(d, {kit::Silence(1), kit::Silence(1)}, 1);
}

kit::Stereo Impulse(size_t frames, bool left = true, bool right = false)
{
    kit::Stereo s{kit::Silence(frames), kit::Silence(frames)};
    if (left)
        s.left[0] = 1;
    if (right)
        s.right[0] = 1;
    return s;
}

void Footswitch(CBRVBPMDelayDSP& d) { d.SetParameter(kFootswitchKey, 1.0f); }

// ---- delay length and line sizing -------------------------------------------

TEST(BPMDelay, DelayLengthFollowsTempoAndNoteValue)
{
    struct Case {
        double rate, tempo;
        int note;
        double hostTempo;
        int32_t length;
    };
    const Case cases[] = {
        {48000, 120, 0, 120, 24000},
        {44100, 160, 0, 120, 16537},                      // "Default"
        {44100, 100, kNoteEighth, 120, 11025},            // tempo 240
        {44100, 100, kNoteSixteenthTriplet, 120, 3675},   // tempo 720
        {44100, 100, kNoteQuarter, 93, 28451},            // tempo 93
        {96000, 20, 0, 120, 288000},
        {44100, 1200, 0, 120, 882},                       // 20 ms at the maximum
        {48000, 1200, 0, 120, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.tempo << " BPM, note " << c.note
                                        << ", host " << c.hostTempo);
        auto d = Make(c.rate);
        d->SetTempo(c.hostTempo);
        Configure(*d, {{kTempo, c.tempo}, {kSyncCoeff, c.note}});
        const double factor[] = {0, 0.25, 0.5, 1, 1.5, 2, 3, 4, 6};
        const double beat = c.note ? factor[c.note] * c.hostTempo : c.tempo;
        if (beat != 1200) {
            EXPECT_EQ(d->stageLength, int32_t(std::trunc(c.rate * 60 / beat)));
        }
        EXPECT_EQ(d->stageLength, c.length);
        EXPECT_EQ(d->longLength, 2 * c.length);
    }
}

// The lines hold the slowest beat served (10 BPM, six seconds) at any rate up
// to 192 kHz; above it they stay that long and the slowest beats shorten.
TEST(BPMDelay, LinesAreSizedOncePerRateForTheSlowestBeat)
{
    struct Case {
        double rate;
        int32_t capacity, lengthAtTempo20;
    };
    const Case cases[] = {
        {44100, 264600, 132300},
        {48000, 288000, 144000},
        {192000, 1152000, 576000},
        {768000, 1152000, 1152000},   // 2304000 asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto d = Make(c.rate);
        Configure(*d, {{kTempo, 20}});
        EXPECT_EQ(d->capacity, c.capacity);
        EXPECT_EQ(d->stageLength, c.lengthAtTempo20);
        EXPECT_EQ(d->longLength, 2 * c.lengthAtTempo20);
    }
}

// Whatever "Tempo", "Sync coeff" or the host tempo ask, the lines stay and
// the echoes follow the new length.
TEST(BPMDelay, TempoNoteValueAndHostTempoChangesKeepTheLines)
{
    auto d = Make(48000);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 120}, {kDecay, 0.02}});
    float* const before[] = {d->lines[CBRVBPMDelayDSP::kLeftFirst], d->lines[CBRVBPMDelayDSP::kRightLong]};
    struct Step {
        double tempo;
        int note;
        double hostTempo;
        int32_t length;
    };
    const Step steps[] = {
        {20, 0, 120, 144000},   {1200, 0, 120, 960},   {241, 0, 120, 11950},
        {241, 1, 40, 288000},   // a whole note at 40 BPM: the 10 BPM floor
        {241, 1, 5, 288000},    {241, 8, 300, 1600},   {241, 3, 93, 30967},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.tempo << " BPM, note " << s.note << ", host " << s.hostTempo);
        d->SetTempo(s.hostTempo);
        Configure(*d, {{kTempo, s.tempo}, {kSyncCoeff, s.note}});
        ASSERT_EQ(d->stageLength, s.length);
        EXPECT_EQ(d->capacity, 288000);
        EXPECT_EQ(d->lines[CBRVBPMDelayDSP::kLeftFirst], before[0]);
        EXPECT_EQ(d->lines[CBRVBPMDelayDSP::kRightLong], before[1]);
    }
    // The last step's length: an impulse echoes after J and 2J.
    kit::Run(*d, {kit::Silence(2 * 30967), kit::Silence(2 * 30967)}, 256);
    auto r = kit::Run(*d, Impulse(2 * 30967 + 10), 256);
    for (size_t n = 1; n < r.out.left.size(); ++n)
        ASSERT_EQ(r.out.left[n], n == 30967 || n == 2 * 30967 ? 0.25f : 0.0f) << n;
}

// "Double sound" stores a tempo a hair above the maximum: a plain 50 ms delay
// until the knob is set to its end, which gives the 20 ms of the maximum.
TEST(BPMDelay, StoredTempoAboveTheMaximumIsNotTheMaximum)
{
    auto d = Make(44100);
    d->LoadPresetByName("Double sound");
    kit::Run(*d, {kit::Silence(1), kit::Silence(1)}, 1);
    EXPECT_EQ(d->stageLength, 2204);
    kit::SetNormalized(*d, kTempo, 1.0);
    kit::Run(*d, {kit::Silence(1), kit::Silence(1)}, 1);
    EXPECT_EQ(d->stageLength, 882);
}

// ---- echoes -----------------------------------------------------------------

// Echo n (1-based) of an impulse arrives after n x J with the gain of its
// recirculation pair, falling 60 dB over the decay time.
TEST(BPMDelay, EchoesLandOnMultiplesOfTheLengthAndFallSixtyDbOverTheDecay)
{
    for (double decay : {0.3, 1.62, 5.0}) {
        SCOPED_TRACE(decay);
        auto d = Make(44100);
        Configure(*d, {{kEffectLevel, 100}, {kTempo, 1200}, {kDecay, decay}});
        const size_t J = 882;
        auto r = kit::Run(*d, Impulse(12 * J + 5), 256);
        EXPECT_EQ(r.out.left[0], 1.0f);   // dry
        for (size_t n = 1; n < r.out.left.size(); ++n) {
            if (n % J != 0) {
                ASSERT_EQ(r.out.left[n], 0.0f) << n;
                ASSERT_EQ(r.out.right[n], 0.0f) << n;
                continue;
            }
            const size_t echo = n / J;
            // Echoes 2m+1 and 2m+2 have passed the loop m times, each pass 2J long.
            const double pairTime = double((echo - 1) / 2) * 2 * J / 44100;
            const double expected = 0.25 * std::pow(10.0, -60.0 * pairTime / decay / 20.0);
            EXPECT_NEAR(r.out.left[n], expected, 1e-6 + 1e-5 * expected) << "echo " << echo;
            EXPECT_EQ(r.out.right[n], r.out.left[n]);
        }
    }
}

// A decay shorter than one recirculation period leaves only the first pair.
TEST(BPMDelay, ShortestDecayGivesExactlyTwoEchoes)
{
    auto d = Make(44100);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 1200}, {kDecay, 0.02}});
    EXPECT_EQ(d->feedback, 0.0f);
    auto r = kit::Run(*d, Impulse(6 * 882), 256);
    for (size_t n = 1; n < r.out.left.size(); ++n)
        EXPECT_EQ(r.out.left[n], n == 882 || n == 1764 ? 0.25f : 0.0f) << n;
}

TEST(BPMDelay, FeedbackFromTheDecayTime)
{
    struct Case { double decay; int32_t J; double expected; };
    // g = 10^(-3 T / decay) with T = 2J / rate the period of one pass.
    const Case cases[] = {{1.62, 16537, std::pow(10.0, -3 * (2 * 16537 / 44100.0) / 1.62)},
                          {20.01f, 26460, std::pow(10.0, -3 * 1.2 / double(20.01f))},
                          {0.5, 882, std::pow(10.0, -3 * 0.04 / 0.5)},
                          {0.7, 16537, 0.0},     // below one pass: no feedback
                          {20, 16537, 1.0}};     // the maximum holds the loop
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decay);
        auto d = Make(44100);
        Configure(*d, {{kTempo, 2646000.0 / c.J - 0.001}, {kDecay, c.decay}});
        ASSERT_EQ(d->stageLength, c.J);
        EXPECT_NEAR(d->feedback, c.expected, 1e-6);
    }
}

// Impulse on the left input: the stage tap (echo 1) and the long tap (echo 2)
// reach each side with the gains of "Mode" and "Stereo".
TEST(BPMDelay, MonoBalanceAndStereoSpread)
{
    struct Case {
        int mode;
        double stereo;
        double stageLeft, stageRight, longLeft, longRight;   // before the wet gain
    };
    const Case cases[] = {
        {0, 50, 0.5, 0.5, 0.5, 0.5},     {0, 47, 0.5, 0.5, 0.5, 0.5},
        {0, 53, 0.5, 0.5, 0.5, 0.5},     {0, 54, 0.46, 0.54, 0.46, 0.54},
        {0, 0, 1, 0, 1, 0},              {0, 100, 0, 1, 0, 1},
        {0, -18, 1.18, -0.18, 1.18, -0.18},                  // as "Slow solo" stores it
        {1, 100, 0, 1, 1, 0},            {1, 0, 0.5, 0.5, 0.5, 0.5},
        {1, 50, 0.25, 0.75, 0.75, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stereo " << c.stereo);
        auto d = Make(44100);
        Configure(*d, {{kEffectLevel, 80}, {kTempo, 1200}, {kMode, c.mode}, {kStereo, c.stereo}});
        auto r = kit::Run(*d, Impulse(2 * 882 + 1), 256);
        const double wet = 0.4;
        EXPECT_NEAR(r.out.left[882], c.stageLeft * wet, 1e-6);
        EXPECT_NEAR(r.out.right[882], c.stageRight * wet, 1e-6);
        EXPECT_NEAR(r.out.left[1764], c.longLeft * wet, 1e-6);
        EXPECT_NEAR(r.out.right[1764], c.longRight * wet, 1e-6);
    }
}

TEST(BPMDelay, SlowSoloPresetKeepsItsOutOfRangeBalance)
{
    auto d = Make(44100);
    d->LoadPresetByName("Slow solo");
    kit::Run(*d, {kit::Silence(1), kit::Silence(1)}, 1);
    EXPECT_NEAR(d->leftStageGain, 1.18 * 0.115, 1e-6);
    EXPECT_NEAR(d->rightStageGain, -0.18 * 0.115, 1e-6);
}

// In place the cross-channel taps still see both inputs of the frame.
TEST(BPMDelay, InPlaceStereoMatchesSeparateBuffers)
{
    auto a = Make(44100);
    auto b = Make(44100);
    for (auto* d : {a.get(), b.get()})
        Configure(*d, {{kTempo, 1200}, {kMode, 1}, {kStereo, 30}, {kEffectLevel, 90}});
    const kit::Stereo in{kit::Noise(5000, 0.5, 1), kit::Noise(5000, 0.5, 2)};
    auto separate = kit::Run(*a, in, 256);
    auto inPlace = kit::Run(*b, in, 256, true);
    EXPECT_EQ(separate.out.left, inPlace.out.left);
    EXPECT_EQ(separate.out.right, inPlace.out.right);
}

// ---- looper -----------------------------------------------------------------

TEST(BPMDelay, MaximumDecayStepsTheLooperWithTheFootswitch)
{
    auto d = Make(44100);
    kit::SetNormalized(*d, kTap, 1.0);
    kit::SetNormalized(*d, kDecay, 1.0);
    EXPECT_EQ(d->GetLoopMode(), 1);
    EXPECT_TRUE(d->IsBypassed());
    EXPECT_EQ(d->GetParameter(ParamKey(kTap))->GetNormalized(), 0.0);
    const int expected[] = {2, 3, 1, 2, 3};
    for (int mode : expected) {
        Footswitch(*d);
        EXPECT_EQ(d->GetLoopMode(), mode);
        EXPECT_EQ(d->IsBypassed(), mode == 1);
    }
    kit::SetNormalized(*d, kDecay, 0.5);
    EXPECT_EQ(d->GetLoopMode(), 0);
    EXPECT_FALSE(d->IsBypassed());
}

// Bypassing passes the input; sampling records it with the taps heard but no
// feedback sum; playing repeats the last 2J recorded samples exactly, the
// stage tap J behind the long tap.
TEST(BPMDelay, PlayingRepeatsTheSampledLoopExactly)
{
    auto d = Make(44100);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 1200}});
    kit::SetNormalized(*d, kDecay, 1.0);
    const size_t J = 882, recorded = 3 * J + 17;

    const kit::Stereo bypassIn{kit::Noise(700, 0.5, 3), kit::Noise(700, 0.5, 4)};
    auto bypassed = kit::Run(*d, bypassIn, 256);
    EXPECT_EQ(bypassed.out.left, bypassIn.left);
    EXPECT_EQ(d->feedback, 1.0f);

    Footswitch(*d);   // sampling
    const kit::Stereo rec{kit::Noise(recorded, 0.5, 5), kit::Noise(recorded, 0.5, 6)};
    auto sampling = kit::Run(*d, rec, 256);
    for (size_t n = 0; n < recorded; ++n) {
        const double a = n >= J ? double(rec.left[n - J]) + rec.right[n - J] : 0.0;
        const double b = n >= 2 * J ? double(rec.left[n - 2 * J]) + rec.right[n - 2 * J] : 0.0;
        ASSERT_NEAR(sampling.out.left[n], rec.left[n] + 0.25 * (a + b), 1e-6) << n;
    }

    Footswitch(*d);   // playing
    const size_t played = 5 * J + 3;
    const kit::Stereo live{kit::Noise(played, 0.3, 7), kit::Noise(played, 0.3, 8)};
    auto playing = kit::Run(*d, live, 100);
    auto loop = [&](size_t p) {   // the 2J-periodic recording, p samples into playing
        const size_t n = recorded - 2 * J + p % (2 * J);
        return double(rec.left[n]) + rec.right[n];
    };
    for (size_t p = 0; p < played; ++p) {
        const double wet = 0.25 * (loop(p + J) + loop(p));
        ASSERT_NEAR(playing.out.left[p], live.left[p] + wet, 1e-6) << p;
        ASSERT_NEAR(playing.out.right[p], live.right[p] + wet, 1e-6) << p;
    }

    Footswitch(*d);   // bypassing again
    auto again = kit::Run(*d, live, 256);
    EXPECT_EQ(again.out.right, live.right);
}

// Entering sampling asks the audio thread to zero the first stages and long
// lines; the next block starts recording on them, so nothing of the old loop
// is heard even when no bypassed block came in between.
TEST(BPMDelay, SamplingStartsFromClearedLinesAtTheNextBlock)
{
    auto d = Make(44100);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 1200}});
    kit::SetNormalized(*d, kDecay, 1.0);
    Footswitch(*d);
    kit::Run(*d, {kit::Noise(4000, 0.5, 9), kit::Noise(4000, 0.5, 10)}, 256);
    Footswitch(*d);   // playing
    kit::Run(*d, {kit::Silence(300), kit::Silence(300)}, 300);

    Footswitch(*d);   // bypassing
    Footswitch(*d);   // sampling, no block in between
    ASSERT_EQ(d->GetLoopMode(), 2);
    // Only a request so far: the lines the audio thread uses are untouched.
    EXPECT_GT(kit::PeakAbs(std::vector<float>(d->lines[0], d->lines[0] + d->capacity)), 0.0f);

    const kit::Stereo in{kit::Noise(882, 0.5, 11), kit::Noise(882, 0.5, 12)};
    auto r = kit::Run(*d, in, 256);
    EXPECT_EQ(r.out.left, in.left);
    EXPECT_EQ(r.out.right, in.right);
}

// Switching off and on again: the first processed block starts from empty
// lines, whether the clear came inside the bypass or at that block's start.
TEST(BPMDelay, OffAndOnAgainStartsFromEmptyLines)
{
    for (int bypassedBlocks : {0, 1, 3}) {
        SCOPED_TRACE(bypassedBlocks);
        auto d = Make(44100);
        Configure(*d, {{kTempo, 1200}, {kDecay, 5}});
        kit::Run(*d, {kit::Noise(2000, 0.5, 13), kit::Noise(2000, 0.5, 14)}, 256);
        d->SetParameter(kFootswitchKey, 1.0f);
        for (int b = 0; b < bypassedBlocks; ++b)
            kit::Run(*d, {kit::Noise(64, 0.5, 15), kit::Noise(64, 0.5, 16)}, 64);
        d->SetParameter(kFootswitchKey, 0.0f);
        auto r = kit::Run(*d, {kit::Silence(4000), kit::Silence(4000)}, 256);
        if (bypassedBlocks == 0) {
            EXPECT_GT(kit::PeakAbs(r.out.left), 0.0f);   // never bypassed: echoes go on
        } else {
            EXPECT_EQ(kit::PeakAbs(r.out.left), 0.0f);
            EXPECT_EQ(kit::PeakAbs(r.out.right), 0.0f);
        }
    }
}

// ---- tempo and allocation guards ---------------------------------------------

TEST(BPMDelay, UnusableHostTempoKeepsLengthAndLines)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double host : {0.0, -120.0, std::nan(""), inf}) {
        SCOPED_TRACE(host);
        auto d = Make(44100);
        Configure(*d, {{kSyncCoeff, kNoteQuarter}});
        ASSERT_EQ(d->stageLength, 22050);
        float* const lines = d->lines[0];
        d->SetTempo(host);
        Configure(*d, {{kEffectLevel, 70}});
        EXPECT_EQ(d->stageLength, 22050);
        EXPECT_EQ(d->capacity, 264600);
        EXPECT_EQ(d->lines[0], lines);
        d->SetSampleRate(48000);   // a full update keeps them too
        auto r = kit::Run(*d, Impulse(30000), 256);
        EXPECT_EQ(d->stageLength, 22050);
        EXPECT_FLOAT_EQ(r.out.left[22050], 0.35f * 0.5f);
    }
}

uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow; }

// Taps an hour apart ask for a beat of 1/60 BPM: the delay is the slowest
// beat the pedal serves (10 BPM, six seconds), all the lines hold.
TEST(BPMDelay, VerySlowTappedTempoIsSizedAtTheTempoFloor)
{
    brv::SetTickSource(&FakeTick);
    auto d = Make(48000);
    kit::SetNormalized(*d, kTap, 1.0);
    fakeNow = 1000;
    Footswitch(*d);
    fakeNow += 3600 * 1000;
    Footswitch(*d);
    brv::SetTickSource(nullptr);
    ASSERT_NEAR(d->GetParameter(ParamKey(kTempo))->GetValue(), 1.0 / 60, 1e-9);
    kit::Run(*d, {kit::Silence(1), kit::Silence(1)}, 1);
    EXPECT_EQ(d->stageLength, 48000 * 6);
    EXPECT_EQ(d->capacity, 48000 * 6);
    EXPECT_FALSE(d->IsBypassed());
}

TEST(BPMDelay, TempoAboveTheRateKeepsOneSampleOfDelay)
{
    auto d = Make(44100);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 1e9}});
    EXPECT_EQ(d->stageLength, 1);
    EXPECT_EQ(d->longLength, 2);
    auto r = kit::Run(*d, Impulse(8), 8);
    EXPECT_EQ(r.out.left[1], 0.25f);
    EXPECT_TRUE(kit::AllFinite(r.out.left));
}

// The recovery from a block of garbage starts the delay afresh: no echo of
// what came before, also of a longer delay used earlier (the lines are
// cleared in place, as far as they were written).
TEST(BPMDelay, RestartClearsEveryEcho)
{
    auto d = Make(44100);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 20}, {kDecay, 19}});
    kit::Run(*d, {kit::Noise(300000, 0.5, 21), kit::Noise(300000, 0.5, 22)}, 4096);
    Configure(*d, {{kTempo, 160}});
    kit::Run(*d, {kit::Noise(20000, 0.5, 23), kit::Noise(20000, 0.5, 24)}, 4096);
    kit::Stereo garbage{kit::Silence(256), kit::Silence(256)};
    garbage.left[9] = std::numeric_limits<float>::quiet_NaN();
    kit::Run(*d, garbage, 256);
    kit::Run(*d, {kit::Silence(256), kit::Silence(256)}, 256);   // the restart, at the short delay
    Configure(*d, {{kTempo, 20}});
    auto r = kit::Run(*d, {kit::Silence(600000), kit::Silence(600000)}, 4096);
    EXPECT_EQ(kit::PeakAbs(r.out.left), 0.0f);
    EXPECT_EQ(kit::PeakAbs(r.out.right), 0.0f);
}

// A length that shrinks without reallocation leaves the position beyond it;
// the position comes straight back and the echo lands on the new length.
TEST(BPMDelay, ShrunkLengthBringsThePositionBack)
{
    auto d = Make(48000);
    Configure(*d, {{kEffectLevel, 100}, {kTempo, 120}, {kDecay, 0.02}});
    kit::Run(*d, {kit::Silence(20000), kit::Silence(20000)}, 500);
    ASSERT_GE(d->stageIndex, 12000);
    Configure(*d, {{kTempo, 240}});
    ASSERT_EQ(d->stageLength, 12000);
    kit::Stereo in{kit::Silence(40000), kit::Silence(40000)};
    in.left[100] = 1;
    auto r = kit::Run(*d, in, 512);
    for (size_t n = 101; n < in.left.size(); ++n)
        ASSERT_EQ(r.out.left[n], n == 12100 || n == 24100 ? 0.25f : 0.0f) << n;
}

} // namespace
