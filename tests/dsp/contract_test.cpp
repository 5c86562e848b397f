// One contract over every registered pedal: identity, parameter table,
// presets, bypass, peaks, recomputation and finite output. A pedal joins it
// by registering with brv_add_pedal.
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace {

// The pointer refers to an entry of the list from RegisteredPedals, so that list must stay in
// place for as long as the tests run.
struct ContractCase {
    const kit::PedalInfo* pedal;
    bool flushToZero;
};

// GoogleTest needs unique names made of letters, digits and underscores, so a pedal's registered
// name must keep to these. The suffix separates its two cases.
std::string CaseName(const ::testing::TestParamInfo<ContractCase>& info)
{
    return info.param.pedal->name + (info.param.flushToZero ? "_ftz" : "");
}

std::vector<ContractCase> AllCases()
{
    std::vector<ContractCase> cases;
    // Each pedal is entered twice, without and with flush-to-zero, so 30 pedals would give 60
    // cases.
    for (const auto& p : kit::RegisteredPedals())
        for (bool ftz : {false, true})
            cases.push_back({&p, ftz});
    return cases;
}

class PedalContract : public ::testing::TestWithParam<ContractCase> {
protected:
    // The body is a lambda, so a failed ASSERT inside it leaves only the lambda and Check returns
    // normally. Code placed after a Check call would still run. Tests that don't use Check run the
    // same way in both cases.
    void Check(const std::function<void()>& body)
    {
        if (GetParam().flushToZero)
            kit::WithFlushToZero(body);
        else
            body();
    }
    std::unique_ptr<CBRVDSPAlgInterface> Make(double rate = 44100, int block = 256)
    {
        return kit::Create(*GetParam().pedal, rate, block);
    }
};

TEST_P(PedalContract, Identity)
{
    auto alg = Make();
    const std::string shortName = alg->GetName(true);
    ASSERT_GE(shortName.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "short name - ".
    EXPECT_EQ(alg->GetName(false).rfind(shortName + " - ", 0), 0u) << alg->GetName(false);
    std::string id;
    for (char c : shortName)
        id += char(std::tolower(static_cast<unsigned char>(c)));
    // A two-letter name is padded with 'u' before the final '1': "AB" becomes "abu1" and "ABC"
    // becomes "abc1". A longer short name fails the size check below.
    if (id.size() == 2)
        id += 'u';
    id += '1';
    ASSERT_EQ(id.size(), 4u);
    // The first character goes into the top byte, so "abu1" packs to 0x61627531. The uint8_t casts
    // keep a negative char from spreading its sign over the higher bytes.
    EXPECT_EQ(alg->fourCharId, (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) |
                                   (uint32_t(uint8_t(id[2])) << 8) | uint32_t(uint8_t(id[3])));
}

TEST_P(PedalContract, ParameterTable)
{
    auto alg = Make();
    ASSERT_GE(alg->CountParameters(), 1);
    ASSERT_LE(alg->CountParameters(), 12);
    // GetNextParameter continues from a cursor kept in the pedal, so it must be rewound for the
    // walk to begin at the first parameter.
    alg->ResetCursors();
    int key = 0, expectedKey = ParamKey(0);
    while (CParameter* p = alg->GetNextParameter(&key)) {
        SCOPED_TRACE(p->name);
        // Keys must follow one another from ParamKey(0) without gaps, in the order in which the
        // walk returns them.
        EXPECT_EQ(key, expectedKey++);
        EXPECT_FALSE(p->name.empty());
        EXPECT_GE(p->type, 0);
        EXPECT_LE(p->type, 8);
        EXPECT_LE(p->minimum, p->maximum);
        EXPECT_FALSE(p->labels.empty());
        EXPECT_GE(p->defaultNormalized, 0.0);
        EXPECT_LE(p->defaultNormalized, 1.0);
        if (p->type == kParamList) {
            // Both ends of the range count: a list from 0 to 3 needs four labels.
            EXPECT_EQ(double(p->labels.size()), p->maximum - p->minimum + 1);
        }
    }
}

TEST_P(PedalContract, PresetsLoadAndDefaultIsCurrent)
{
    auto alg = Make();
    ASSERT_NE(alg->GetPreset(0), nullptr);
    EXPECT_EQ(alg->GetPreset(0)->GetName(), "Default");
    ASSERT_NE(alg->GetCurrentPreset(), nullptr);
    EXPECT_EQ(alg->GetCurrentPreset()->GetName(), "Default");
    EXPECT_EQ(alg->CountFactoryPresets(), int(alg->presets.size()));
    // This loop comes after the checks for "Default" because each LoadPreset replaces the current
    // preset.
    for (auto& entry : alg->presets) {
        SCOPED_TRACE(entry.second->name);
        EXPECT_TRUE(entry.second->isFactory);
        EXPECT_EQ(int(entry.second->values.size()), alg->CountParameters());
        alg->LoadPreset(entry.first);
        EXPECT_EQ(alg->GetCurrentPreset(), entry.second);
    }
}

TEST_P(PedalContract, BypassIsAnExactCopyWithPeaks)
{
    Check([&] {
        auto alg = Make();
        // Noise first gives the pedal some history, so a tail leaking into the bypassed output
        // would break the exact comparison.
        kit::Run(*alg, {kit::Noise(512, 0.5, 3), kit::Noise(512, 0.5, 4)}, 256);
        alg->SetParameter(kFootswitchKey, 1.0f);
        ASSERT_TRUE(alg->IsBypassed());
        kit::Stereo in{kit::Noise(300, 0.7, 5), kit::Sine(440, 44100, 300, 0.25)};
        // All 300 frames go through as one block, more than the 256 given to Make, and the
        // reported peaks therefore cover the whole input.
        auto r = kit::Run(*alg, in, 300);
        EXPECT_EQ(r.out.left, in.left);
        EXPECT_EQ(r.out.right, in.right);
        EXPECT_EQ(r.inPeaks[0], kit::PeakAbs(in.left));
        EXPECT_EQ(r.inPeaks[1], kit::PeakAbs(in.right));
        EXPECT_EQ(r.outPeaks[0], r.inPeaks[0]);
        EXPECT_EQ(r.outPeaks[1], r.inPeaks[1]);
    });
}

TEST_P(PedalContract, ChangeWhileBypassedIsAppliedWhenSwitchedOn)
{
    Check([&] {
        auto alg = Make();
        // This first run is made with the pedal on, before the changes below are left pending.
        kit::Run(*alg, {kit::Silence(64), kit::Silence(64)}, 64);
        alg->SetParameter(kFootswitchKey, 1.0f);
        CParameter* first = alg->GetParameter(ParamKey(0));
        // The new value lies on the other side of the middle, so it always differs from the old:
        // 0.8 goes to 0.25, and 0.5 goes to 0.75.
        alg->SetParameter(ParamKey(0), float(first->normalizedValue > 0.5 ? 0.25 : 0.75));
        alg->SetSampleRate(48000);
        kit::Run(*alg, {kit::Silence(64), kit::Silence(64)}, 64);
        alg->SetParameter(kFootswitchKey, 0.0f);
        ASSERT_FALSE(alg->IsBypassed());
        auto r = kit::Run(*alg, {kit::Sine(440, 48000, 64, 0.5), kit::Sine(440, 48000, 64, 0.5)}, 64);
        // The first block after switching on must use up both pending flags, the one for the
        // parameter and the one for the sample rate.
        EXPECT_FALSE(alg->parametersChanged);
        EXPECT_FALSE(alg->fullUpdateNeeded);
        EXPECT_TRUE(kit::AllFinite(r.out.left));
    });
}

// The change and the sample-rate change made while switched off act as if
// they had been made just before switching on: bypassed blocks leave the
// pedal's state alone.
TEST_P(PedalContract, ChangeWhileBypassedActsAsMadeWhenSwitchedOn)
{
    Check([&] {
        auto bypassed = Make();
        auto direct = Make();
        const kit::Stereo warmUp{kit::Noise(256, 0.5, 8), kit::Noise(256, 0.5, 9)};
        // Both pedals hear the same warm-up, so they are in equal states when their paths part.
        kit::Run(*bypassed, warmUp, 64);
        kit::Run(*direct, warmUp, 64);
        const float changed = float(bypassed->GetParameter(ParamKey(0))->normalizedValue > 0.5 ? 0.25 : 0.75);

        bypassed->SetParameter(kFootswitchKey, 1.0f);
        bypassed->SetParameter(ParamKey(0), changed);
        bypassed->SetSampleRate(48000);
        // Only the bypassed pedal receives this noise. If it reached a filter, delay or envelope
        // there, the exact comparison at the end would fail.
        kit::Run(*bypassed, {kit::Noise(256, 0.5, 10), kit::Noise(256, 0.5, 11)}, 64);
        bypassed->SetParameter(kFootswitchKey, 0.0f);

        direct->SetParameter(ParamKey(0), changed);
        direct->SetSampleRate(48000);

        const kit::Stereo in{kit::Sine(440, 48000, 4096, 0.5), kit::Noise(4096, 0.3, 12)};
        auto a = kit::Run(*bypassed, in, 64);
        auto b = kit::Run(*direct, in, 64);
        EXPECT_EQ(a.out.left, b.out.left);
        EXPECT_EQ(a.out.right, b.out.right);
    });
}

// Hosts may pass the input buffers as the outputs: the result is the same and
// the input peaks are those of the input.
TEST_P(PedalContract, InPlaceProcessingMatchesSeparateBuffers)
{
    Check([&] {
        auto separate = Make();
        auto inPlace = Make();
        const kit::Stereo in{kit::Sine(220, 44100, 2048, 0.9), kit::Noise(2048, 0.6, 13)};
        auto a = kit::Run(*separate, in, 256);
        // The last argument makes Run hand over the input buffers as outputs. The expected peaks
        // below come from `in`, which is const and keeps the original samples.
        auto b = kit::Run(*inPlace, in, 256, true);
        EXPECT_EQ(a.out.left, b.out.left);
        EXPECT_EQ(a.out.right, b.out.right);
        // Peaks describe the last block only, here the 256 frames from 1792 on, so the search
        // starts at that offset.
        EXPECT_EQ(b.inPeaks[0], kit::PeakAbs(in.left, 2048 - 256));
        EXPECT_EQ(b.inPeaks[1], kit::PeakAbs(in.right, 2048 - 256));
        EXPECT_EQ(b.outPeaks[0], a.outPeaks[0]);
        EXPECT_EQ(b.outPeaks[1], a.outPeaks[1]);
    });
}

TEST_P(PedalContract, PeaksFollowTheBlock)
{
    Check([&] {
        auto alg = Make();
        // One silent and one sounding channel reveal input peaks that are swapped or merged.
        kit::Stereo in{kit::Silence(256), kit::Sine(1000, 44100, 256, 0.5)};
        auto r = kit::Run(*alg, in, 256);
        EXPECT_EQ(r.inPeaks[0], 0.0f);
        EXPECT_EQ(r.inPeaks[1], kit::PeakAbs(in.right));
        EXPECT_EQ(r.outPeaks[0], kit::PeakAbs(r.out.left));
        EXPECT_EQ(r.outPeaks[1], kit::PeakAbs(r.out.right));
        auto last = alg->GetLastPeaks();
        EXPECT_NE(last.first, nullptr);
        EXPECT_NE(last.second, nullptr);
    });
}

TEST_P(PedalContract, ZeroFramesLeavePeaksAtZero)
{
    for (bool bypassed : {false, true}) {
        SCOPED_TRACE(bypassed ? "bypassed" : "on");
        auto alg = Make();
        kit::Run(*alg, {kit::Noise(128), kit::Noise(128)}, 128);
        alg->SetParameter(kFootswitchKey, bypassed ? 1.0f : 0.0f);
        float l = 0.5f, r = 0.5f, ol = 0.25f, orr = 0.25f;
        float* in[2] = {&l, &r};
        float* out[2] = {&ol, &orr};
        // A peak can't be negative, so finding 0 afterwards proves that Process wrote the values
        // even with no frames. The nonzero samples above would show up if one were read.
        float inPk[2] = {-1, -1}, outPk[2] = {-1, -1};
        alg->Process(in, out, inPk, outPk, 0);
        EXPECT_EQ(inPk[0], 0.0f);
        EXPECT_EQ(inPk[1], 0.0f);
        EXPECT_EQ(outPk[0], 0.0f);
        EXPECT_EQ(outPk[1], 0.0f);
        EXPECT_EQ(ol, 0.25f);   // nothing written
        EXPECT_EQ(orr, 0.25f);
    }
}

TEST_P(PedalContract, EveryPresetGivesFiniteOutputAtCommonRates)
{
    Check([&] {
        for (double rate : {44100.0, 96000.0}) {
            auto alg = Make(rate, 512);
            for (auto& entry : alg->presets) {
                SCOPED_TRACE(entry.second->name + " @ " + std::to_string(int(rate)));
                // One instance goes through all presets in turn, so each starts with the state its
                // predecessor left, and the switch itself is tested too.
                alg->LoadPreset(entry.first);
                // The frame count equals the rate, giving one second of sound per preset.
                kit::Stereo in{kit::Sine(220, rate, size_t(rate), 0.8),
                               kit::Sine(331, rate, size_t(rate), 0.8)};
                auto r = kit::Run(*alg, in, 512);
                ASSERT_TRUE(kit::AllFinite(r.out.left));
                ASSERT_TRUE(kit::AllFinite(r.out.right));
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(AllPedals, PedalContract, ::testing::ValuesIn(AllCases()), CaseName);
// With no pedal registered AllCases is empty, and GoogleTest would otherwise report the
// uninstantiated suite as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PedalContract);

} // namespace
