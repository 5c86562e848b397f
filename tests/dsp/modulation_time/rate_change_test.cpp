// A host that moves a running pedal to a far lower sample rate: the filters
// of the reverb and of the bass pedals' crossovers were designed at the old
// rate, and at the new one their frequencies can lie past half the rate,
// which the design refuses. Each filter must end on a design below that.
#include "core/BiquadFilter.h"
#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/PhaserBassDSP.h"
#include "dsp/modulation_time/ReverbDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One row of the test: a label for failure messages, a factory, and a function listing the filters
// to inspect. The std::function members hide the concrete pedal type, so a single loop can handle
// every row.
struct FilteredPedal {
    const char* name;
    std::function<std::unique_ptr<CBRVDSPAlgInterface>()> create;
    std::function<std::vector<const CBiquadFilter*>(CBRVDSPAlgInterface&)> filters;
};

// Ties the factory and the getter to the same Pedal, which makes the static_cast valid: filters
// must only receive a pedal built by create of the same row. The getter is captured by value
// because the returned functions outlive this call.
template <class Pedal, class Get>
FilteredPedal Entry(const char* name, Get get)
{
    return {name,
            [] {
                std::unique_ptr<CBRVDSPAlgInterface> p(new Pedal(44100, 512));
                p->fullUpdateNeeded = true;
                return p;
            },
            [get](CBRVDSPAlgInterface& p) { return get(static_cast<Pedal&>(p)); }};
}

// The getters return pointers into the pedal itself, so they are usable only while that pedal
// lives.
std::vector<FilteredPedal> Pedals()
{
    using V = std::vector<const CBiquadFilter*>;
    return {Entry<CBRVReverbDSP>("reverb",
                                 [](CBRVReverbDSP& p) {
                                     return V{&p.inputFilter, &p.leftReflectionShelf, &p.rightReflectionShelf,
                                              &p.leftTailShelf, &p.rightTailShelf};
                                 }),
            Entry<CBRVChorusBassDSP>("bass chorus", [](CBRVChorusBassDSP& p) { return V{&p.lowPass[0], &p.lowPass[1]}; }),
            Entry<CBRVFlangerBassDSP>("bass flanger",
                                      [](CBRVFlangerBassDSP& p) { return V{&p.highPass[0], &p.highPass[1]}; }),
            Entry<CBRVPhaserBassDSP>("bass phaser", [](CBRVPhaserBassDSP& p) {
                return V{&p.inputFilter[0], &p.inputFilter[1], &p.outputFilter[0], &p.outputFilter[1]};
            })};
}

TEST(RateChange, FiltersEndBelowHalfTheNewRate)
{
    const kit::Stereo music{kit::Noise(4096, 0.5, 3), kit::Noise(4096, 0.5, 4)};
    const kit::Stereo burst{kit::Burst(4096, 1024, 1.0), kit::Burst(4096, 1024, 1.0)};
    for (const auto& pedal : Pedals()) {
        // The bass phaser's 400 Hz crossover fits at 1000 Hz, where the limit is 500 Hz, but not
        // at 500 Hz, where it is 250 Hz.
        for (double rate : {1.0, 7.0, 100.0, 500.0, 1000.0}) {
            auto p = pedal.create();
            // Running at 44100 Hz first gives the filters a design from the old rate before the
            // change.
            kit::Run(*p, music, 512);
            p->SetSampleRate(rate);
            // The presets share one pedal, so each starts from the filter designs the previous one
            // left.
            for (int preset = 0; preset < p->CountFactoryPresets(); ++preset) {
                SCOPED_TRACE(testing::Message() << pedal.name << " at " << rate << " Hz, preset " << preset);
                p->LoadPreset(preset);
                for (const kit::Stereo* in : {&music, &burst}) {
                    const auto out = kit::Run(*p, *in, 512).out;
                    EXPECT_TRUE(kit::AllFinite(out.left) && kit::AllFinite(out.right));
                }
                for (const CBiquadFilter* f : pedal.filters(*p)) {
                    EXPECT_EQ(f->sampleRate, float(rate));
                    // The bound is strict: at 100 Hz a filter at exactly 50 Hz fails.
                    EXPECT_LT(f->frequency, rate / 2);
                }
            }
        }
    }
}

} // namespace
