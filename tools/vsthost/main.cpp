// A command-line VST 2.4 host: loads a plug-in through its entry point,
// lists what it offers, and renders audio through it in host-sized blocks,
// streaming: the input is read, the phrase generated and the output written
// a chunk at a time, so a long render needs no more memory than a short one.
#include "tools/vsthost/Checks.h"
#include "tools/vsthost/GuitarPhrase.h"
#include "tools/vsthost/HostedPlugin.h"
#include "tools/vsthost/WavStream.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include "core/Utf8.h"
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using vsthost::Fail;
using vsthost::kChunkFrames;
using vsthost::kMaxWavFrames;
using vsthost::kMaxRate;
using vsthost::kMinRate;
using vsthost::Levels;
using vsthost::ParseInteger;
using vsthost::ParseReal;
using vsthost::Progress;
using vsthost::Quoted;
using vsthost::SameFile;
using vsthost::Sink;
using vsthost::Source;

// What the host accepts; anything outside is refused, never clamped.
constexpr long long kMaxBlock = 65536;
constexpr double kMinTempo = 1, kMaxTempo = 999;
// An hour of audio: longer renders are refused rather than left to fill a disk.
constexpr double kMaxSeconds = 3600;
// Beyond any plug-in's count of programs or parameters.
constexpr long long kMaxIndex = 1 << 30;
// Renders of one plug-in on two systems agree within float rounding.
constexpr double kCompareLimitDb = -100;
// An editor click beyond any panel is a typing error.
constexpr long long kMaxPixel = 4096;

// The limits are spelled out here as plain text, and again in some messages of ParseOptions, so
// changing a constant such as kMaxTempo or kMaxSeconds means changing those texts too.
const char* kUsage =
    "usage: vsthost PLUGIN.so [options]\n"
    "  --list             print identity, parameters and programs (also without --output)\n"
    "  --program N        load program N (0 .. the plug-in's programs - 1)\n"
    "  --param I=V        set parameter I (0 .. parameters - 1) to the normalised\n"
    "                     value V in 0..1 (repeatable)\n"
    "  --tempo BPM        host tempo in 1..999 (default 120)\n"
    "  --block N          host block size in 1..65536 frames (default 512)\n"
    "  --input IN.wav     audio to render (default: a built-in guitar-like phrase);\n"
    "                     mono feeds both channels, beyond two channels only the\n"
    "                     first two are read\n"
    "  --rate HZ          sample rate of the built-in phrase, a whole number in\n"
    "                     8000..768000 (default 44100)\n"
    "  --seconds S        length of the built-in phrase, more than 0 and at most\n"
    "                     3600 (default 10)\n"
    "  --output OUT.wav   render into this file (stereo, 32-bit float, at most\n"
    "                     4 GiB: 536 million frames, over 3 hours at 44100 Hz)\n"
    "A render on a terminal shows its progress on standard error.\n"
    "Checks (exit status 5 when one fails):\n"
    "  vsthost PLUGIN --check\n"
    "                     what a host may expect: identity, parameter ranges and\n"
    "                     texts, programs and their values restored, in-place\n"
    "                     buffers, blocks longer than announced, NaN or infinite\n"
    "                     input that must not latch; one line per failure\n"
    "  vsthost PLUGIN --editor [--click X,Y]\n"
    "                     open the editor in a host window, idle it, click at\n"
    "                     X,Y (editor pixels; it must reach the host as one\n"
    "                     automation), close it (Windows only)\n"
    "  vsthost --compare A.wav B.wav\n"
    "                     every sample finite and the peak difference below\n"
    "                     -100 dBFS\n";

// What the command line asked for, with the defaults used when an option is absent. ParseOptions
// fills it and Run reads it. Limits that depend on the plug-in, such as its number of programs,
// are not checked until Run has loaded it.
struct Options {
    std::string plugin;
    bool list = false;
    bool help = false;
    // -1 means no program was asked for, and Run then leaves the plug-in on the program it starts
    // with. ParseOptions accepts only numbers from 0, so the two cases cannot be confused.
    long long program = -1;
    // Kept in command-line order and applied in that order, so when an index is repeated the last
    // value is the one that stays.
    std::vector<std::pair<long long, float>> params;
    double tempo = 120;
    long long block = 512;
    std::string input;
    long long rate = 44100;
    double seconds = 10;
    // The length as the user typed it, kept for the message about a length that holds no frame;
    // printing the double could show different digits.
    std::string secondsText = "10";
    std::string output;
    bool check = false;
    bool editor = false;
    vsthost::EditorClick click;
    std::vector<std::string> compare;
    // The options seen that start with two dashes, except --param, which may repeat. It catches
    // duplicates, and it also tells an option given with its default value from one not given at
    // all, which the combination rules after the loop depend on. Those rules test params
    // separately because --param never gets in here.
    std::set<std::string> given;
};


// Reads the arguments from left to right, then checks that the options fit together. On failure it
// returns false with the reason in error, and the options may be partly filled, so the caller must
// not use them.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument as the value and moves i onto it, so the loop does not see
        // it as an option. The value may itself start with a dash: a tempo of "-5" gets here as
        // text and is then refused by its range, not as an unknown option.
        auto next = [&](const char* what, std::string* out) {
            if (i + 1 >= argc)
                return Fail(error, a + " wants " + what);
            *out = argv[++i];
            return true;
        };
        auto integer = [&](const char* what, long long lo, long long hi, long long* out) {
            std::string t;
            if (!next(what, &t))
                return false;
            long long v = 0;
            // The range is tested on the long long, before a caller narrows it: the block size
            // later becomes an int32_t. The target keeps its default when the text is refused.
            if (!ParseInteger(t, &v) || v < lo || v > hi)
                return Fail(error, a + " wants " + what + " in " + std::to_string(lo) + ".." +
                                       std::to_string(hi) + ", not " + Quoted(t));
            *out = v;
            return true;
        };
        // The plug-in's own counts bound indices later; here only their form.
        auto index = [&](const std::string& t, long long* out) {
            // The upper bound of 2^30 lets Run cast an accepted index to int without overflow.
            return ParseInteger(t, out) && *out >= 0 && *out <= kMaxIndex;
        };
        // A real number; `inRange` decides, `range` says it in words.
        auto real = [&](const char* what, const char* range, bool (*inRange)(double), double* out) {
            std::string t;
            if (!next(what, &t))
                return false;
            double v = 0;
            if (!ParseReal(t, &v) || !inRange(v))
                return Fail(error, a + " wants " + what + " " + range + ", not " + Quoted(t));
            *out = v;
            return true;
        };
        auto file = [&](std::string* out) {
            if (!next("a file name", out))
                return false;
            if (out->empty())
                return Fail(error, a + " wants a file name, not an empty text");
            return true;
        };
        // Options that take one value may be given once: a second one would
        // silently override the first.
        if (a != "--param" && a.size() > 2 && a[0] == '-' && a[1] == '-' && !o->given.insert(a).second)
            return Fail(error, a + " given more than once");

        if (a == "--list") {
            o->list = true;
        } else if (a == "--program") {
            std::string t;
            if (!next("a program number", &t))
                return false;
            if (!index(t, &o->program))
                return Fail(error, "--program wants a whole program number from 0, not " + Quoted(t));
        } else if (a == "--param") {
            std::string p;
            if (!next("INDEX=VALUE", &p))
                return false;
            // Splits at the first equals sign: "3=0.25" gives index 3 and value 0.25. Without a
            // sign the || stops before substr is reached, so eq is never used as a length when
            // nothing was found.
            const size_t eq = p.find('=');
            long long param = 0;
            double value = 0;
            if (eq == std::string::npos || !index(p.substr(0, eq), &param))
                return Fail(error, "--param wants INDEX=VALUE with a whole parameter index, not " + Quoted(p));
            if (!ParseReal(p.substr(eq + 1), &value) || value < 0 || value > 1)
                return Fail(error, "--param wants a normalised value in 0..1 after the index, not " + Quoted(p));
            o->params.emplace_back(param, float(value));
        } else if (a == "--tempo") {
            if (!real("a tempo in BPM", "in 1..999", [](double v) { return v >= kMinTempo && v <= kMaxTempo; },
                      &o->tempo))
                return false;
        } else if (a == "--block") {
            if (!integer("a block size in frames", 1, kMaxBlock, &o->block))
                return false;
        } else if (a == "--rate") {
            if (!integer("a whole sample rate in Hz", kMinRate, kMaxRate, &o->rate))
                return false;
        } else if (a == "--seconds") {
            if (!real("a length in seconds", "above 0 and at most 3600",
                      [](double v) { return v > 0 && v <= kMaxSeconds; }, &o->seconds))
                return false;
            // real has already moved i onto the value, so argv[i] is the length's text and no
            // longer the option.
            o->secondsText = argv[i];
        } else if (a == "--input") {
            if (!file(&o->input))
                return false;
        } else if (a == "--output") {
            if (!file(&o->output))
                return false;
        } else if (a == "--check") {
            o->check = true;
        } else if (a == "--editor") {
            o->editor = true;
        } else if (a == "--click") {
            std::string t;
            if (!next("X,Y", &t))
                return false;
            const size_t comma = t.find(',');
            long long x = -1, y = -1;
            // Both numbers start at -1 and must parse completely: "120,45" gives x 120 and y 45,
            // while "120" alone is refused for its missing comma.
            if (comma == std::string::npos || !ParseInteger(t.substr(0, comma), &x) ||
                !ParseInteger(t.substr(comma + 1), &y) || x < 0 || y < 0 || x > kMaxPixel || y > kMaxPixel)
                return Fail(error, "--click wants X,Y in editor pixels, not " + Quoted(t));
            o->click = vsthost::EditorClick{true, int(x), int(y)};
        } else if (a == "--compare") {
            std::string first, second;
            // Each call consumes one argument, and || runs them from left to right, so the first
            // name is always the first file.
            if (!file(&first) || !file(&second))
                return false;
            o->compare = {first, second};
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else if (!a.empty() && a[0] == '-') {
            return Fail(error, "unknown option " + a);
        } else if (o->plugin.empty()) {
            o->plugin = a;
        } else {
            return Fail(error, "more than one plug-in given (" + o->plugin + ", " + a + ")");
        }
    }
    // Help skips the combination rules below, so "vsthost --help" needs no plug-in. A malformed
    // argument before or after it is still reported, since the loop has to finish first.
    if (o->help)
        return true;
    if (!o->compare.empty()) {
        // The set holds --compare itself, so a size of 1 means that nothing else was given.
        if (!o->plugin.empty() || o->given.size() > 1 || !o->params.empty())
            return Fail(error, "--compare takes two files and nothing else");
        return true;
    }
    if (o->plugin.empty())
        return Fail(error, "no plug-in given");
    if (o->given.count("--click") && !o->editor)
        return Fail(error, "--click clicks in the editor: it goes with --editor");
    // A check run sets up its own instances: nothing of a render applies.
    if (o->check || o->editor) {
        // Counts the options that belong to the run itself. "--editor --click 10,20" gives 2,
        // equal to the size of given, and passes; adding --rate makes that size 3 and is refused.
        const size_t own = size_t(o->check) + size_t(o->editor) + o->given.count("--click");
        if (o->check && o->editor)
            return Fail(error, "--check and --editor are runs of their own: give one");
        if (o->given.size() > own || !o->params.empty())
            return Fail(error, std::string(o->check ? "--check" : "--editor") + " takes no render options");
        return true;
    }
    // The phrase's options would be ignored with an input file.
    if (!o->input.empty() && (o->given.count("--rate") || o->given.count("--seconds")))
        return Fail(error, "--rate and --seconds shape the built-in phrase; an --input file has its own");
    // The product is truncated to whole frames: 0.00002 seconds at 44100 Hz is 0.882 and so 0
    // frames, which is refused, while 0.0001 seconds is 4.41 and leaves 4 frames.
    if (o->input.empty() && size_t(o->seconds * double(o->rate)) == 0)
        return Fail(error, "--seconds " + o->secondsText + " holds no frame at " + std::to_string(o->rate) +
                               " Hz");
    return true;
}

// Prints the plug-in's current state, so Run calls it after the requested program and parameters
// are set, and the values shown are those a render would start from.
void List(const vsthost::HostedPlugin& p)
{
    const AEffect* e = p.effect();
    std::printf("%s\n", p.EffectName().c_str());
    std::printf("  vendor %s, product %s, vendor version %d, VST version %d\n",
                p.VendorString().c_str(), p.ProductString().c_str(),
                int(p.Dispatch(effGetVendorVersion)), int(p.Dispatch(effGetVstVersion)));
    std::printf("  unique id %s, category %d, %d inputs, %d outputs, flags 0x%x\n",
                p.UniqueIdText().c_str(), int(p.Dispatch(effGetPlugCategory)), e->numInputs,
                e->numOutputs, unsigned(e->flags));
    std::printf("parameters (%d):\n", e->numParams);
    for (int i = 0; i < e->numParams; ++i)
        std::printf("  %2d  %-8s  %-8s  %-10s  (%.4f)\n", i, p.ParameterName(i).c_str(),
                    p.ParameterLabel(i).c_str(), p.ParameterDisplay(i).c_str(), p.GetParameter(i));
    std::printf("programs (%d):\n", e->numPrograms);
    for (int i = 0; i < e->numPrograms; ++i)
        std::printf("  %2d  %s%s\n", i, p.ProgramNameIndexed(i).c_str(),
                    i == p.GetProgram() ? "  (current)" : "");
}

// Renders the whole source through the plug-in into the sink, in blocks of
// `block` frames; a chunk holds a whole number of blocks, so the blocks the
// plug-in sees do not depend on the chunk size.
bool Render(vsthost::HostedPlugin& p, Source& in, Sink& out, int block, Levels* inLevels,
            Levels* outLevels, sf_count_t* rendered, std::string* error)
{
    // The largest multiple of block that fits in kChunkFrames. When block is larger than that, the
    // division gives 0 and max raises it to one block, so the buffers are never smaller than a
    // block.
    const size_t chunk = size_t(block) * std::max<size_t>(1, kChunkFrames / size_t(block));
    std::vector<float> inL(chunk), inR(chunk), outL(chunk), outR(chunk);
    Progress progress(in.frames, double(in.rate));
    *rendered = 0;
    while (size_t got = in.Read(inL.data(), inR.data(), chunk)) {
        for (size_t pos = 0; pos < got; pos += size_t(block)) {
            // Only the last block of a read can be short: 1300 frames in blocks of 512 are
            // processed as 512, 512 and 276.
            const int n = int(std::min(got - pos, size_t(block)));
            float* ins[2] = {inL.data() + pos, inR.data() + pos};
            float* outs[2] = {outL.data() + pos, outR.data() + pos};
            p.Process(ins, outs, n);
        }
        // Both channels go into one Levels object, so the figures cover the pair. Only got frames
        // are added, because after a short read the rest of the buffer still holds samples from an
        // earlier chunk.
        for (const std::vector<float>* ch : {&inL, &inR})
            inLevels->Add(ch->data(), got);
        for (const std::vector<float>* ch : {&outL, &outR})
            outLevels->Add(ch->data(), got);
        // A failed write ends the render before the count is raised, so rendered covers written
        // frames only.
        if (!out.Write(outL.data(), outR.data(), got, error))
            return false;
        *rendered += sf_count_t(got);
        progress.Update(*rendered);
    }
    progress.Update(in.frames);
    return true;
}

// Prints the message and hands the code back, so that a caller can report and return in one
// statement.
int Error(int code, const std::string& message)
{
    std::fprintf(stderr, "vsthost: %s\n", message.c_str());
    return code;
}

#ifdef _WIN32
// Windows gives main its arguments in the ANSI code page, which cannot spell
// every file name: they are taken from the UTF-16 command line instead.
std::vector<std::string> Utf8Arguments()
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // An empty list tells main to fall back on the arguments it was given.
    if (!wide)
        return args;
    for (int i = 0; i < count; ++i)
        args.push_back(utf8util::UTF16ToUTF8(UTF16String(reinterpret_cast<const char16_t*>(wide[i]))));
    // CommandLineToArgvW returns the array and its strings as one block, which the caller must
    // release with LocalFree; the texts have been copied by now.
    LocalFree(wide);
    return args;
}
#endif

// Carries out one command line and returns the exit status: 0 for success, 2 for a request that
// cannot be met, 3 when the plug-in does not load or its checks cannot run, 4 when the output
// fails, and 5 when a comparison, editor run or check fails.
int Run(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, &o, &error)) {
        Error(2, error);
        std::fputs("(vsthost --help lists the options)\n", stderr);
        return 2;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!o.compare.empty())
        return vsthost::CompareWavs(o.compare[0], o.compare[1], kCompareLimitDb, &error) ? 0 : Error(5, error);
    if (o.editor)
        return vsthost::RunEditor(o.plugin, o.click, &error) ? 0 : Error(5, error);
    if (o.check) {
        // A negative result means the checks could not be carried out and error holds the reason;
        // a positive one is the number that failed.
        const int failures = vsthost::CheckPlugin(o.plugin, &error);
        if (failures < 0)
            return Error(3, error);
        if (failures > 0)
            return Error(5, std::to_string(failures) + " checks failed");
        std::printf("all checks passed\n");
        return 0;
    }
    // This has to come before the output is opened, since the input is still being read while the
    // output is written.
    if (!o.output.empty() && !o.input.empty() && SameFile(o.input, o.output))
        return Error(2, "--output " + o.output + " is the input file; the render would overwrite what it reads");

    Source in;
    if (!o.input.empty()) {
        if (!in.OpenFile(o.input, &error))
            return Error(2, error);
    } else {
        in.OpenPhrase(o.rate, o.seconds);
    }

    // The source is opened first because the plug-in is configured with its sample rate, which for
    // an input file is known only once the file is open.
    auto plugin = vsthost::HostedPlugin::Load(o.plugin, &error);
    if (!plugin)
        return Error(3, error);
    plugin->host().tempo = o.tempo;
    plugin->Configure(float(in.rate), int32_t(o.block));

    const AEffect* e = plugin->effect();
    // The program goes before the parameters: loading one brings its own parameter values, which
    // would otherwise replace those given with --param.
    if (o.program >= 0) {
        if (o.program >= e->numPrograms)
            return Error(2, "--program " + std::to_string(o.program) + ": the plug-in has " +
                                std::to_string(e->numPrograms) + " programs, numbered from 0");
        plugin->SetProgram(int(o.program));
    }
    for (const auto& [index, value] : o.params) {
        if (index >= e->numParams)
            return Error(2, "--param " + std::to_string(index) + ": the plug-in has " +
                                std::to_string(e->numParams) + " parameters, numbered from 0");
        plugin->SetParameter(int(index), value);
    }

    if (o.list || o.output.empty())
        List(*plugin);
    if (o.output.empty())
        return 0;

    // Tested before the sink is opened, so a render that is too long leaves an existing output
    // file untouched.
    if (in.frames > kMaxWavFrames)
        return Error(2, "the render would hold " + std::to_string(in.frames) + " frames; a WAV file holds at most " +
                            std::to_string(kMaxWavFrames) + " stereo frames (4 GiB)");
    Sink out;
    if (!out.Open(o.output, in.rate, &error))
        return Error(4, error);
    Levels inLevels, outLevels;
    sf_count_t rendered = 0;
    // Close runs only after a complete render, and its failure counts as a failed render too.
    if (!Render(*plugin, in, out, int(o.block), &inLevels, &outLevels, &rendered, &error) ||
        !out.Close(&error))
        return Error(4, error);
    std::printf("rendered %s through %s (program \"%s\") in blocks of %lld frames at %lld Hz into %s\n",
                o.input.empty() ? "the built-in phrase" : o.input.c_str(), plugin->EffectName().c_str(),
                plugin->ProgramName().c_str(), o.block, in.rate, o.output.c_str());
    // The length comes from the frames actually written: 441000 frames at 44100 Hz are 10 seconds.
    const double seconds = double(rendered) / double(in.rate);
    inLevels.Print("input ", seconds);
    outLevels.Print("output", seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The pointers below lead into these strings, so args must stay alive and unchanged until Run
    // returns.
    std::vector<std::string> args = Utf8Arguments();
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(&a[0]);
    // Ends the array with a null pointer, as the language promises for argv; it is not part of the
    // count passed to Run.
    pointers.push_back(nullptr);
    if (!args.empty())
        return Run(int(args.size()), pointers.data());
#endif
    return Run(argc, argv);
}
