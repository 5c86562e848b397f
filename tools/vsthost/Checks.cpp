/*
 * Loads a VST plug-in, drives it through HostedPlugin and counts the expectations it breaks;
 * separately, it compares two sound files sample by sample. CheckPlugin runs the groups of checks
 * in turn, and a broken expectation prints a line and adds one to the Checker's failure count,
 * which becomes the result. Test signals travel as Stereo buffers through Render, which cuts them
 * into blocks, and outputs are then compared exactly or by their peak difference. Checks that
 * compare sounds load fresh instances, so nothing played earlier can colour them. CompareWavs
 * stands apart from the counter and reports through its error string.
 */
#include "tools/vsthost/Checks.h"

#include "tools/vsthost/GuitarPhrase.h"
#include "tools/vsthost/HostedPlugin.h"
#include "tools/vsthost/WavStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace vsthost {

namespace {

// The rate Phrase generates at. RatesAndBlocks has its own rates and so calls GuitarPhrase
// directly.
constexpr double kRate = 44100;

// Both channels must have the same length: Render takes the frame count from the left one and
// reads that many from the right.
struct Stereo {
    std::vector<float> left, right;
};

// Has to come before Peak or Difference is relied on, since both pass over NaN. An empty signal
// counts as finite.
bool AllFinite(const Stereo& s)
{
    auto finite = [](float v) { return std::isfinite(v); };
    return std::all_of(s.left.begin(), s.left.end(), finite) && std::all_of(s.right.begin(), s.right.end(), finite);
}

// Largest magnitude in either channel from frame `from` on, or 0 when nothing is left there. A NaN
// sample is skipped, because std::max keeps its first argument when the comparison is false.
float Peak(const Stereo& s, size_t from)
{
    float peak = 0;
    for (const std::vector<float>* ch : {&s.left, &s.right})
        for (size_t i = from; i < ch->size(); ++i)
            peak = std::max(peak, std::fabs((*ch)[i]));
    return peak;
}

// Looks at the frames both signals have, so a difference in length goes unnoticed, and a `from`
// past the end gives 0, the same as equal signals.
float Difference(const Stereo& a, const Stereo& b, size_t from)
{
    float peak = 0;
    for (size_t i = from; i < a.left.size() && i < b.left.size(); ++i)
        peak = std::max({peak, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
    return peak;
}

// `from` may not exceed the length of either channel, as it is added to the iterators unchecked.
Stereo Slice(const Stereo& s, size_t from)
{
    return Stereo{std::vector<float>(s.left.begin() + long(from), s.left.end()),
                  std::vector<float>(s.right.begin() + long(from), s.right.end())};
}

// Runs the signal through the plug-in in blocks of `block` frames, each
// block's input copied into the output buffers first when `inPlace`.
Stereo Render(HostedPlugin& p, const Stereo& in, int block, bool inPlace = false)
{
    Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    std::vector<float> inL(static_cast<size_t>(block)), inR(static_cast<size_t>(block));
    for (size_t pos = 0; pos < in.left.size(); pos += size_t(block)) {
        // The last block is whatever remains: 1000 frames in blocks of 256 go out as 256, 256, 256
        // and 232.
        const size_t n = std::min(in.left.size() - pos, size_t(block));
        float* outs[2] = {out.left.data() + pos, out.right.data() + pos};
        // In place, the sources are the output pointers themselves, so the plug-in reads and
        // writes the same memory. The copy below must therefore be made afresh before each call,
        // and the caller's signal stays unchanged in both modes.
        float* sources[2] = {inPlace ? outs[0] : inL.data(), inPlace ? outs[1] : inR.data()};
        std::copy_n(in.left.begin() + long(pos), n, sources[0]);
        std::copy_n(in.right.begin() + long(pos), n, sources[1]);
        p.Process(sources, outs, int32_t(n));
    }
    return out;
}

Stereo Phrase(double seconds)
{
    std::vector<float> mono = GuitarPhrase(kRate, seconds);
    return Stereo{mono, mono};
}

// Carries the plug-in's path and the running failure count through the checks. A failed
// expectation does not stop a check; a failed load does, as there is nothing left to test.
class Checker {
public:
    explicit Checker(const std::string& path) : path(path) {}

    // A null result has already been counted and printed, so callers just return.
    std::unique_ptr<HostedPlugin> Load()
    {
        std::string error;
        auto p = HostedPlugin::Load(path, &error);
        if (!p)
            Fail("a fresh instance does not load: " + error);
        return p;
    }
    void Fail(const std::string& what)
    {
        std::printf("check failed: %s\n", what.c_str());
        ++failures;
    }
    void Expect(bool ok, const std::string& what)
    {
        if (!ok)
            Fail(what);
    }

    void EntryPoint();
    void Identity(HostedPlugin& p);
    void Parameters(HostedPlugin& p);
    void ProgramTexts(HostedPlugin& p);
    void Programs(HostedPlugin& p);
    void Bypass();
    void RatesAndBlocks();
    void InPlace();
    void LongerBlocks();
    void BadInput();

    int failures = 0;

private:
    const std::string path;
};

// Answers 0 to every request, including the one for the host's VST version, which is how a host
// without one looks to the plug-in.
intptr_t VSTCALLBACK SilentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

// A host that answers no VST version, or gives no callback, gets no plug-in,
// under either name of the entry point.
void Checker::EntryPoint()
{
    for (audioMasterCallback host : {audioMasterCallback(&SilentHost), audioMasterCallback(nullptr)}) {
        // Starts as true, so an entry that is never filled in counts as a plug-in given rather
        // than as a pass.
        bool gave[2] = {true, true};
        std::string error;
        const char* which = host ? "a host without a VST version" : "no host callback";
        if (!HostedPlugin::ProbeEntryPoints(path, host, gave, &error))
            Fail(error);
        else
            Expect(!gave[0] && !gave[1], std::string("the entry point gives a plug-in to ") + which);
    }
}

void Checker::Identity(HostedPlugin& p)
{
    const AEffect* e = p.effect();
    Expect(e->numInputs == 2 && e->numOutputs == 2,
           "2 inputs and 2 outputs, not " + std::to_string(e->numInputs) + " and " + std::to_string(e->numOutputs));
    Expect((e->flags & effFlagsCanReplacing) && e->processReplacing, "replacing process offered");
    Expect(e->numParams >= 1 && e->numPrograms >= 1, "at least one parameter and one program");
    Expect(e->object != nullptr && e->user == &p.host(), "the record keeps the plug-in's and the host's fields");
    Expect(p.Dispatch(effGetVstVersion) == kVstVersion, "VST version 2400");
    struct Query {
        int32_t opcode;
        int limit;
        const char* what;
    };
    const Query queries[] = {{effGetEffectName, kVstMaxEffectNameLen, "effect name"},
                             {effGetVendorString, kVstMaxVendorStrLen, "vendor"},
                             {effGetProductString, kVstMaxProductStrLen, "product"}};
    // Each text has its own length limit, and an empty text fails as well as one that overruns.
    for (const Query& q : queries) {
        bool overran = false;
        const std::string text = p.Text(q.opcode, 0, q.limit, &overran);
        Expect(!overran && !text.empty(), std::string(q.what) + " fits its buffer and is given");
    }
}

// Every value in range reads back in range, with texts that fit; values
// outside the range and indices beyond the count change nothing.
void Checker::Parameters(HostedPlugin& p)
{
    const int count = p.effect()->numParams;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> before(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) {
            const std::string at = "parameter " + std::to_string(i) + " at " + std::to_string(v);
            p.SetParameter(i, v);
            const float got = p.GetParameter(i);
            Expect(got >= 0.0f && got <= 1.0f, at + " reads " + std::to_string(got));
            for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
                bool overran = false;
                p.Text(opcode, i, kVstMaxParamStrLen, &overran);
                Expect(!overran, at + ": text of opcode " + std::to_string(opcode) + " overruns its 8 characters");
            }
            // Taken after the valid value is set, so whatever that did to other parameters is part
            // of the baseline. It is not taken again between the bad values: a change made by the
            // first can be reported for the later ones too.
            for (int k = 0; k < count; ++k)
                before[size_t(k)] = p.GetParameter(k);
            for (float bad : {-0.5f, 1.5f, nan, inf, -inf}) {
                p.SetParameter(i, bad);
                // All parameters are compared, not just the one being set, to catch a bad value
                // that spills over. The break keeps it to one message per bad value.
                for (int k = 0; k < count; ++k)
                    if (p.GetParameter(k) != before[size_t(k)]) {
                        Fail(at + ": setting " + std::to_string(bad) + " changed parameter " + std::to_string(k));
                        break;
                    }
            }
        }
    }
    // `count` itself is the first index past the end; with 5 parameters the last valid one is 4.
    for (int bad : {-1, count, count + 100, std::numeric_limits<int>::min()}) {
        p.SetParameter(bad, 0.5f);
        Expect(p.GetParameter(bad) == 0.0f, "parameter " + std::to_string(bad) + " beyond the count reads 0");
    }
}

// Program names fit the host's buffer, for numbers beyond the list too, and
// a long new name is cut to fit.
void Checker::ProgramTexts(HostedPlugin& p)
{
    const int programs = p.effect()->numPrograms;
    // Runs one past the list on both sides: with 3 programs it asks for -1, 0, 1, 2 and 3.
    for (int program = -1; program <= programs; ++program) {
        bool overran = false;
        p.Text(effGetProgramNameIndexed, program, kVstMaxProgNameLen, &overran);
        Expect(!overran, "the name of program " + std::to_string(program) + " overruns its buffer");
    }
    // This renames the current program, so the instance is no longer as loaded once this check is
    // done.
    std::string longName(99, 'z');
    p.Dispatch(effSetProgramName, 0, 0, &longName[0]);
    bool overran = false;
    const std::string renamed = p.Text(effGetProgramName, 0, kVstMaxProgNameLen, &overran);
    Expect(!overran && renamed == std::string(kVstMaxProgNameLen, 'z'), "a long program name is cut to 24 characters");
}

// Each program loads by number and names itself; the values it reports,
// sent back one by one to a fresh instance, read back exactly and give the
// same sound.
void Checker::Programs(HostedPlugin& p)
{
    // Just the two counts are taken from `p`; the sound comes from a new pair of instances for
    // each program.
    const int programs = p.effect()->numPrograms, count = p.effect()->numParams;
    const Stereo phrase = Phrase(0.25);
    for (int program = 0; program < programs; ++program) {
        const std::string which = "program " + std::to_string(program);
        auto loaded = Load(), restored = Load();
        if (!loaded || !restored)
            return;
        loaded->SetProgram(program);
        Expect(loaded->GetProgram() == program, which + " loads");
        const std::string name = loaded->ProgramName();
        Expect(!name.empty() && name == loaded->ProgramNameIndexed(program),
               which + " is named alike by both calls: \"" + name + "\"");
        // Parameter 0 is the off switch: 0 means on, and Bypass sets it to 1 to switch off.
        Expect(loaded->GetParameter(0) == 0.0f, which + " loads with the pedal switched on");
        for (int i = 0; i < count; ++i) {
            // The restored instance is never told the program number, so a matching sound shows
            // that the parameter values alone carry it.
            const float v = loaded->GetParameter(i);
            restored->SetParameter(i, v);
            Expect(restored->GetParameter(i) == v, which + ": parameter " + std::to_string(i) + " does not read back " +
                                                     std::to_string(v));
        }
        // Neither instance has processed audio before, so their states start alike and the outputs
        // can be compared for exact equality.
        const Stereo a = Render(*loaded, phrase, 256), b = Render(*restored, phrase, 256);
        Expect(AllFinite(a), which + " gives finite output");
        Expect(a.left == b.left && a.right == b.right,
               which + ": its values restored in a fresh instance sound different");
    }
}

// Switched off, the pedal hands its input back sample for sample.
void Checker::Bypass()
{
    auto p = Load();
    if (!p)
        return;
    // Set before the first block. The comparison starts at the first sample, so a fade into bypass
    // or any delay would fail.
    p->SetParameter(0, 1.0f);
    const Stereo phrase = Phrase(0.5);
    const Stereo out = Render(*p, phrase, 512);
    Expect(out.left == phrase.left && out.right == phrase.right, "switched off, the output is not the input");
}

// Finite output at the common rates, in single frames, small and large
// blocks, and in blocks longer than announced.
void Checker::RatesAndBlocks()
{
    auto p = Load();
    if (!p)
        return;
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        for (int block : {1, 64, 4096}) {
            // One instance is reconfigured for all 15 pairs of rate and block size, so switching
            // between them is exercised too.
            p->Configure(rate, block);
            const std::vector<float> mono = GuitarPhrase(rate, 0.1);
            const Stereo phrase{mono, mono};
            // For an announced block of 64 the second render sends 135 frames at a time. It is
            // skipped when the first has already failed.
            Expect(AllFinite(Render(*p, phrase, block)) && AllFinite(Render(*p, phrase, 2 * block + 7)),
                   "output not finite at " + std::to_string(int(rate)) + " Hz in blocks of " + std::to_string(block));
        }
    }
}

void Checker::InPlace()
{
    auto apart = Load(), aliased = Load();
    if (!apart || !aliased)
        return;
    const Stereo phrase = Phrase(1.0);
    // The outputs part if the plug-in still needs an input sample after writing the output in its
    // place.
    const Stereo a = Render(*apart, phrase, 256, false), b = Render(*aliased, phrase, 256, true);
    Expect(a.left == b.left && a.right == b.right, "in-place buffers give a different output");
}

// A host may hand over more frames than it announced: the sound is that of
// blocks of the announced size.
void Checker::LongerBlocks()
{
    auto whole = Load(), pieces = Load();
    if (!whole || !pieces)
        return;
    // Both are told 256, so the size of the calls is the one thing that differs between them.
    whole->Configure(float(kRate), 256);
    pieces->Configure(float(kRate), 256);
    const Stereo phrase = Phrase(3000 / kRate);
    // The instances live on through the rounds, so state carried from one call to the next is
    // compared as well. Round 1 takes frames 1000 to 1999.
    for (int round = 0; round < 3; ++round) {
        Stereo in{std::vector<float>(phrase.left.begin() + round * 1000, phrase.left.begin() + (round + 1) * 1000),
                  {}};
        in.right = in.left;
        const Stereo a = Render(*whole, in, 1000), b = Render(*pieces, in, 256);
        Expect(a.left == b.left && a.right == b.right,
               "a block of 1000 frames announced as 256 differs from four blocks, round " + std::to_string(round));
    }
}

// One block of NaN or infinite samples between stretches of music: finite
// from the next block on and, once settled, what an instance that starts
// afresh there or that heard silence instead gives.
void Checker::BadInput()
{
    const int block = 256;
    // The bad block covers frames 11264 to 11519. As `resume` is a multiple of the block size, a
    // signal sliced there is cut at the same block boundaries as the full one.
    const size_t before = 44 * size_t(block), resume = before + size_t(block);
    // Counted from `resume`, not from the start: 110250 frames to settle, which leaves about the
    // last half second of the three for comparison.
    const size_t settled = size_t(2.5 * kRate);
    const Stereo music = Phrase(double(resume) / kRate + 3.0);
    Stereo hush = music;
    std::fill_n(hush.left.begin() + long(before), block, 0.0f);
    std::fill_n(hush.right.begin() + long(before), block, 0.0f);
    auto quiet = Load(), fresh = Load();
    if (!quiet || !fresh)
        return;
    const Stereo hushed = Slice(Render(*quiet, hush, block), resume);
    const Stereo restarted = Render(*fresh, Slice(music, resume), block);
    // A thousandth of the fresh instance's peak, but at least 0.001: a peak of 0.5 gives 0.001, a
    // peak of 2 gives 0.002.
    const float tolerance = 1e-3f * std::max(1.0f, Peak(restarted, 0));
    const float bads[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY};
    for (float bad : bads) {
        const std::string which = "a block with " + std::to_string(bad) + " samples";
        Stereo in = music;
        // Hits five frames per channel, 11274 to 11474 on the left and three later on the right,
        // so all stay inside the one block and never strike both channels at once.
        for (size_t i = before + 10; i < resume; i += 50) {
            in.left[i] = bad;
            in.right[i + 3] = bad;
        }
        auto p = Load();
        if (!p)
            return;
        const Stereo out = Slice(Render(*p, in, block), resume);
        // The bad block's own output has been sliced off and is not judged. The comparisons below
        // would skip NaN and look better than the output is, so this bad value ends here.
        if (!AllFinite(out)) {
            Fail(which + " leaves the output not finite");
            continue;
        }
        const float fromFresh = Difference(out, restarted, settled), fromQuiet = Difference(out, hushed, settled);
        // Matching either reference is enough: the plug-in may clear its state on bad input or
        // carry on as if the block had been silent.
        Expect(std::min(fromFresh, fromQuiet) < tolerance,
               which + " latches: differs from a fresh instance by " + std::to_string(fromFresh) +
                   " and from one that heard silence by " + std::to_string(fromQuiet));
        // With a quiet pedal the tolerance alone would accept silence: a fresh peak of 0.0005 is
        // less than 0.001 away from zero.
        Expect(Peak(out, settled) > 0.1f * Peak(restarted, settled), which + " leaves the pedal silent");
    }
}

} // namespace

// Returns -1 with `error` set when the plug-in does not load at all, otherwise the number of
// failures, 0 meaning that all checks passed.
int CheckPlugin(const std::string& path, std::string* error)
{
    auto plugin = HostedPlugin::Load(path, error);
    if (!plugin)
        return -1;
    Checker checker(path);
    checker.EntryPoint();
    checker.Identity(*plugin);
    checker.Parameters(*plugin);
    checker.ProgramTexts(*plugin);
    // By now this instance has altered parameters and a renamed program; the checks that follow
    // work on newly loaded ones.
    plugin.reset();
    if (auto p = checker.Load())
        checker.Programs(*p);
    checker.Bypass();
    checker.RatesAndBlocks();
    checker.InPlace();
    checker.LongerBlocks();
    checker.BadInput();
    return checker.failures;
}

namespace {

// The samples are interleaved, so the vector holds frames times channels values.
struct WavData {
    // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading.
    SF_INFO info{};
    std::vector<float> samples;
};

bool ReadWav(const std::string& path, WavData* wav, std::string* error)
{
    SNDFILE* file = OpenSound(path, SFM_READ, &wav->info);
    if (!file)
        return Fail(error, "cannot read " + path + ": " + sf_strerror(nullptr));
    // Compared renders are short; a file beyond a few minutes is a mistake.
    constexpr sf_count_t kMaxFrames = 10 * 60 * 768000;
    // Checked before the buffer is sized from the header's numbers. The limit is 460,800,000
    // frames, ten minutes at 768 kHz.
    if (wav->info.frames > kMaxFrames || wav->info.channels < 1) {
        sf_close(file);
        return Fail(error, path + " holds " + std::to_string(wav->info.frames) + " frames of " +
                               std::to_string(wav->info.channels) + " channels, not a render to compare");
    }
    wav->samples.resize(size_t(wav->info.frames) * size_t(wav->info.channels));
    // This call counts frames, not single samples, so its result is compared with the frame count
    // whatever the number of channels.
    const sf_count_t got = sf_readf_float(file, wav->samples.data(), wav->info.frames);
    sf_close(file);
    if (got != wav->info.frames)
        return Fail(error, "cannot read all of " + path);
    return true;
}

} // namespace

// True when the largest sample difference lies strictly below `limitDb`. The measured peak is
// printed even when it is over the limit.
bool CompareWavs(const std::string& a, const std::string& b, double limitDb, std::string* error)
{
    WavData x, y;
    if (!ReadWav(a, &x, error) || !ReadWav(b, &y, error))
        return false;
    // Must precede the comparison, which walks both buffers by the length of the first.
    if (x.info.samplerate != y.info.samplerate || x.info.channels != y.info.channels ||
        x.info.frames != y.info.frames)
        return Fail(error, a + " and " + b + " differ in rate, channels or length");
    // A NaN difference would be dropped by std::max below, and two equal infinities subtract to
    // NaN, so such files could otherwise pass as alike.
    for (const WavData* w : {&x, &y})
        if (!std::all_of(w->samples.begin(), w->samples.end(), [](float v) { return std::isfinite(v); }))
            return Fail(error, (w == &x ? a : b) + " holds samples that are not finite");
    double peak = 0;
    for (size_t i = 0; i < x.samples.size(); ++i)
        peak = std::max(peak, std::fabs(double(x.samples[i]) - double(y.samples[i])));
    // A peak of 0.01 gives -40 dB, which passes a limit of -30 but not one of -40 or -50.
    // Identical files give minus infinity and pass any finite limit.
    const double db = peak > 0 ? 20 * std::log10(peak) : -INFINITY;
    char line[96];
    std::snprintf(line, sizeof line, "peak difference %.3g (%.1f dBFS)", peak, db);
    std::printf("%s over %lld frames\n", line, static_cast<long long>(x.info.frames));
    // Written as a negation so that a limit of NaN fails too.
    if (!(db < limitDb))
        return Fail(error, a + " and " + b + ": " + line + ", not below " + std::to_string(int(limitDb)) + " dBFS");
    return true;
}

} // namespace vsthost
