// Tempo sync, tap tempo and the sync notice of the oscillator pedals, one
// table over all of them.
#include "core/TickClock.h"
#include "dsp/modulation_time/AutoPanDSP.h"
#include "dsp/modulation_time/AutoWahDSP.h"
#include "dsp/modulation_time/PhaserBassDSP.h"
#include "dsp/modulation_time/PhaserDSP.h"
#include "dsp/modulation_time/TremoloDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct OscillatorPedal {
    const char* name;
    const char* rateName;   // what a tap writes: "Tempo" (BPM) or "Rate" (Hz)
    std::function<std::unique_ptr<CBRVDSPAlgInterface>()> create;
    // Reads the rate the oscillator really runs at, in Hz, also for pedals whose own parameter is
    // in BPM.
    std::function<float(CBRVDSPAlgInterface&)> oscillatorHz;
};

// Requires a Pedal with a member lfo. The cast is unchecked, so oscillatorHz fits only pedals
// built by the same entry.
template <class Pedal>
OscillatorPedal Entry(const char* name, const char* rateName)
{
    return {name, rateName,
            [] {
                std::unique_ptr<CBRVDSPAlgInterface> p(new Pedal(44100, 256));
                p->fullUpdateNeeded = true;
                return p;
            },
            [](CBRVDSPAlgInterface& p) { return static_cast<Pedal&>(p).lfo.rate; }};
}

std::vector<OscillatorPedal> Pedals()
{
    return {Entry<CBRVTremoloDSP>("tremolo", "Tempo"), Entry<CBRVAutoPanDSP>("auto pan", "Tempo"),
            Entry<CBRVPhaserDSP>("phaser", "Rate"), Entry<CBRVPhaserBassDSP>("bass phaser", "Rate"),
            Entry<CBRVAutoWahDSP>("auto wah", "Rate")};
}

// Milliseconds, moved by hand. The unnamed namespace keeps this clock apart from the one of the
// same name in sweep_test.cpp.
uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow; }

struct OscillatorPedals : ::testing::Test {
    void SetUp() override { brv::SetTickSource(&FakeTick); }
    void TearDown() override { brv::SetTickSource(nullptr); }
    static CParameter* Param(CBRVDSPAlgInterface& p, const char* name, int* key = nullptr)
    {
        int k = 0;
        CParameter* param = p.GetParameterByName(name, &k);
        if (key)
            *key = k;
        return param;
    }
    // Silence is enough, because the block is run only to make the pedal apply its parameters; the
    // output is dropped.
    static void Block(CBRVDSPAlgInterface& p) { kit::RunMono(p, kit::Silence(64), 64); }
};

TEST_F(OscillatorPedals, NoteValueTimesHostTempoSetsTheRate)
{
    struct Case { int note; double hostTempo; float hz; };
    // cycles per minute = factor x tempo: "1/1" 0.25, "1/2" 0.5, "1/4" 1,
    // "1/4 T" 1.5, "1/8" 2, "1/8 T" 3, "1/16" 4, "1/16 T" 6 cycles a beat.
    const Case cases[] = {{1, 120, 0.5f}, {2, 120, 1}, {3, 120, 2}, {4, 100, 2.5f}, {5, 120, 4},
                          {6, 60, 3}, {7, 150, 10}, {8, 90, 9}};
    for (const auto& pedal : Pedals()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << pedal.name << ", note " << c.note << " at " << c.hostTempo);
            // A new pedal for each case, so a rate left from the case before cannot pass for the
            // right one.
            auto p = pedal.create();
            Param(*p, "Sync coeff")->SetValue(c.note);
            p->SetTempo(c.hostTempo);
            Block(*p);
            EXPECT_FLOAT_EQ(pedal.oscillatorHz(*p), c.hz);
        }
    }
}

TEST_F(OscillatorPedals, OffUsesThePedalsOwnRate)
{
    for (const auto& pedal : Pedals()) {
        SCOPED_TRACE(pedal.name);
        auto p = pedal.create();
        const bool bpm = std::string(pedal.rateName) == "Tempo";
        // Both settings mean 5 Hz, since 300 BPM / 60 = 5, so one expected value serves the whole
        // table.
        Param(*p, pedal.rateName)->SetValue(bpm ? 300 : 5);
        Param(*p, "Sync coeff")->SetValue(0);
        // A host tempo that must have no effect: with sync off, nothing of these 60 BPM may reach
        // the oscillator.
        p->SetTempo(60);
        Block(*p);
        EXPECT_FLOAT_EQ(pedal.oscillatorHz(*p), 5.0f);
    }
}

TEST_F(OscillatorPedals, AnUnusableHostTempoKeepsThePreviousRate)
{
    for (const auto& pedal : Pedals()) {
        SCOPED_TRACE(pedal.name);
        auto p = pedal.create();
        Param(*p, "Sync coeff")->SetValue(3);
        // No host tempo has been set yet, so the 2 Hz expected for a quarter note shows that a new
        // pedal assumes 120 BPM.
        Block(*p);
        ASSERT_FLOAT_EQ(pedal.oscillatorHz(*p), 2.0f);
        // The bad tempos follow one another on the same pedal, so none of them may disturb the
        // rate that the next one starts from.
        for (double bad : {0.0, -120.0, double(NAN), double(INFINITY)}) {
            p->SetTempo(bad);
            // Makes the block derive the rate again, so that the bad tempo is really met and
            // turned down.
            p->parametersChanged = true;
            Block(*p);
            EXPECT_FLOAT_EQ(pedal.oscillatorHz(*p), 2.0f) << bad;
        }
    }
}

TEST_F(OscillatorPedals, TapWritesTempoOrRate)
{
    for (const auto& pedal : Pedals()) {
        SCOPED_TRACE(pedal.name);
        auto p = pedal.create();
        int tapKey = 0;
        Param(*p, "Tap", &tapKey);
        p->SetParameter(tapKey, 1.0f);
        fakeNow = 1000;
        p->SetParameter(kFootswitchKey, 1.0f);
        fakeNow = 1000;   // a second press within the same tick starts a new pair
        p->SetParameter(kFootswitchKey, 1.0f);
        // Measured from the second press: 60000 / 400 = 150 BPM, or 1000 / 400 = 2.5 Hz for pedals
        // that store a rate.
        fakeNow = 1400;
        p->SetParameter(kFootswitchKey, 1.0f);   // 400 ms: 150 BPM
        // In tap mode the footswitch must not switch bypass. Three presses is an odd number, so if
        // each one toggled, the pedal would end up bypassed.
        EXPECT_FALSE(p->IsBypassed());
        const bool bpm = std::string(pedal.rateName) == "Tempo";
        EXPECT_NEAR(Param(*p, pedal.rateName)->value, bpm ? 150.0 : 2.5, 1e-5);
        Block(*p);
        // Either unit must arrive as the same 2.5 Hz, since 150 BPM / 60 = 2.5.
        EXPECT_FLOAT_EQ(pedal.oscillatorHz(*p), 2.5f);
    }
}

TEST_F(OscillatorPedals, RateChangeWhileSyncedReturnsTheNotice)
{
    for (const auto& pedal : Pedals()) {
        SCOPED_TRACE(pedal.name);
        auto p = pedal.create();
        int rateKey = 0, syncKey = 0;
        Param(*p, pedal.rateName, &rateKey);
        Param(*p, "Sync coeff", &syncKey);
        // Without sync the rate change is silent, which shows that the notice below comes from the
        // sync setting.
        EXPECT_EQ(p->SetParameter(rateKey, 0.5f), "");
        // SetParameter takes a position from 0 to 1, and the notes run from 0 to 8, so 3 / 8
        // selects the quarter note.
        p->SetParameter(syncKey, 3.0f / 8);
        const std::string notice = p->SetParameter(rateKey, 0.5f);
        // rfind from position 0 can match only at the very start, so this checks that the notice
        // begins with the parameter's name.
        EXPECT_EQ(notice.rfind(std::string(pedal.rateName) + ": ", 0), 0u) << notice;
        EXPECT_NE(notice.find(" (Sync !)"), std::string::npos) << notice;
    }
}

} // namespace
