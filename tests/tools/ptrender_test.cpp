// The bundle's command-line renderer run as a user runs it: command lines
// it must refuse, and renders through stereo, mono and offline types read
// back through libsndfile.
#include "tests/tools/cli_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using clitest::Exists;
using clitest::Outcome;
using clitest::ReadWav;
using clitest::Wav;
using clitest::WriteWav;

class PtRender : public clitest::CommandLineTest {
protected:
    Outcome Render(const std::vector<std::string>& args) { return Run(BRV_PTRENDER, args); }
    // A stereo input whose channels differ, so that a swap or a lost channel shows.
    std::vector<float> WriteInput(const std::string& path, size_t frames, int rate = 22050)
    {
        std::vector<float> samples(2 * frames);
        for (size_t n = 0; n < frames; ++n) {
            samples[2 * n] = float(0.5 * std::sin(0.031 * double(n)));
            samples[2 * n + 1] = float(0.3 * std::sin(0.0071 * double(n * n % 10007)));
        }
        WriteWav(path, rate, 2, samples);
        return samples;
    }
};

TEST_F(PtRender, RefusesEveryInvalidCommandLineBeforeWritingAnything)
{
    const std::string in = dir + "/in.wav";
    WriteInput(in, 1000);
    const std::vector<std::vector<std::string>> cases = {
        // Types: none, beyond the 108, negative, unknown id, empty.
        {"BUNDLE", "--output", "OUT"},
        {"BUNDLE", "--type", "108", "--output", "OUT"},
        {"BUNDLE", "--type", "-1", "--output", "OUT"},
        {"BUNDLE", "--type", "QVRX", "--output", "OUT"},
        {"BUNDLE", "--type", "qvrt", "--output", "OUT"},
        {"BUNDLE", "--type", "", "--output", "OUT"},
        // Offline types only with --offline, and --offline only with them.
        {"BUNDLE", "--type", "2", "--output", "OUT"},
        {"BUNDLE", "--type", "QVRT", "--offline", "--output", "OUT"},
        {"BUNDLE", "--offline", "--output", "OUT"},
        // Controls: from 1 to the count, on/off 0 or 1, linear ones within their range.
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "0=1"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "8=0.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "99999999999999999999=0.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "1=0.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "4=1.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "4=-0.01"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "4=nan"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "4"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "=0.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--control", "4=0.5x"},
        // Blocks and tempos outside their ranges or not numbers.
        {"BUNDLE", "--type", "0", "--output", "OUT", "--block", "0"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--block", "65537"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--block", "512.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--tempo", "0"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--tempo", "1000"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--tempo", "inf"},
        // Phrase lengths outside 0..3600 s or holding no frame, or with an input file.
        {"BUNDLE", "--type", "0", "--output", "OUT", "--seconds", "0"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--seconds", "-1"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--seconds", "3600.5"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--seconds", "nan"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--seconds", "0.00001"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--seconds", "1", "--input", "IN"},
        // Missing values, repeats, unknown options, a second bundle.
        {"BUNDLE", "--output", "OUT", "--type"},
        {"BUNDLE", "--type", "0", "--type", "1", "--output", "OUT"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--offline", "--offline"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--bogus"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "BUNDLE"},
        {"BUNDLE", "--type", "0", "--output", ""},
        // Files that are not there, or cannot be written; no bundle.
        {"BUNDLE", "--type", "0", "--output", "OUT", "--input", "/nonexistent/in.wav"},
        {"BUNDLE", "--type", "0", "--output", "OUT", "--input", "OUT"},
        {"BUNDLE", "--type", "0", "--output", "/nonexistent/out.wav"},
        {"/nonexistent/bundle.so", "--type", "0", "--output", "OUT"},
        {"--type", "0", "--output", "OUT"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> line;
        std::string shown;
        for (const std::string& a : args) {
            line.push_back(a == "BUNDLE" ? BRV_PTRENDER_BUNDLE : a == "OUT" ? out : a == "IN" ? in : a);
            shown += " " + a;
        }
        SCOPED_TRACE(shown);
        const Outcome r = Render(line);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find("ptrender: "), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(out));
        std::remove(out.c_str());
    }
}

TEST_F(PtRender, BypassedTypesGiveTheInputBackOnTheirChannels)
{
    // A stereo type and an offline run keep both channels; a mono type reads
    // the first and writes it to both. Over two chunks, in blocks that do
    // not divide them.
    const std::string in = dir + "/in.wav";
    const size_t frames = 40000;
    const std::vector<float> input = WriteInput(in, frames);
    struct Case {
        const char* type;
        bool offline;
        bool mono;
    };
    for (const Case& c : {Case{"QVRT", false, false}, Case{"QVRU", false, true}, Case{"QVRV", true, false},
                          Case{"101", true, false}, Case{"SJRU", false, true}}) {
        SCOPED_TRACE(c.type);
        std::vector<std::string> args = {BRV_PTRENDER_BUNDLE, "--type", c.type, "--control", "1=1", "--input",
                                         in, "--output", out, "--block", "1000"};
        if (c.offline)
            args.push_back("--offline");
        const Outcome r = Render(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const Wav w = ReadWav(out);
        EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        EXPECT_EQ(w.rate, 22050);
        ASSERT_EQ(w.channels, 2);
        ASSERT_EQ(w.Frames(), frames);
        size_t wrong = 0;
        for (size_t n = 0; n < frames; ++n)
            wrong += (w.samples[2 * n] != input[2 * n]) + (w.samples[2 * n + 1] != input[2 * n + (c.mono ? 0 : 1)]);
        EXPECT_EQ(wrong, 0u);
        std::remove(out.c_str());
    }
}

TEST_F(PtRender, AnOfflineRunInPiecesEqualsRealTimeBlocksOfTheSameSize)
{
    // 5000 frames in pieces of 2048, 2048 and 904 through a pedal's offline
    // type and its stereo type, with a control moved: the same samples, and
    // not the input.
    const std::string in = dir + "/in.wav", realTime = dir + "/rt.wav";
    const std::vector<float> input = WriteInput(in, 5000, 44100);
    for (const char* pedal : {"QV", "KM", "ZM"}) {
        SCOPED_TRACE(pedal);
        const std::string id = pedal;
        const std::vector<std::string> common = {"--input", in, "--block", "2048", "--control", "2=0.7"};
        std::vector<std::string> a = {BRV_PTRENDER_BUNDLE, "--type", id + "RT", "--output", realTime};
        std::vector<std::string> b = {BRV_PTRENDER_BUNDLE, "--type", id + "RV", "--offline", "--output", out};
        a.insert(a.end(), common.begin(), common.end());
        b.insert(b.end(), common.begin(), common.end());
        ASSERT_EQ(Render(a).code, 0);
        ASSERT_EQ(Render(b).code, 0);
        const Wav rt = ReadWav(realTime), off = ReadWav(out);
        ASSERT_EQ(rt.Frames(), 5000u);
        EXPECT_EQ(off.samples, rt.samples);
        EXPECT_NE(off.samples, input);
        for (float v : off.samples)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST_F(PtRender, TheTempoReachesASyncedDelay)
{
    // The delay synced to a note value repeats at the host's tempo: 90 BPM
    // sounds other than the default 120, and 120 given is the default.
    const std::string in = dir + "/in.wav";
    WriteInput(in, 30000, 44100);
    auto render = [&](const std::vector<std::string>& tempo) {
        std::vector<std::string> args = {BRV_PTRENDER_BUNDLE, "--type", "JMRT", "--control", "7=0.5",
                                         "--input", in, "--output", out};
        args.insert(args.end(), tempo.begin(), tempo.end());
        EXPECT_EQ(Render(args).code, 0);
        const Wav w = ReadWav(out);
        std::remove(out.c_str());
        EXPECT_EQ(w.Frames(), 30000u);
        return w.samples;
    };
    const std::vector<float> byDefault = render({});
    EXPECT_EQ(render({"--tempo", "120"}), byDefault);
    EXPECT_NE(render({"--tempo", "90"}), byDefault);
}

TEST_F(PtRender, RendersTheBuiltInPhraseAndListsTypesAndControls)
{
    const Outcome r = Render({BRV_PTRENDER_BUNDLE, "--type", "KMRT", "--output", out, "--tempo", "90"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress line off a terminal";
    EXPECT_NE(r.out.find("rendered the built-in phrase through KM - Reverb"), std::string::npos) << r.out;
    const Wav w = ReadWav(out);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.Frames(), 441000u);
    float peak = 0;
    for (float v : w.samples)
        peak = std::fmax(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(peak, 1.0f);

    // A shorter phrase: its first part, sample for sample.
    const std::string part = dir + "/part.wav";
    const Outcome shorter =
        Render({BRV_PTRENDER_BUNDLE, "--type", "KMRT", "--output", part, "--tempo", "90", "--seconds", "0.25"});
    ASSERT_EQ(shorter.code, 0) << shorter.err;
    const Wav p = ReadWav(part);
    ASSERT_EQ(p.Frames(), 11025u);
    EXPECT_TRUE(std::equal(p.samples.begin(), p.samples.end(), w.samples.begin()));

    const Outcome list = Render({BRV_PTRENDER_BUNDLE, "--list"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("effect types (108):"), std::string::npos);
    EXPECT_NE(list.out.find("    1  QVRU  mono 1 in 1 out"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("  107  JKRV  offline 2 in 2 out      JKW - Guitar Power Amp"), std::string::npos);
    // A control set on the command line reads back at its value.
    const Outcome controls = Render({BRV_PTRENDER_BUNDLE, "--type", "61", "--control", "4=0.25", "--control", "1=1"});
    EXPECT_EQ(controls.code, 0) << controls.err;
    EXPECT_NE(controls.out.find("ZM Q                      0 .. 1   0.25\n"), std::string::npos) << controls.out;
    EXPECT_NE(controls.out.find("ZM Bypass                 0 or 1   1\n"), std::string::npos) << controls.out;
    const Outcome help = Render({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: ptrender"), std::string::npos);
}

} // namespace
