// Every plug-in module against what a careless or hostile host may do: the
// buffer layouts hosts really pass, garbage in the input, and any sample rate
// the adapter accepts.
#include "tests/hosts/vst/vst_modules.h"
#include "tests/kit/pedal_kit.h"
#include "tests/kit/signals.h"
#include "tools/vsthost/GuitarPhrase.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using kit::Stereo;
using vsttest::kModules;
using vsttest::Module;

// How the host hands its buffers over.
enum class Layout {
    Separate,        // two inputs, two other outputs
    InPlace,         // each channel's output is its input
    Crossed,         // each channel's output is the other channel's input
    SharedInput,     // a mono track: one buffer as both inputs
    SharedInPlace,   // that buffer is also the left output
};

const char* Name(Layout layout)
{
    switch (layout) {
    case Layout::Separate: return "separate";
    case Layout::InPlace: return "in place";
    case Layout::Crossed: return "crossed";
    case Layout::SharedInput: return "shared input";
    case Layout::SharedInPlace: return "shared input in place";
    }
    return "?";
}

// Renders `in` in blocks whose sizes cycle through `blocks`, every block
// handed over in `layout` (the shared layouts take the left channel only).
Stereo Render(vsthost::HostedPlugin& p, const Stereo& in, Layout layout, const std::vector<int>& blocks)
{
    const size_t total = in.left.size();
    Stereo out;
    out.left.assign(total, 0.0f);
    out.right.assign(total, 0.0f);
    const size_t largest = size_t(*std::max_element(blocks.begin(), blocks.end()));
    std::vector<float> a(largest), b(largest), c(largest), d(largest);
    size_t turn = 0;
    for (size_t pos = 0; pos < total; ++turn) {
        const size_t n = std::min(total - pos, size_t(blocks[turn % blocks.size()]));
        const float* l = in.left.data() + pos;
        const float* r = in.right.data() + pos;
        std::copy_n(l, n, a.begin());
        std::copy_n(r, n, b.begin());
        float* left = nullptr;
        float* right = nullptr;
        switch (layout) {
        case Layout::Separate: {
            float* ins[2] = {a.data(), b.data()};
            float* outs[2] = {c.data(), d.data()};
            p.Process(ins, outs, int32_t(n));
            left = c.data(), right = d.data();
            break;
        }
        case Layout::InPlace: {
            float* io[2] = {a.data(), b.data()};
            p.Process(io, io, int32_t(n));
            left = a.data(), right = b.data();
            break;
        }
        case Layout::Crossed: {
            float* ins[2] = {a.data(), b.data()};
            float* outs[2] = {b.data(), a.data()};
            p.Process(ins, outs, int32_t(n));
            left = b.data(), right = a.data();
            break;
        }
        case Layout::SharedInput: {
            float* ins[2] = {a.data(), a.data()};
            float* outs[2] = {c.data(), d.data()};
            p.Process(ins, outs, int32_t(n));
            left = c.data(), right = d.data();
            break;
        }
        case Layout::SharedInPlace: {
            float* ins[2] = {a.data(), a.data()};
            float* outs[2] = {a.data(), d.data()};
            p.Process(ins, outs, int32_t(n));
            left = a.data(), right = d.data();
            break;
        }
        }
        std::copy_n(left, n, out.left.begin() + long(pos));
        std::copy_n(right, n, out.right.begin() + long(pos));
        pos += n;
    }
    return out;
}

Stereo Mono(const std::vector<float>& x)
{
    return {x, x};
}

// A stereo phrase whose channels differ, so that a channel mix-up shows.
Stereo StereoPhrase(double rate, double seconds)
{
    Stereo s = Mono(vsthost::GuitarPhrase(rate, seconds));
    for (size_t i = 0; i < s.right.size(); ++i)
        s.right[i] = 0.7f * s.left[(i + 37) % s.left.size()];
    return s;
}

Stereo Slice(const Stereo& s, size_t from, size_t to)
{
    return {std::vector<float>(s.left.begin() + long(from), s.left.begin() + long(to)),
            std::vector<float>(s.right.begin() + long(from), s.right.begin() + long(to))};
}

double MaxDifference(const Stereo& x, const Stereo& y, size_t from)
{
    double worst = 0;
    for (size_t i = from; i < x.left.size(); ++i)
        worst = std::max({worst, std::fabs(double(x.left[i]) - y.left[i]),
                          std::fabs(double(x.right[i]) - y.right[i])});
    return worst;
}

float Peak(const Stereo& s)
{
    return std::max(kit::PeakAbs(s.left), kit::PeakAbs(s.right));
}

class Robustness : public ::testing::TestWithParam<Module> {
protected:
    std::unique_ptr<vsthost::HostedPlugin> Load(float rate = 44100, int32_t block = 256)
    {
        std::string error;
        auto p = vsthost::HostedPlugin::Load(GetParam().path, &error);
        EXPECT_NE(p, nullptr) << error;
        if (p)
            p->Configure(rate, block);
        return p;
    }
};

TEST_P(Robustness, EveryBufferLayoutGivesTheSameOutput)
{
    const double rate = 44100;
    struct Case {
        Stereo input;
        std::vector<Layout> layouts;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {StereoPhrase(rate, 0.6), {Layout::InPlace, Layout::Crossed}, {256, 100, 512}},
        {Mono(vsthost::GuitarPhrase(rate, 0.6)),
         {Layout::InPlace, Layout::Crossed, Layout::SharedInput, Layout::SharedInPlace},
         {256, 100, 512}},
        // Blocks larger than the plug-in's input copy: run in pieces of it.
        {Mono(vsthost::GuitarPhrase(rate, 0.6)), {Layout::SharedInPlace, Layout::Crossed}, {5000, 37}},
    };
    for (const Case& c : cases) {
        auto reference = Load();
        ASSERT_NE(reference, nullptr);
        // The large blocks reach the pedal as pieces of 4096 frames and the
        // rest: so does the reference.
        std::vector<int> referenceBlocks;
        for (int b : c.blocks) {
            for (int left = b; left > 0; left -= 4096)
                referenceBlocks.push_back(std::min(left, 4096));
        }
        const Stereo expected = Render(*reference, c.input, Layout::Separate, referenceBlocks);
        for (Layout layout : c.layouts) {
            SCOPED_TRACE(std::string(Name(layout)) + ", first block " + std::to_string(c.blocks[0]));
            auto p = Load();
            ASSERT_NE(p, nullptr);
            const Stereo got = Render(*p, c.input, layout, c.blocks);
            EXPECT_EQ(got.left, expected.left);
            EXPECT_EQ(got.right, expected.right);
        }
    }
}

// One block of garbage between stretches of music: the output is finite from
// the next block on and, once the pedal has settled, what an instance gives
// that starts afresh at that point (or that heard silence instead of the
// garbage, where the pedal's oscillators run on).
TEST_P(Robustness, OneBadBlockNeverLatches)
{
    const double rate = 44100;
    const int block = 256;
    const size_t before = 44 * size_t(block), after = size_t(3 * rate);
    const Stereo music = StereoPhrase(rate, double(before + block + after) / rate);
    const size_t resume = before + size_t(block);
    const Stereo tail = Slice(music, resume, music.left.size());
    const size_t settled = size_t(2.5 * rate);

    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, FLT_MAX, -FLT_MAX,
                          1e30f, -1e30f};
    // The reference that heard silence for that block.
    Stereo hush = music;
    std::fill_n(hush.left.begin() + long(before), block, 0.0f);
    std::fill_n(hush.right.begin() + long(before), block, 0.0f);
    auto quiet = Load();
    ASSERT_NE(quiet, nullptr);
    const Stereo hushed = Slice(Render(*quiet, hush, Layout::Separate, {block}), resume, music.left.size());
    auto fresh = Load();
    ASSERT_NE(fresh, nullptr);
    const Stereo restarted = Render(*fresh, tail, Layout::Separate, {block});

    for (float bad : kBad) {
        SCOPED_TRACE("bad value " + std::to_string(bad));
        Stereo in = music;
        for (size_t i = before + 10; i < before + size_t(block); i += 50) {
            in.left[i] = bad;
            in.right[i + 3] = bad;
        }
        auto p = Load();
        ASSERT_NE(p, nullptr);
        const Stereo out = Slice(Render(*p, in, Layout::Separate, {block}), resume, in.left.size());
        ASSERT_TRUE(kit::AllFinite(out.left) && kit::AllFinite(out.right));
        const double tolerance = 1e-3 * std::max(1.0f, Peak(restarted));
        const double fromFresh = MaxDifference(out, restarted, settled);
        const double fromQuiet = MaxDifference(out, hushed, settled);
        EXPECT_LT(std::min(fromFresh, fromQuiet), tolerance)
            << "differs from a fresh instance by " << fromFresh << " and from one that heard silence by "
            << fromQuiet;
        EXPECT_GT(Peak(Slice(out, settled, out.left.size())), 0.1f * Peak(Slice(restarted, settled, out.left.size())))
            << "fell silent";
    }
}

// The adapter takes any finite positive rate: every pedal with every program
// gives finite output at each, for music, noise, a full-scale burst and
// silence.
TEST_P(Robustness, AnyAcceptedSampleRateGivesFiniteOutput)
{
    const float kRates[] = {1, 7, 100, 1000, 8000, 11025, 22050, 44100, 96000, 192000, 384000, 768000};
    std::vector<float> signal = kit::Noise(1500, 0.5);
    const std::vector<float> burst = kit::Burst(3000, 700, 1.0);
    signal.insert(signal.end(), burst.begin(), burst.end());
    signal.resize(signal.size() + 2000, 0.0f);
    const Stereo in = Mono(signal);
    for (float rate : kRates) {
        auto p = Load(rate, 512);
        ASSERT_NE(p, nullptr);
        const int programs = p->effect()->numPrograms;
        for (int program = 0; program < std::max(programs, 1); ++program) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, program " + std::to_string(program));
            if (programs > 0)
                p->SetProgram(program);
            const Stereo out = Render(*p, in, Layout::Separate, {512, 64});
            EXPECT_TRUE(kit::AllFinite(out.left) && kit::AllFinite(out.right));
        }
    }
}

std::string ModuleName(const ::testing::TestParamInfo<Module>& info)
{
    return info.param.target;
}

INSTANTIATE_TEST_SUITE_P(Modules, Robustness, ::testing::ValuesIn(kModules), ModuleName);

} // namespace
