// Every plug-in module shared by a host's two threads: its user-interface
// thread sets, reads and shows parameters and programs and idles the editor,
// while its audio thread automates parameters and processes blocks under a
// changing host tempo, and the noise gate learns its threshold. Under the thread sanitizer any access the
// two threads make without synchronisation is reported and fails the run.
#include "gui/StompBoxGUIEditor.h"
#include "hosts/vst/OmniPlugIn.h"
#include "tests/hosts/vst/vst_modules.h"
#include "tests/kit/registry.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vsttest::kModules;
using vsttest::Module;

class Threads : public ::testing::TestWithParam<Module> {};

TEST_P(Threads, UserInterfaceAndAudioThreadsShareThePlugIn)
{
    std::string error;
    auto plugin = vsthost::HostedPlugin::Load(GetParam().path, &error);
    ASSERT_NE(plugin, nullptr) << error;
    vsthost::HostedPlugin& p = *plugin;
    const int params = p.effect()->numParams;
    const int programs = p.effect()->numPrograms;
    const bool gate = std::strstr(GetParam().target, "noise_gate") != nullptr;
    constexpr int kLearn = 4;

    // Host automation on the audio thread too, of every parameter but the
    // footswitch and "Tap", which take taps from the user.
    std::vector<int> automated;
    for (int i = 1; i < params; ++i)
        if (p.ParameterName(i) != "Tap")
            automated.push_back(i);

    // The host state's tempo and transport are the audio thread's alone.
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        constexpr int kFrames = 256;
        std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        for (int i = 0; i < kFrames; ++i)
            inL[size_t(i)] = inR[size_t(i)] = 0.3f * float(std::sin(0.05 * i));
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            if (n % 16 == 0)
                p.host().tempo = (n / 16) % 2 ? 90.0 : 150.0;
            if (n % 4 == 0 && !automated.empty())
                p.SetParameter(automated[size_t(n / 4) % automated.size()], float(n % 7) / 6);
            p.Process(ins, outs, kFrames);
            blocks.store(n + 1, std::memory_order_relaxed);
        }
    });

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    uint32_t seed = 11;
    int rounds = 0;
    for (;;) {
        const auto elapsed = Clock::now() - start;
        const bool learned = !gate || p.host().automationCount.load() > 0;
        if ((elapsed > std::chrono::milliseconds(250) && rounds >= 3 && blocks.load() >= 16 && learned) ||
            elapsed > std::chrono::seconds(20))
            break;
        for (int i = 0; i < params; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The footswitch mostly on, now and then off.
            const float v = i == 0 ? (rounds % 5 == 4 ? 1.0f : 0.0f) : float(seed >> 8) / float(1 << 24);
            p.SetParameter(i, v);
            EXPECT_GE(p.GetParameter(i), 0.0f);
            p.ParameterDisplay(i);
            p.ParameterName(i);
            p.ParameterLabel(i);
        }
        if (gate)
            p.SetParameter(kLearn, 1.0f);
        if (programs > 0 && rounds % 4 == 3) {
            p.SetProgram((rounds / 4) % programs);
            p.ProgramName();
        }
        p.Dispatch(effEditIdle);
        ++rounds;
    }
    stop = true;
    audio.join();

    EXPECT_GE(blocks.load(), 16);
    EXPECT_GE(rounds, 3);
    if (gate) {
        EXPECT_GT(p.host().automationCount.load(), 0) << "the gate never finished learning";
    }
}

// The in-process plug-in's host: a tempo the audio thread alone sets, and
// automation reports dropped (they come from both threads).
struct TwoThreadHost {
    VstTimeInfo time{};
    double tempo = 120;
};

intptr_t TwoThreadCallback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
{
    auto* host = effect ? static_cast<TwoThreadHost*>(effect->user) : nullptr;
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (opcode == audioMasterGetTime && host) {
        host->time.tempo = host->tempo;
        host->time.sampleRate = 44100;
        host->time.flags = kVstTempoValid;
        return reinterpret_cast<intptr_t>(&host->time);
    }
    return 0;
}

const kit::PedalInfo* gPedal = nullptr;

CBRVDSPAlgInterface* CreateCurrentPedal(double rate, int block)
{
    return gPedal->create(rate, block);
}

class EditorThreads : public ::testing::TestWithParam<kit::PedalInfo> {};

TEST_P(EditorThreads, EditorAndAudioThreadsShareThePlugIn)
{
    gPedal = &GetParam();
    TwoThreadHost host;
    CBRVOmniPlugIn plugin(&TwoThreadCallback, false, BRVPedalFactory{GetParam().effectId, &CreateCurrentPedal});
    plugin.getAeffect()->user = &host;
    CBRVPlugInInterface& iface = plugin;
    CBRVStompBoxGUIEditor* editor = plugin.getGUIEditor();
    ASSERT_NE(editor, nullptr);
    const int params = plugin.getAeffect()->numParams;
    const int presets = plugin.currentAlgorithm->CountFactoryPresets();
    // The panel open: its idle reads what the audio thread writes.
    ASSERT_TRUE(editor->open(nullptr));

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> inL(128, 0.2f), inR(128, -0.2f), outL(128), outR(128);
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            if (n % 8 == 0)
                host.tempo = (n / 8) % 2 ? 100.0 : 133.0;
            plugin.processReplacing(ins, outs, 128);
            blocks.store(n + 1, std::memory_order_relaxed);
        }
    });

    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 3 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100);
         ++round) {
        if (presets > 0)
            iface.LoadPreset(round % presets);
        for (int i = 1; i < params; ++i)
            iface.SetParameterAutomated(i, float((round + i) % 5) / 4);
        const std::vector<float> snapshot = iface.ReadParameterValues();
        iface.ApplyParameterValues(snapshot);
        editor->selectMatchingPreset(true);
        editor->idle();
    }
    stop = true;
    audio.join();
    editor->close();
    EXPECT_GE(blocks.load(), 1);
}

std::string PedalName(const ::testing::TestParamInfo<kit::PedalInfo>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Pedals, EditorThreads, ::testing::ValuesIn(kit::RegisteredPedals()), PedalName);

std::string ModuleName(const ::testing::TestParamInfo<Module>& info)
{
    return info.param.target;
}

INSTANTIATE_TEST_SUITE_P(Modules, Threads, ::testing::ValuesIn(kModules), ModuleName);

} // namespace
