// The compressor and the expander gate recompute before they look at the
// footswitch: a change made while switched off is applied in that same call,
// and their activity lamp turns off.
#include "dsp/drive_eq_dynamics/CompressorDSP.h"
#include "dsp/drive_eq_dynamics/ExpanderGateDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* name;
    std::function<CBRVDSPAlgInterface*()> create;
    std::function<bool(const CBRVDSPAlgInterface&)> lamp;
    float level;   // lights the lamp with the pedal's defaults
};

TEST(RecomputeFirst, ChangeWhileBypassedIsAppliedInThatCall)
{
    const Case cases[] = {
        {"compressor", [] { return new CBRVCompressorDSP(44100, 256); },
         [](const CBRVDSPAlgInterface& a) { return bool(static_cast<const CBRVCompressorDSP&>(a).overThreshold); },
         0.9f},
        {"expander gate", [] { return new CBRVExpanderGateDSP(44100, 256); },
         [](const CBRVDSPAlgInterface& a) { return bool(static_cast<const CBRVExpanderGateDSP&>(a).underThreshold); },
         0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBRVDSPAlgInterface> alg(c.create());
        kit::RunMono(*alg, kit::Dc(c.level, 256));
        ASSERT_TRUE(c.lamp(*alg));
        alg->SetParameter(kFootswitchKey, 1.0f);
        kit::SetNormalized(*alg, 3, 0.5);
        alg->SetSampleRate(48000);
        kit::RunMono(*alg, kit::Dc(c.level, 64));
        EXPECT_FALSE(alg->parametersChanged);
        EXPECT_FALSE(alg->fullUpdateNeeded);
        EXPECT_FALSE(c.lamp(*alg));
    }
}

} // namespace
