// The sweep rate guard of the swept pedals, the oscillator's direction through
// a held sweep and its sample-rate move, and one table over the five pedals
// that sweep (chorus, bass chorus, flanger, bass flanger, auto wah).
#include "core/TickClock.h"
#include "dsp/modulation_time/AutoWahDSP.h"
#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/ChorusDSP.h"
#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/FlangerDSP.h"
#include "dsp/modulation_time/Modulation.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Builds an oscillator that already has a usable rate, so a test can tell a refused rate from an
// accepted one by whether that first rate is still there.
CLFO Running(float sampleRate, float hz)
{
    CLFO lfo;
    lfo.SetSampleRate(sampleRate);
    lfo.SetFrequency(hz);
    return lfo;
}

TEST(SweepRate, UnusableRatesKeepTheIncrementFastOnesAreCapped)
{
    // Note 0 takes the rate from hz. With another note, note and tempo give the rate and hz is
    // ignored, which is why those rows carry an unrelated 7.
    struct Case { int note; double tempo; float hz; float expectedHz; };
    // An expected 2 for an unusable input is the starting rate left in place. The last row asks
    // for 6 cycles a beat x 1e9 / 60 = 1e8 Hz, so a synced rate meets the same cap as a typed one.
    const Case cases[] = {
        {0, 120, 3, 3},
        {0, 120, 0, 0},                  // a held sweep stays allowed
        {0, 120, NAN, 2},
        {0, 120, -1, 2},
        {0, 120, -INFINITY, 2},
        {0, 120, INFINITY, 2},
        {0, 120, 5512.5f, 5512.5f},      // an eighth of 44100: increment 0.5
        {0, 120, 6000, 5512.5f},
        {0, 120, 1e30f, 5512.5f},
        {3, 120, 7, 2},                  // "1/4" at 120 BPM
        {3, NAN, 7, 2},
        {3, 0, 7, 2},
        {3, -60, 7, 2},
        {3, INFINITY, 7, 2},
        {8, 1e9, 7, 5512.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << ", tempo " << c.tempo << ", " << c.hz << " Hz");
        CLFO lfo = Running(44100, 2);
        brv::SetSweepRate(lfo, c.note, c.tempo, c.hz);
        // Exact comparison works because 5512.5 has an exact float form, and a NaN rate would fail
        // here since NaN equals nothing.
        EXPECT_EQ(lfo.rate, c.expectedHz);
        EXPECT_LE(lfo.increment, 0.5f);
    }
}

// At the capped rate the ramp still runs exactly between -1 and 1 and the
// parabolic sine stays inside them.
TEST(SweepRate, CappedSweepStaysWithinItsRange)
{
    // The cap moves with the sample rate: an eighth of it, from 5512.5 Hz at 44100 down to 125 Hz
    // at 1000, so the increment is 0.5 in each case.
    for (float rate : {44100.0f, 48000.0f, 8000.0f, 1000.0f}) {
        CLFO lfo = Running(rate, 1);
        brv::SetSweepRate(lfo, 0, 120, 1e9f);
        EXPECT_EQ(lfo.increment, 0.5f) << rate;
        // A cycle covers 4 units of ramp, down 2 and up 2, so steps of 0.5 make 8 ticks a cycle
        // and 100 ticks pass both turning points about a dozen times.
        for (int n = 0; n < 100; ++n, lfo.Tick()) {
            ASSERT_LE(std::fabs(lfo.value), 1.0f);
            ASSERT_LE(std::fabs(lfo.ramp), 1.0f);
        }
    }
}

// A sweep held at 0 Hz resumes in the direction it had: were it turned
// around mid-arch the parabolic sine would climb past 1.
TEST(SweepRate, HeldSweepResumesInItsDirection)
{
    // At 5 Hz a cycle lasts 8820 ticks, so the holds begin about 0.34, 0.79 and 1.70 cycles in, at
    // different points of the sweep.
    for (int ticks : {3000, 7000, 15000}) {
        CLFO lfo = Running(44100, 5);
        for (int n = 0; n < ticks; ++n)
            lfo.Tick();
        // The sign of step is the direction of the sweep. It is noted before the hold, so the
        // comparison does not depend on what step becomes at 0 Hz.
        const bool falling = lfo.step < 0;
        lfo.SetFrequency(0);
        // One tick passes while held, so the resume is tested after the oscillator has really run
        // at 0 Hz.
        lfo.Tick();
        lfo.SetFrequency(5);
        EXPECT_EQ(lfo.step < 0, falling) << ticks;
        // 20000 ticks are more than two cycles, enough for a wrong turn to show up in a later
        // arch.
        for (int n = 0; n < 20000; ++n, lfo.Tick())
            ASSERT_LE(std::fabs(lfo.value), 1.0f) << ticks << " + " << n;
    }
}

TEST(SweepRate, SampleRateMoveKeepsThePhase)
{
    // 3 Hz at 96000 is 32000 ticks a cycle, so 40000 ticks stop a quarter of the way into the
    // second one, where a restarted phase would be noticed.
    CLFO lfo = Running(96000, 3);
    for (int n = 0; n < 40000; ++n)
        lfo.Tick();
    // A copy, not a reference: the move changes lfo in place and the old state is needed for
    // comparison.
    const CLFO before = lfo;
    lfo.SetSampleRateKeepingPhase(44100);
    EXPECT_EQ(lfo.sampleRate, 44100.0f);
    EXPECT_EQ(lfo.value, before.value);
    EXPECT_EQ(lfo.ramp, before.ramp);
    EXPECT_EQ(lfo.step < 0, before.step < 0);
    // The rate in Hz stays at 3, so the step per sample must grow from 0.000125 to about 0.000272.
    EXPECT_EQ(lfo.increment, float(4.0 * 3 / 44100));
    // Zero and NaN are refused and leave the last good sample rate standing.
    lfo.SetSampleRateKeepingPhase(0);
    lfo.SetSampleRateKeepingPhase(NAN);
    EXPECT_EQ(lfo.sampleRate, 44100.0f);
}

// ---- the pedals that sweep ---------------------------------------------------

struct SweptPedal {
    const char* name;
    std::function<std::unique_ptr<CBRVDSPAlgInterface>(double)> create;
    // The pointers lead into the pedal passed in, so they must not outlive it. A list is returned
    // because the flangers run two oscillators.
    std::function<std::vector<const CLFO*>(CBRVDSPAlgInterface&)> oscillators;
};

// Wraps one concrete pedal type behind the common interface. The cast back to Pedal is unchecked,
// so oscillators may be given only pedals made by the same entry's create.
template <class Pedal, class Get>
SweptPedal Entry(const char* name, Get get)
{
    return {name,
            [](double rate) {
                std::unique_ptr<CBRVDSPAlgInterface> p(new Pedal(rate, 256));
                p->fullUpdateNeeded = true;
                return p;
            },
            [get](CBRVDSPAlgInterface& p) { return get(static_cast<Pedal&>(p)); }};
}

std::vector<SweptPedal> Pedals()
{
    using V = std::vector<const CLFO*>;
    return {Entry<CBRVChorusDSP>("chorus", [](CBRVChorusDSP& p) { return V{&p.core.lfo}; }),
            Entry<CBRVChorusBassDSP>("bass chorus", [](CBRVChorusBassDSP& p) { return V{&p.core.lfo}; }),
            Entry<CBRVFlangerDSP>("flanger", [](CBRVFlangerDSP& p) { return V{&p.core.left, &p.core.right}; }),
            Entry<CBRVFlangerBassDSP>("bass flanger",
                                      [](CBRVFlangerBassDSP& p) { return V{&p.core.left, &p.core.right}; }),
            Entry<CBRVAutoWahDSP>("auto wah", [](CBRVAutoWahDSP& p) { return V{&p.lfo}; })};
}

// The time in milliseconds that FakeTick reports. It keeps its value between tests, so a test that
// taps sets it before the first press.
uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow; }

struct SweptPedals : ::testing::Test {
    void SetUp() override { brv::SetTickSource(&FakeTick); }
    // Takes the fake clock out again, so tests that run later do not read a frozen time.
    void TearDown() override { brv::SetTickSource(nullptr); }
    // Gives access in the parameter's own units: SetValue(3) means note 3 or 3 Hz. The optional
    // key is for SetParameter, which takes a position from 0 to 1.
    static CParameter* Param(CBRVDSPAlgInterface& p, const char* name, int* key = nullptr)
    {
        int k = 0;
        CParameter* param = p.GetParameterByName(name, &k);
        if (key)
            *key = k;
        return param;
    }
    // A loud block; true when every output is finite.
    static bool Block(CBRVDSPAlgInterface& p, size_t frames = 4096)
    {
        // The two channels get different signals, so a fault that only one of them provokes still
        // shows.
        const kit::Stereo in{kit::Noise(frames, 0.9, 3), kit::Sine(300, p.sampleRate, frames, 0.9)};
        auto r = kit::Run(p, in, 256);
        return kit::AllFinite(r.out.left) && kit::AllFinite(r.out.right);
    }
    // Checks each oscillator of the pedal, so both sides of a flanger must agree. Callers process
    // a block first, so that the changed parameters have been applied.
    static void ExpectRate(const SweptPedal& pedal, CBRVDSPAlgInterface& p, float hz)
    {
        for (const CLFO* lfo : pedal.oscillators(p)) {
            EXPECT_FLOAT_EQ(lfo->rate, hz);
            EXPECT_LE(lfo->increment, 0.5f);
        }
    }
};

TEST_F(SweptPedals, NoteValueFollowsTheHostTempoOffFollowsRate)
{
    for (const auto& pedal : Pedals()) {
        SCOPED_TRACE(pedal.name);
        auto p = pedal.create(44100);
        // 3 Hz differs from both synced rates below, 2 and 4 Hz, so taking the rate from the wrong
        // source cannot pass. It also has to survive the sync, since the last step expects it
        // back.
        Param(*p, "Rate")->SetValue(3);
        Param(*p, "Sync coeff")->SetValue(3);   // "1/4"
        p->SetTempo(120);
        Block(*p, 64);
        ExpectRate(pedal, *p, 2);
        Param(*p, "Sync coeff")->SetValue(5);   // "1/8"
        Block(*p, 64);
        ExpectRate(pedal, *p, 4);
        Param(*p, "Sync coeff")->SetValue(0);
        Block(*p, 64);
        ExpectRate(pedal, *p, 3);
    }
}

// Taps within one tick start a new pair; 1 ms apart they write 1000 Hz, which
// at 4 kHz is capped at an increment of 0.5 (500 Hz).
TEST_F(SweptPedals, TapsZeroAndOneMillisecondApart)
{
    for (const auto& pedal : Pedals()) {
        // The cap is 5512.5 Hz at 44100 but 500 Hz at 4000, so the same 1 ms tap is tried below
        // and above it.
        for (double rate : {44100.0, 4000.0}) {
            SCOPED_TRACE(testing::Message() << pedal.name << " @" << rate);
            auto p = pedal.create(rate);
            const double knob = Param(*p, "Rate")->value;
            int tapKey = 0;
            Param(*p, "Tap", &tapKey);
            // With "Tap" on, the footswitch presses below are taken as taps.
            p->SetParameter(tapKey, 1.0f);
            fakeNow = 5000;
            p->SetParameter(kFootswitchKey, 1.0f);
            p->SetParameter(kFootswitchKey, 1.0f);   // 0 ms: a new pair
            EXPECT_EQ(Param(*p, "Rate")->value, knob);
            ASSERT_TRUE(Block(*p));
            ExpectRate(pedal, *p, float(knob));
            fakeNow = 5001;
            p->SetParameter(kFootswitchKey, 1.0f);   // 1 ms
            // The parameter keeps the full 1000 Hz even at 4 kHz; only the oscillator is limited,
            // as the last check shows.
            EXPECT_NEAR(Param(*p, "Rate")->value, 1000.0, 1e-3);
            EXPECT_TRUE(Block(*p));
            ExpectRate(pedal, *p, float(std::min(1000.0, rate / 8)));
        }
    }
}

// The increment is rounded once: rate / sample rate to float, times 4, where a
// note value's rate is cycles a beat x tempo / 60 and the knob's is its float.
TEST_F(SweptPedals, IncrementRoundsTheRateOverTheSampleRateOnce)
{
    const double cyclesPerBeat[] = {0.25, 0.5, 1, 1.5, 2, 3, 4, 6};   // "1/1" .. "1/16 T"
    for (const auto& pedal : Pedals()) {
        for (double rate : {44100.0, 48000.0, 96000.0}) {
            SCOPED_TRACE(testing::Message() << pedal.name << " @" << rate);
            auto p = pedal.create(rate);
            // Compares bit for bit, without tolerance, so a change in the order of the arithmetic
            // or an extra rounding can fail here.
            auto expect = [&](float increment) {
                for (const CLFO* lfo : pedal.oscillators(*p)) {
                    EXPECT_EQ(lfo->increment, increment);
                    EXPECT_EQ(lfo->doubleIncrement, 2 * increment);
                }
            };
            // Tempos such as 137.3 do not divide evenly, so a second rounding has a chance to show
            // in the last bit.
            for (double tempo : {120.0, 137.3, 91.7, 173.0, 64.35}) {
                p->SetTempo(tempo);
                for (int note = 1; note <= 8; ++note) {
                    SCOPED_TRACE(testing::Message() << "note " << note << " at " << tempo);
                    Param(*p, "Sync coeff")->SetValue(note);
                    Block(*p, 16);
                    // Multiplying by 4 is exact in float, so the cast is the one rounding. Note 3
                    // at 120 BPM and 44100 gives 2 / 44100 x 4, about 0.000181.
                    expect(float(cyclesPerBeat[note - 1] * tempo / 60.0 / rate) * 4.0f);
                }
            }
            Param(*p, "Sync coeff")->SetValue(0);
            for (double knob : {0.692, 0.1, 7.244, 9.33}) {
                SCOPED_TRACE(knob);
                Param(*p, "Rate")->SetValue(knob);
                Block(*p, 16);
                expect(float(double(float(knob)) / rate) * 4.0f);
            }
        }
    }
}

TEST_F(SweptPedals, NaNTempoAndExtremeStoredRatesRunClean)
{
    for (const auto& pedal : Pedals()) {
        SCOPED_TRACE(pedal.name);
        auto p = pedal.create(48000);
        Param(*p, "Sync coeff")->SetValue(7);   // "1/16"
        p->SetTempo(90);
        ASSERT_TRUE(Block(*p));
        ExpectRate(pedal, *p, 6);
        for (double bad : {double(NAN), double(INFINITY), 0.0, -1.0}) {
            p->SetTempo(bad);
            // Asks for the parameters to be worked out again; otherwise the old 6 Hz might stand
            // merely because the bad tempo was not looked at.
            p->parametersChanged = true;
            EXPECT_TRUE(Block(*p)) << bad;
            ExpectRate(pedal, *p, 6);
        }
        Param(*p, "Sync coeff")->SetValue(0);
        // The order matters: 1e12 comes first and sets the capped rate, which the unusable values
        // after it must then leave alone.
        for (double stored : {1e12, double(NAN), -5.0, double(INFINITY)}) {
            Param(*p, "Rate")->SetValue(stored);
            EXPECT_TRUE(Block(*p)) << stored;
            for (const CLFO* lfo : pedal.oscillators(*p))
                EXPECT_EQ(lfo->increment, 0.5f) << stored;   // the capped 1e12 stays
        }
        // Zero is a valid rate, not an unusable one, so it replaces the capped rate and holds the
        // sweep.
        Param(*p, "Rate")->SetValue(0);
        EXPECT_TRUE(Block(*p));
        ExpectRate(pedal, *p, 0);
    }
}

} // namespace
