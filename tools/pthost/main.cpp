// A command-line renderer through the bundle: loads it through its export,
// lists its effect types, and renders audio through one of them, in
// real-time blocks or as an offline run in pieces, streaming like the VST
// host does.
#include "hosts/protools/ControlValues.h"
#include "platform/protools_host/HostLibrary.h"
#include "tools/pthost/PtHost.h"
#include "tools/vsthost/WavStream.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using vsthost::Fail;
using vsthost::ParseInteger;
using vsthost::ParseReal;
using vsthost::Quoted;
using vsthost::SameFile;

using vsthost::kChunkFrames;
using vsthost::kMaxWavFrames;

// What the renderer accepts; anything outside is refused, never clamped.
constexpr long long kMaxBlock = 65536;
constexpr double kMinTempo = 1, kMaxTempo = 999;
constexpr double kMaxSeconds = 3600;

// The limits and defaults are spelled out here and partly again in the error messages, so a change
// to a constant or to a default in Options has to be made in the text as well.
const char* kUsage =
    "usage: ptrender BUNDLE.so [options]\n"
    "  --list             print the effect types (index, id, kind, name); with\n"
    "                     --type, the type's controls\n"
    "  --type T           the effect type: its index (0 .. types - 1) or its\n"
    "                     four-letter id\n"
    "  --control I=V      set host control I (1 .. controls) to V: 0 or 1 for an\n"
    "                     on/off control, else a value in its range (repeatable)\n"
    "  --tempo BPM        host tempo in 1..999 (default 120)\n"
    "  --block N          frames per render call in 1..65536 (default 512)\n"
    "  --offline          render through an offline type, in pieces of --block\n"
    "                     frames; a real-time type is refused\n"
    "  --input IN.wav     audio to render (default: 10 s of a built-in guitar-like\n"
    "                     phrase at 44100 Hz); a mono type reads the first channel\n"
    "  --seconds S        length of the built-in phrase, more than 0 and at most\n"
    "                     3600 (default 10)\n"
    "  --output OUT.wav   render into this file (stereo, 32-bit float; a mono\n"
    "                     type's output on both channels)\n";

struct Options {
    std::string bundle;
    bool list = false;
    bool help = false;
    bool offline = false;
    std::string type;
    std::vector<std::pair<long long, double>> controls;
    double tempo = 120;
    double seconds = 10;
    long long block = 512;
    std::string input;
    std::string output;
    // The double-dash options met so far, apart from --control. It catches repeats, and it tells a
    // --seconds that was typed from the default of 10.
    std::set<std::string> given;
};

// Checks each argument by itself in one pass, then the rules between options, so their order on
// the command line does not matter. The first problem sets the error and returns false.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, whatever it looks like:
        // "--output --list" names a file called --list.
        auto next = [&](const char* what, std::string* out) {
            if (i + 1 >= argc)
                return Fail(error, a + " wants " + what);
            *out = argv[++i];
            if (out->empty())
                return Fail(error, a + " wants " + what + ", not an empty text");
            return true;
        };
        // --control is left out because it may be repeated. A bare "--" is too short to be
        // recorded and falls through to the unknown options.
        if (a != "--control" && a.size() > 2 && a[0] == '-' && a[1] == '-' && !o->given.insert(a).second)
            return Fail(error, a + " given more than once");

        if (a == "--list") {
            o->list = true;
        } else if (a == "--offline") {
            o->offline = true;
        } else if (a == "--type") {
            if (!next("a type index or id", &o->type))
                return false;
        } else if (a == "--control") {
            std::string p;
            if (!next("INDEX=VALUE", &p))
                return false;
            // Splits at the first equals sign, so "3=0.5" sets control 3 to 0.5. The upper bound
            // keeps the index within an int, which main casts it to later.
            const size_t eq = p.find('=');
            long long index = 0;
            double value = 0;
            if (eq == std::string::npos || !ParseInteger(p.substr(0, eq), &index) || index < 1 ||
                index > 1 << 30)
                return Fail(error, "--control wants INDEX=VALUE with a control index from 1, not " + Quoted(p));
            if (!ParseReal(p.substr(eq + 1), &value))
                return Fail(error, "--control wants a number after the index, not " + Quoted(p));
            // The value is not checked against a range yet, since the control's range is known
            // only once the bundle is loaded and the type inserted; HostValue does it then.
            o->controls.emplace_back(index, value);
        } else if (a == "--tempo") {
            std::string t;
            if (!next("a tempo in BPM", &t))
                return false;
            if (!ParseReal(t, &o->tempo) || o->tempo < kMinTempo || o->tempo > kMaxTempo)
                return Fail(error, "--tempo wants a tempo in BPM in 1..999, not " + Quoted(t));
        } else if (a == "--block") {
            std::string t;
            if (!next("a block size in frames", &t))
                return false;
            if (!ParseInteger(t, &o->block) || o->block < 1 || o->block > kMaxBlock)
                return Fail(error, "--block wants a block size in frames in 1..65536, not " + Quoted(t));
        } else if (a == "--seconds") {
            std::string t;
            if (!next("a length in seconds", &t))
                return false;
            // The frame count is worked out only after the range has passed. 0.00001 s gives
            // 0.441, which truncates to no frames and is refused; 0.00003 s gives 1.323, one
            // frame, and is accepted.
            if (!ParseReal(t, &o->seconds) || !(o->seconds > 0 && o->seconds <= kMaxSeconds) ||
                size_t(o->seconds * 44100) == 0)
                return Fail(error, "--seconds wants a length above 0 and at most 3600 that holds a frame "
                                   "at 44100 Hz, not " + Quoted(t));
        } else if (a == "--input") {
            if (!next("a file name", &o->input))
                return false;
        } else if (a == "--output") {
            if (!next("a file name", &o->output))
                return false;
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else if (!a.empty() && a[0] == '-') {
            return Fail(error, "unknown option " + a);
        } else if (o->bundle.empty()) {
            o->bundle = a;
        } else {
            return Fail(error, "more than one bundle given (" + o->bundle + ", " + a + ")");
        }
    }
    // Help skips the rules between options, so it works without a bundle, but a bad argument
    // anywhere on the line has already failed in the loop.
    if (o->help)
        return true;
    if (o->bundle.empty())
        return Fail(error, "no bundle given");
    if (o->type.empty() && (!o->output.empty() || !o->controls.empty() || o->offline))
        return Fail(error, "no --type given");
    if (!o->input.empty() && o->given.count("--seconds"))
        return Fail(error, "--seconds shapes the built-in phrase; an --input file has its own length");
    // From here on an empty type means that --list was given, which main relies on when it lists
    // the types and stops.
    if (o->type.empty() && !o->list)
        return Fail(error, "give --list, or --type with --output");
    return true;
}

// Spells the id from its highest byte down, so 0x41424344 reads "ABCD". A byte outside printable
// ASCII becomes a question mark, and FindType compares against this same text.
std::string IdText(OSType id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((id >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

// Stereo, mono or offline, with the channels in and out.
std::string Kind(const CEffectType& t)
{
    // The word depends on the inputs alone: a real-time type with one input and two outputs reads
    // "mono 1 in 2 out".
    const char* kind = !t.IsRealTime() ? "offline" : t.CountInputs() == 2 ? "stereo" : "mono";
    return std::string(kind) + " " + std::to_string(t.CountInputs()) + " in " +
           std::to_string(t.CountOutputs()) + " out";
}

// The longest of the type's names.
std::string Name(const CEffectType& t)
{
    // The names are separated by newlines and the first is taken. Without a newline, find returns
    // npos and substr keeps the whole text.
    const std::string& names = t.GetTypeNames();
    return names.substr(0, names.find('\n'));
}

void ListTypes(CEffectGroup& group)
{
    const size_t n = group.CountEffectTypes();
    std::printf("effect types (%zu):\n", n);
    for (size_t i = 0; i < n; ++i) {
        const CEffectType& t = *group.GetEffectType(i);
        // The index printed here counts from 0 and is the one --type takes.
        std::printf("  %3zu  %s  %-22s  %s\n", i, IdText(t.GetTypeId()).c_str(), Kind(t).c_str(),
                    Name(t).c_str());
    }
}

void ListControls(CEffectProcess& p)
{
    std::printf("controls (%d):\n", p.CountControls());
    // Controls count from 1, unlike types, and --control uses the same numbers.
    for (int i = 1; i <= p.CountControls(); ++i) {
        const CPluginControl* c = p.GetControl(i);
        const std::string names = c->GetNames().substr(0, c->GetNames().find('\n'));
        if (c->IsOnOff()) {
            std::printf("  %2d  %-24s  0 or 1   %d\n", i, names.c_str(), c->GetValue() == INT32_MAX ? 1 : 0);
        } else {
            // Every control that is not on/off is taken to be linear, here and in RangeText and
            // HostValue. A further kind of control would need its own branch in all three before
            // this cast.
            auto* l = static_cast<const CPluginControl_Linear*>(c);
            // Turns the 32-bit value into a fraction of the range and scales it: for -20 .. 20 a
            // fraction of 0.75 gives -20 + 0.75 * 40 = 10. HostValue goes the other way.
            const double real =
                l->GetMinimum() + double(controlLongToFloat(c->GetValue())) * (l->GetMaximum() - l->GetMinimum());
            std::printf("  %2d  %-24s  %g .. %g   %g\n", i, names.c_str(), l->GetMinimum(), l->GetMaximum(),
                        real);
        }
    }
}

std::string FormatReal(double v)
{
    char text[32];
    // %g keeps six significant digits, so 1234567 is printed as 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string RangeText(const CPluginControl& c)
{
    if (c.IsOnOff())
        return "the control is on/off, 0 or 1";
    auto& l = static_cast<const CPluginControl_Linear&>(c);
    return "the control runs from " + FormatReal(l.GetMinimum()) + " to " + FormatReal(l.GetMaximum());
}

// The host's 32-bit value of `real`, when the control's range holds it.
bool HostValue(const CPluginControl& c, double real, int32_t* out)
{
    // On/off takes exactly 0 or 1, sent as the two ends of the 32-bit range; 0.5 is refused rather
    // than rounded. A refusal leaves the output untouched.
    if (c.IsOnOff()) {
        if (real != 0 && real != 1)
            return false;
        *out = real == 1 ? INT32_MAX : INT32_MIN;
        return true;
    }
    auto& l = static_cast<const CPluginControl_Linear&>(c);
    if (real < l.GetMinimum() || real > l.GetMaximum())
        return false;
    // In a range of -20 .. 20 the value 10 becomes (10 + 20) / 40 = 0.75. A range of no width
    // allows one value only, which is sent as 0 to avoid dividing by zero.
    const double span = l.GetMaximum() - l.GetMinimum();
    *out = controlFloatToLong(span > 0 ? float((real - l.GetMinimum()) / span) : 0.0f);
    return true;
}

// The type an index or a four-letter id names; SIZE_MAX when none.
size_t FindType(CEffectGroup& group, const std::string& text)
{
    const size_t n = group.CountEffectTypes();
    long long index = 0;
    // Text that reads as an integer is always an index, so a type whose id is four digits, say
    // "1234", can be picked only by its index.
    if (ParseInteger(text, &index))
        return index >= 0 && size_t(index) < n ? size_t(index) : SIZE_MAX;
    for (size_t i = 0; i < n; ++i)
        if (IdText(group.GetEffectType(i)->GetTypeId()) == text)
            return i;
    return SIZE_MAX;
}

// Renders the source through the process, a call per `block` frames: a
// render of the real-time buffers, or an offline run over descriptors.
bool Render(CEffectProcess& p, vsthost::Source& in, vsthost::Sink& out, int block, vsthost::Levels* outLevels,
            sf_count_t* rendered, std::string* error)
{
    // The largest whole number of blocks within kChunkFrames, or a single block when the block is
    // larger. With a limit of 4096, blocks of 1000 would give a chunk of 4000, so a full chunk
    // never ends in a short block.
    const size_t chunk = size_t(block) * std::max<size_t>(1, kChunkFrames / size_t(block));
    std::vector<float> inL(chunk), inR(chunk), outL(chunk), outR(chunk);
    const CEffectType& type = *p.GetEffectType();
    const bool stereoOut = type.CountOutputs() == 2;
    vsthost::Progress progress(in.frames, double(in.rate));
    *rendered = 0;
    while (size_t got = in.Read(inL.data(), inR.data(), chunk)) {
        for (size_t pos = 0; pos < got; pos += size_t(block)) {
            // Only the end of a chunk that is not filled comes out short: 1300 frames in blocks of
            // 512 render as 512, 512 and 276.
            const int n = int(std::min(got - pos, size_t(block)));
            float* ins[2] = {inL.data() + pos, inR.data() + pos};
            float* outs[2] = {outL.data() + pos, outR.data() + pos};
            if (CEffectProcessRTAS* rt = p.AsRealTime()) {
                rt->render(ins, outs, n);
            } else {
                CEffectProcessAS* as = p.AsOffline();
                // The descriptors live for this one pass and point into the chunk buffers, so they
                // are handed over afresh before each renderOffline. A channel the type does not
                // have is passed as null.
                ChannelDescriptor di[2] = {{ins[0], n}, {ins[1], n}}, d_o[2] = {{outs[0], n}, {outs[1], n}};
                const bool two = type.CountInputs() == 2;
                as->SetDescriptors(&di[0], two ? &di[1] : nullptr, &d_o[0], stereoOut ? &d_o[1] : nullptr);
                as->renderOffline(nullptr);
            }
        }
        // A one-output type fills the left buffer; copying it gives the levels and the stereo file
        // two equal channels.
        if (!stereoOut)
            std::copy_n(outL.data(), got, outR.data());
        outLevels->Add(outL.data(), got);
        outLevels->Add(outR.data(), got);
        // A failed write ends the render before the chunk is added to the count.
        if (!out.Write(outL.data(), outR.data(), got, error))
            return false;
        *rendered += sf_count_t(got);
        progress.Update(*rendered);
    }
    progress.Update(in.frames);
    return true;
}

// Prints the message and hands the code back, so main can report and exit in one statement. Code 2
// stands for refused arguments or input, 3 for a bundle or type that cannot be set up, 4 for a
// failure while writing the output.
int Error(int code, const std::string& message)
{
    std::fprintf(stderr, "ptrender: %s\n", message.c_str());
    return code;
}

} // namespace

// Checks what it can before loading the bundle, then finds the type, inserts it, sets its controls
// and renders. The output is opened last, so a refused option or control leaves an existing file
// as it was.
int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, &o, &error)) {
        Error(2, error);
        std::fputs("(ptrender --help lists the options)\n", stderr);
        return 2;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!o.output.empty() && !o.input.empty() && SameFile(o.input, o.output))
        return Error(2, "--output " + o.output + " is the input file; the render would overwrite what it reads");

    vsthost::Source in;
    if (!o.input.empty()) {
        if (!in.OpenFile(o.input, &error))
            return Error(2, error);
    } else {
        in.OpenPhrase(44100, o.seconds);
    }
    if (in.frames > kMaxWavFrames)
        return Error(2, "the render would hold " + std::to_string(in.frames) +
                            " frames; a WAV file holds at most " + std::to_string(kMaxWavFrames) +
                            " stereo frames (4 GiB)");

    // Set before the bundle loads, so the tempo is in place when the process is created.
    HostLibrarySetTempo(o.tempo, true);
    pthost::Bundle bundle(o.bundle);
    if (!bundle.group)
        return Error(3, "cannot load " + o.bundle + ": " + bundle.error);
    if (o.type.empty()) {
        ListTypes(*bundle.group);
        return 0;
    }
    const size_t index = FindType(*bundle.group, o.type);
    if (index == SIZE_MAX)
        return Error(2, "--type " + Quoted(o.type) + ": the bundle has " +
                            std::to_string(bundle.group->CountEffectTypes()) +
                            " types, numbered from 0, with the ids --list shows");
    const CEffectType& type = *bundle.group->GetEffectType(index);
    // With both checks passed, --offline agrees with the type, and Render can choose its path from
    // the process alone.
    if (o.offline && type.IsRealTime())
        return Error(2, "--offline: type " + o.type + " renders in real time; its offline type is listed after it");
    if (!o.offline && !type.IsRealTime())
        return Error(2, "type " + o.type + " renders offline: give --offline");

    // Declared after the bundle and so destroyed before it on every return: the process is closed
    // while the module's code is still loaded.
    pthost::Host host(bundle.group);
    // Nothing here calls Pump, so a deferred echo would never be delivered.
    host.synchronousEcho = true;
    CEffectProcess* p = host.Insert(index, int32_t(in.rate));
    if (!p)
        return Error(3, "cannot insert type " + o.type);
    // Applied in the order given, so the last value for a repeated control stands. The index is
    // held against the control count before it is used to fetch the control.
    for (const auto& [control, value] : o.controls) {
        if (control > p->CountControls())
            return Error(2, "--control " + std::to_string(control) + ": the type has " +
                                std::to_string(p->CountControls()) + " controls, numbered from 1");
        int32_t hostValue = 0;
        if (!HostValue(*p->GetControl(int(control)), value, &hostValue))
            return Error(2, "--control " + std::to_string(control) + "=" + Quoted(FormatReal(value)) + ": " +
                                RangeText(*p->GetControl(int(control))));
        p->HostSetControl(int(control), hostValue);
    }
    // Runs after the controls are set, so the list shows the values from --control. Naming a type
    // without --output also ends up here, with or without --list.
    if (o.list || o.output.empty()) {
        std::printf("%3zu  %s  %s  %s\n", index, IdText(type.GetTypeId()).c_str(), Kind(type).c_str(),
                    Name(type).c_str());
        ListControls(*p);
    }
    if (o.output.empty())
        return 0;

    vsthost::Sink out;
    if (!out.Open(o.output, in.rate, &error))
        return Error(4, error);
    vsthost::Levels levels;
    sf_count_t rendered = 0;
    // Close runs only after a complete render, and its failure fails the run as well.
    if (!Render(*p, in, out, int(o.block), &levels, &rendered, &error) || !out.Close(&error))
        return Error(4, error);
    std::printf("rendered %s through %s (%s) in blocks of %lld frames at %lld Hz into %s\n",
                o.input.empty() ? "the built-in phrase" : o.input.c_str(), Name(type).c_str(),
                Kind(type).c_str(), o.block, in.rate, o.output.c_str());
    // The length comes from the frames actually written: 88200 at 44100 Hz is 2 seconds.
    levels.Print("output", double(rendered) / double(in.rate));
    return 0;
}
