// Pedal plug-ins through their entry points: what the host sees of them, and
// the noise gate's learned threshold reaching the host as automation.
#include "tests/hosts/vst/vst_modules.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::unique_ptr<vsthost::HostedPlugin> LoadModule(const char* target)
{
    const vsttest::Module* m = vsttest::FindModule(target);
    EXPECT_NE(m, nullptr) << target << " is not built";
    if (!m)
        return nullptr;
    std::string error;
    auto p = vsthost::HostedPlugin::Load(m->path, &error);
    EXPECT_NE(p, nullptr) << error;
    return p;
}

std::unique_ptr<vsthost::HostedPlugin> LoadGate()
{
    return LoadModule("hu_noise_gate_vst64");
}

TEST(SpeakerSimulatorPlugIn, HostSeesTwoParametersBehindTheFootswitchAndFivePrograms)
{
    auto sim = LoadModule("vyw_guitar_speaker_simulator_vst64");
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->UniqueIdText(), "vyw1");
    EXPECT_EQ(sim->EffectName(), "VYW - Guitar Speaker Simulator");
    ASSERT_EQ(sim->effect()->numParams, 3);
    EXPECT_EQ(sim->ParameterName(0), "Bypass");
    EXPECT_EQ(sim->ParameterName(1), "Volume");
    EXPECT_EQ(sim->ParameterName(2), "Speaker ");   // 8 characters of "Speaker Type"
    const char* programs[] = {"Default", "Small Combo", "Vintage Combo", "Vintage Cabinet", "Standard Cabinet"};
    ASSERT_EQ(sim->effect()->numPrograms, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sim->ProgramNameIndexed(i), programs[i]);
    EXPECT_EQ(sim->ProgramNameIndexed(5), "");

    sim->SetParameter(0, 1.0f);
    EXPECT_EQ(sim->GetParameter(0), 1.0f);
    EXPECT_EQ(sim->ParameterDisplay(0), "Byp. On");
    sim->SetProgram(3);
    EXPECT_EQ(sim->GetParameter(0), 0.0f);
    EXPECT_EQ(sim->ProgramName(), "Vintage Cabinet");
}

TEST(NoiseGatePlugIn, HostSeesItsParametersAndPrograms)
{
    auto gate = LoadGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->UniqueIdText(), "huu1");
    EXPECT_EQ(gate->EffectName(), "HU - Noise Gate");
    const char* names[] = {"Bypass", "Threshol", "Attack", "Release", "Learn"};
    const char* labels[] = {"", "dB", "ms", "ms", ""};
    ASSERT_EQ(gate->effect()->numParams, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gate->ParameterName(i), names[i]);
        EXPECT_EQ(gate->ParameterLabel(i), labels[i]);
    }
    EXPECT_EQ(gate->ParameterDisplay(1), "-50.0");

    // "Threshold Level" runs from -100 to 0 dB in steps of 0.5 dB: the host's
    // float step is 0.5 / 100 of the range, and no integer range is
    // announced, which hosts would send values in.
    VstParameterProperties props{};
    ASSERT_EQ(gate->Dispatch(effGetParameterProperties, 1, 0, &props), 1);
    EXPECT_EQ(props.flags, kVstParameterUsesFloatStep);
    EXPECT_FLOAT_EQ(props.stepFloat, 0.005f);
    EXPECT_STREQ(props.label, "Threshold Level");
    // "Learn": two choices, 0 to 1 in steps of 1.
    ASSERT_EQ(gate->Dispatch(effGetParameterProperties, 4, 0, &props), 1);
    EXPECT_EQ(props.flags, 15);
    EXPECT_EQ(props.minInteger, 0);
    EXPECT_EQ(props.maxInteger, 1);
    EXPECT_STREQ(props.label, "Learn");
    ASSERT_EQ(gate->Dispatch(effGetParameterProperties, 0, 0, &props), 1);
    EXPECT_EQ(props.flags, 11);

    const char* programs[] = {"Default", "Very Fast", "Fast", "Standard", "Slow", "Very Slow"};
    ASSERT_EQ(gate->effect()->numPrograms, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gate->ProgramNameIndexed(i), programs[i]);
}

TEST(NoiseGatePlugIn, LearnedThresholdReachesTheHostAsAutomationOfIndex1Then4)
{
    auto gate = LoadGate();
    ASSERT_NE(gate, nullptr);
    vsthost::HostState& host = gate->host();
    gate->Configure(44100, 512);
    gate->SetParameter(4, 1.0f);   // "Learn": measure the input level
    ASSERT_EQ(host.automationCount.load(), 0);

    std::vector<float> in(512, 0.5f), outL(512), outR(512);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    int finishedAt = -1;
    for (int block = 0; block < 120; ++block) {
        gate->Process(ins, outs, 512);
        const int n = host.automationCount.load();
        if (finishedAt < 0 && n > 0) {
            finishedAt = block;
            ASSERT_EQ(n, 2);
        } else if (finishedAt >= 0) {
            EXPECT_EQ(n, 2) << "block " << block << " sent more";
        }
    }
    // The measurement covers one second, 44100 frames, and ends on the next
    // frame, which lies in block 86 of 512 frames.
    EXPECT_EQ(finishedAt, 86);
    EXPECT_EQ(host.automation[0].index, 1);
    EXPECT_EQ(host.automation[1].index, 4);
    // A peak of 0.5 is 20 log10(0.5) = -6.0206 dB on the -100..0 dB range.
    const float threshold = float((100.0 + 20.0 * std::log10(0.5)) / 100.0);
    EXPECT_NEAR(host.automation[0].value, threshold, 1e-6);
    EXPECT_EQ(host.automation[1].value, 0.0f);
    EXPECT_NEAR(gate->GetParameter(1), threshold, 1e-6);
    EXPECT_EQ(gate->GetParameter(4), 0.0f);
    EXPECT_EQ(gate->ParameterDisplay(1), "-6.0");
}

} // namespace
