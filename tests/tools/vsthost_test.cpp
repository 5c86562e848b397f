// The command-line host run as a user runs it, against the noise gate's
// module: command lines it must refuse, and renders read back through
// libsndfile.
#include "tests/tools/cli_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

class VstHost : public clitest::CommandLineTest {
protected:
    Outcome Host(const std::vector<std::string>& args, int stderrFd = -1) { return Run(BRV_VSTHOST, args, stderrFd); }
};

// Placeholders in a command line: the plug-in, the output and input files.
std::vector<std::string> Expand(const std::vector<std::string>& args, const std::string& out, const std::string& in)
{
    std::vector<std::string> r;
    for (const std::string& a : args)
        r.push_back(a == "PLUGIN" ? BRV_VSTHOST_PLUGIN : a == "OUT" ? out : a == "IN" ? in : a);
    return r;
}

TEST_F(VstHost, RefusesEveryInvalidCommandLineBeforeWritingAnything)
{
    const std::string in = dir + "/in.wav";
    WriteWav(in, 44100, 1, std::vector<float>(1000, 0.25f));
    const std::vector<std::vector<std::string>> cases = {
        // Lengths: beyond the hour, not positive, no whole frame, not a number.
        {"PLUGIN", "--output", "OUT", "--seconds", "1e7"},
        {"PLUGIN", "--output", "OUT", "--seconds", "3600.5"},
        {"PLUGIN", "--output", "OUT", "--seconds", "3600", "--rate", "768000"},   // beyond a WAV file's 4 GiB
        {"PLUGIN", "--output", "OUT", "--seconds", "0"},
        {"PLUGIN", "--output", "OUT", "--seconds", "-1"},
        {"PLUGIN", "--output", "OUT", "--seconds", "1e-9"},
        {"PLUGIN", "--output", "OUT", "--seconds", "0.0001", "--rate", "8000"},
        {"PLUGIN", "--output", "OUT", "--seconds", "nan"},
        {"PLUGIN", "--output", "OUT", "--seconds", "inf"},
        {"PLUGIN", "--output", "OUT", "--seconds", "1e999"},
        {"PLUGIN", "--output", "OUT", "--seconds", "2s"},
        {"PLUGIN", "--output", "OUT", "--seconds", ""},
        // Parameters: value outside 0..1, index not whole, beyond the count, malformed.
        {"PLUGIN", "--output", "OUT", "--param", "1=1.5"},
        {"PLUGIN", "--output", "OUT", "--param", "1=-0.01"},
        {"PLUGIN", "--output", "OUT", "--param", "1=nan"},
        {"PLUGIN", "--output", "OUT", "--param", "1.5=0.5"},
        {"PLUGIN", "--output", "OUT", "--param", "5=0.5"},
        {"PLUGIN", "--output", "OUT", "--param", "-1=0.5"},
        {"PLUGIN", "--output", "OUT", "--param", "99999999999999999999=0.5"},
        {"PLUGIN", "--output", "OUT", "--param", "1"},
        {"PLUGIN", "--output", "OUT", "--param", "=0.5"},
        {"PLUGIN", "--output", "OUT", "--param", "1=0.5x"},
        // Programs: fractional, negative, beyond the count, overflowing, padded.
        {"PLUGIN", "--output", "OUT", "--program", "1.9"},
        {"PLUGIN", "--output", "OUT", "--program", "-1"},
        {"PLUGIN", "--output", "OUT", "--program", "6"},
        {"PLUGIN", "--output", "OUT", "--program", "99999999999999999999"},
        {"PLUGIN", "--output", "OUT", "--program", " 1"},
        // Block sizes, rates and tempos outside their ranges or not whole.
        {"PLUGIN", "--output", "OUT", "--block", "0"},
        {"PLUGIN", "--output", "OUT", "--block", "65537"},
        {"PLUGIN", "--output", "OUT", "--block", "512.5"},
        {"PLUGIN", "--output", "OUT", "--block", "18446744073709551617"},
        {"PLUGIN", "--output", "OUT", "--rate", "7999"},
        {"PLUGIN", "--output", "OUT", "--rate", "768001"},
        {"PLUGIN", "--output", "OUT", "--rate", "44100.5"},
        {"PLUGIN", "--output", "OUT", "--tempo", "0"},
        {"PLUGIN", "--output", "OUT", "--tempo", "1000"},
        {"PLUGIN", "--output", "OUT", "--tempo", "-inf"},
        // Missing values, repeats, unknown options, options an input file leaves unused.
        {"PLUGIN", "--output", "OUT", "--program"},
        {"PLUGIN", "--output", "OUT", "--program", "1", "--program", "2"},
        {"PLUGIN", "--output", "OUT", "--output", "OUT"},
        {"PLUGIN", "--output", "OUT", "--bogus"},
        {"PLUGIN", "--output", "OUT", "PLUGIN"},
        {"PLUGIN", "--output", "OUT", "--input", "IN", "--rate", "48000"},
        {"PLUGIN", "--output", "OUT", "--input", "IN", "--seconds", "1"},
        {"PLUGIN", "--output", ""},
        // The check runs take no render options; compare takes two files only.
        {"PLUGIN", "--check", "--output", "OUT"},
        {"PLUGIN", "--check", "--editor"},
        {"PLUGIN", "--editor", "--param", "1=0.5"},
        {"PLUGIN", "--click", "10,10"},
        {"PLUGIN", "--editor", "--click", "10"},
        {"PLUGIN", "--editor", "--click", "-1,5"},
        {"PLUGIN", "--editor", "--click", "5,99999"},
        {"--compare", "IN"},
        {"PLUGIN", "--compare", "IN", "IN"},
        {"--compare", "IN", "IN", "--output", "OUT"},
        // The editor needs a Win32 host window.
        {"PLUGIN", "--editor"},
        // Files that are not there.
        {"PLUGIN", "--output", "OUT", "--input", "/nonexistent/in.wav"},
        {"/nonexistent/plugin.so", "--output", "OUT"},
        {"--output", "OUT"},
    };
    for (const auto& args : cases) {
        const std::vector<std::string> line = Expand(args, out, in);
        std::string shown;
        for (const std::string& a : args)
            shown += " " + a;
        SCOPED_TRACE(shown);
        const Outcome r = Host(line);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find("vsthost: "), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(out));
        std::remove(out.c_str());
    }
}

TEST_F(VstHost, RefusesToRenderAFileIntoItself)
{
    const std::vector<float> samples(2000, 0.25f);
    WriteWav(out, 44100, 1, samples);
    const Outcome r = Host({BRV_VSTHOST_PLUGIN, "--input", out, "--output", dir + "/../" + dir.substr(5) + "/out.wav"});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("input"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWav(out).samples, samples);
}

TEST_F(VstHost, AFailedWriteIsReportedAndLeavesDevicesAndLinksAlone)
{
    // A device that is always full, reached through a link: the render fails
    // as it writes, and what the host takes back is only a file it made.
    const std::string link = dir + "/full.wav";
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    const Outcome r = Host({BRV_VSTHOST_PLUGIN, "--seconds", "1", "--output", link});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    struct stat st;
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(Exists("/dev/full"));
    std::remove(link.c_str());
}

TEST_F(VstHost, RendersTheRequestedLengthAndRateAsAStereoFloatWav)
{
    struct Case {
        std::vector<std::string> args;
        int rate;
        size_t frames;
    };
    const Case cases[] = {
        {{"--seconds", "0.5"}, 44100, 22050},
        {{"--rate", "48000", "--seconds", "0.25", "--block", "64", "--program", "1", "--param", "1=0.25",
          "--param", "2=1", "--tempo", "90.5"},
         48000, 12000},
        {{"--rate", "8000", "--seconds", "0.5", "--block", "65536"}, 8000, 4000},
        {{"--rate", "96000", "--seconds", "0.3", "--block", "1"}, 96000, 28800},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {BRV_VSTHOST_PLUGIN, "--output", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        const Outcome r = Host(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "") << "no progress line off a terminal";
        EXPECT_NE(r.out.find("rendered"), std::string::npos);
        const Wav w = ReadWav(out);
        EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.Frames(), c.frames);
        float peak = 0;
        for (float v : w.samples)
            peak = std::fmax(peak, std::fabs(v));
        EXPECT_GT(peak, 0.01f);
        EXPECT_LE(peak, 1.0f);
        std::remove(out.c_str());
    }
}

TEST_F(VstHost, BypassedRenderOfAnInputFileGivesItsFirstTwoChannelsBack)
{
    // Mono feeds both channels; of three channels the first two are read.
    const std::string in = dir + "/in.wav";
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const size_t frames = 40000;   // over two chunks
        std::vector<float> samples(frames * size_t(channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.5 * std::sin(0.001 * double(i * i % 100003)));
        WriteWav(in, 22050, channels, samples);
        const Outcome r = Host({BRV_VSTHOST_PLUGIN, "--input", in, "--output", out, "--param", "0=1", "--block", "300"});
        ASSERT_EQ(r.code, 0) << r.err;
        const Wav w = ReadWav(out);
        EXPECT_EQ(w.rate, 22050);
        ASSERT_EQ(w.Frames(), frames);
        size_t wrong = 0;
        for (size_t n = 0; n < frames; ++n) {
            const float left = samples[n * size_t(channels)];
            const float right = samples[n * size_t(channels) + (channels > 1 ? 1 : 0)];
            wrong += (w.samples[2 * n] != left) + (w.samples[2 * n + 1] != right);
        }
        EXPECT_EQ(wrong, 0u);
        std::remove(out.c_str());
    }
}

TEST_F(VstHost, LongRenderStreamsTheSameSamplesAsAShortOne)
{
    // Three seconds run through many chunks; their first 0.2 s must be the
    // short render's, sample for sample, at block sizes that do and do not
    // divide a chunk.
    for (const char* block : {"512", "1000"}) {
        SCOPED_TRACE(block);
        const std::string shortPath = dir + "/short.wav", longPath = dir + "/long.wav";
        ASSERT_EQ(Host({BRV_VSTHOST_PLUGIN, "--seconds", "0.2", "--block", block, "--output", shortPath}).code, 0);
        ASSERT_EQ(Host({BRV_VSTHOST_PLUGIN, "--seconds", "3", "--block", block, "--output", longPath}).code, 0);
        const Wav s = ReadWav(shortPath), l = ReadWav(longPath);
        ASSERT_EQ(s.Frames(), 8820u);
        ASSERT_EQ(l.Frames(), 132300u);
        EXPECT_TRUE(std::equal(s.samples.begin(), s.samples.end(), l.samples.begin()));
        // The phrase keeps sounding to the end: the stream did not run dry.
        float lastPeak = 0;
        for (size_t i = l.samples.size() - 2 * 4410; i < l.samples.size(); ++i)
            lastPeak = std::fmax(lastPeak, std::fabs(l.samples[i]));
        EXPECT_GT(lastPeak, 0.01f);
    }
}

TEST_F(VstHost, ShowsProgressOnATerminalOnly)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    Host({BRV_VSTHOST_PLUGIN, "--seconds", "5", "--output", out}, terminal);
    // Read while it runs, so that a full terminal buffer cannot stall it.
    std::string shown;
    int code = -1;
    for (bool done = false; !done;) {
        code = Wait(WNOHANG);
        done = code != -1;
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, done ? 0 : 20) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, size_t(n));
        }
    }
    close(terminal);
    close(master);
    EXPECT_EQ(code, 0);
    // A line redrawn in place as the render goes, ending at 100 %.
    size_t redrawn = 0;
    for (size_t at = shown.find("\rrendering"); at != std::string::npos; at = shown.find("\rrendering", at + 1))
        ++redrawn;
    EXPECT_GE(redrawn, 5u) << shown;
    EXPECT_NE(shown.find("5.0 s of     5.0 s (100%)"), std::string::npos) << shown;
}

// Two renders agree when every sample is finite and they differ by less than
// -100 dBFS (1e-5) anywhere; anything else fails with status 5.
TEST_F(VstHost, ComparesTwoRendersAgainstTheLimit)
{
    const size_t frames = 3000;
    std::vector<float> base(2 * frames);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = float(0.5 * std::sin(0.01 * double(i)));
    const std::string a = dir + "/a.wav", b = dir + "/b.wav";
    WriteWav(a, 48000, 2, base);
    struct Case {
        const char* what;
        float delta;        // added to one sample of the right channel, late
        float replace;      // or that sample replaced, when not 0
        int rate, channels;
        size_t frames;
        bool same;
    };
    const Case cases[] = {
        {"identical", 0, 0, 48000, 2, frames, true},
        {"3e-6 apart (-110 dBFS)", 3e-6f, 0, 48000, 2, frames, true},
        {"3e-5 apart (-90 dBFS)", 3e-5f, 0, 48000, 2, frames, false},
        {"a NaN", 0, NAN, 48000, 2, frames, false},
        {"an infinity", 0, INFINITY, 48000, 2, frames, false},
        {"another rate", 0, 0, 44100, 2, frames, false},
        {"one frame short", 0, 0, 48000, 2, frames - 1, false},
        {"mono", 0, 0, 48000, 1, 2 * frames, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> other(base.begin(), base.begin() + long(c.frames * size_t(c.channels)));
        other[2 * 2900 + 1] = c.replace != 0 ? c.replace : other[2 * 2900 + 1] + c.delta;
        WriteWav(b, c.rate, c.channels, other);
        const Outcome r = Host({"--compare", a, b});
        EXPECT_EQ(r.code, c.same ? 0 : 5) << r.out << r.err;
        if (c.same) {
            // The difference as stored: the sum was rounded to float.
            const double stored = double(other[2 * 2900 + 1]) - double(base[2 * 2900 + 1]);
            char expected[32] = "(-inf dBFS)";
            if (stored != 0)
                std::snprintf(expected, sizeof expected, "(%.1f dBFS)", 20 * std::log10(stored));
            EXPECT_NE(r.out.find(expected), std::string::npos) << r.out << " wants " << expected;
        }
    }
    EXPECT_EQ(Host({"--compare", a, dir + "/missing.wav"}).code, 5);
}

TEST_F(VstHost, ChecksWhatAHostExpectsOfTheModule)
{
    const Outcome r = Host({BRV_VSTHOST_PLUGIN, "--check"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "all checks passed\n");
    EXPECT_EQ(Host({"/nonexistent/plugin.so", "--check"}).code, 3);
}

TEST_F(VstHost, ListsWithoutAnOutputAndHelpsOnRequest)
{
    const Outcome list = Host({BRV_VSTHOST_PLUGIN, "--program", "1"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("parameters (5):"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("1  Very Fast  (current)"), std::string::npos) << list.out;
    const Outcome help = Host({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: vsthost"), std::string::npos);
}

} // namespace
