// Every plug-in module shared by a host's two threads: its user-interface
// thread sets, reads and shows parameters and programs and idles the editor,
// while its audio thread automates parameters and processes blocks under a
// changing host tempo, and the noise gate learns its threshold. Under the thread sanitizer any access the
// two threads make without synchronisation is reported and fails the run.
#include "tests/hosts/vst/vst_modules.h"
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

std::string ModuleName(const ::testing::TestParamInfo<Module>& info)
{
    return info.param.target;
}

INSTANTIATE_TEST_SUITE_P(Modules, Threads, ::testing::ValuesIn(kModules), ModuleName);

} // namespace
