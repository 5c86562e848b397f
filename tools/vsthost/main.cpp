// A command-line VST 2.4 host: loads a plug-in through its entry point,
// lists what it offers, and renders audio through it in host-sized blocks.
#include "tools/vsthost/GuitarPhrase.h"
#include "tools/vsthost/HostedPlugin.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* kUsage =
    "usage: vsthost PLUGIN.so [options]\n"
    "  --list             print identity, parameters and programs (also without --output)\n"
    "  --program N        load program N\n"
    "  --param I=V        set parameter I to the normalised value V (repeatable)\n"
    "  --tempo BPM        host tempo (default 120)\n"
    "  --block N          host block size in frames (default 512)\n"
    "  --input IN.wav     audio to render (default: a built-in guitar-like phrase)\n"
    "  --rate HZ          sample rate of the built-in phrase (default 44100)\n"
    "  --seconds S        length of the built-in phrase (default 10)\n"
    "  --output OUT.wav   render into this file (stereo, 32-bit float)\n";

struct Options {
    std::string plugin;
    bool list = false;
    int program = -1;
    std::vector<std::pair<int, float>> params;
    double tempo = 120;
    int block = 512;
    std::string input;
    double rate = 44100;
    double seconds = 10;
    std::string output;
};

bool ParseNumber(const char* text, double* out)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool Fail(std::string* error, const std::string& message)
{
    *error = message;
    return false;
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](double* out) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], out))
                return Fail(error, "missing or bad number after " + a);
            ++i;
            return true;
        };
        auto text = [&](std::string* out) {
            if (i + 1 >= argc)
                return Fail(error, "missing file name after " + a);
            *out = argv[++i];
            return true;
        };
        double v = 0;
        if (a == "--list") {
            o->list = true;
        } else if (a == "--program") {
            if (!value(&v))
                return false;
            if (v < 0)
                return Fail(error, "bad program number");
            o->program = int(v);
        } else if (a == "--param") {
            if (i + 1 >= argc)
                return Fail(error, "missing I=V after --param");
            std::string p = argv[++i];
            size_t eq = p.find('=');
            double index = 0, norm = 0;
            if (eq == std::string::npos || !ParseNumber(p.substr(0, eq).c_str(), &index) ||
                !ParseNumber(p.substr(eq + 1).c_str(), &norm))
                return Fail(error, "bad parameter setting " + p + " (want INDEX=VALUE)");
            o->params.emplace_back(int(index), float(norm));
        } else if (a == "--tempo") {
            if (!value(&o->tempo))
                return false;
        } else if (a == "--block") {
            if (!value(&v))
                return false;
            if (v < 1 || v > 65536)
                return Fail(error, "block size out of 1..65536");
            o->block = int(v);
        } else if (a == "--rate") {
            if (!value(&o->rate))
                return false;
            if (o->rate < 8000 || o->rate > 384000)
                return Fail(error, "sample rate out of 8000..384000");
        } else if (a == "--seconds") {
            if (!value(&o->seconds))
                return false;
            if (o->seconds <= 0)
                return Fail(error, "length must be positive");
        } else if (a == "--input") {
            if (!text(&o->input))
                return false;
        } else if (a == "--output") {
            if (!text(&o->output))
                return false;
        } else if (a == "--help" || a == "-h") {
            return false;
        } else if (!a.empty() && a[0] == '-') {
            return Fail(error, "unknown option " + a);
        } else if (o->plugin.empty()) {
            o->plugin = a;
        } else {
            return Fail(error, "more than one plug-in given");
        }
    }
    if (o->plugin.empty() && error->empty())
        *error = "no plug-in given";
    return error->empty();
}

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

struct Audio {
    double rate = 44100;
    std::vector<float> left, right;
};

bool ReadInput(const std::string& path, Audio* audio, std::string* error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return Fail(error, "cannot read " + path + ": " + sf_strerror(nullptr));
    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    audio->rate = info.samplerate;
    audio->left.resize(size_t(got));
    audio->right.resize(size_t(got));
    // Mono feeds both channels; channels beyond two are left out.
    for (sf_count_t n = 0; n < got; ++n) {
        const float* frame = &interleaved[size_t(n) * size_t(info.channels)];
        audio->left[size_t(n)] = frame[0];
        audio->right[size_t(n)] = info.channels > 1 ? frame[1] : frame[0];
    }
    return true;
}

bool WriteOutput(const std::string& path, const Audio& audio, std::string* error)
{
    SF_INFO info{};
    info.samplerate = int(audio.rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return Fail(error, "cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<float> interleaved(audio.left.size() * 2);
    for (size_t n = 0; n < audio.left.size(); ++n) {
        interleaved[2 * n] = audio.left[n];
        interleaved[2 * n + 1] = audio.right[n];
    }
    sf_count_t put = sf_writef_float(file, interleaved.data(), sf_count_t(audio.left.size()));
    sf_close(file);
    if (put != sf_count_t(audio.left.size()))
        return Fail(error, "short write to " + path);
    return true;
}

void PrintLevels(const char* what, const Audio& audio)
{
    double peak = 0, sum = 0;
    size_t count = 0;
    for (const std::vector<float>* ch : {&audio.left, &audio.right}) {
        for (float v : *ch) {
            peak = std::max(peak, double(std::fabs(v)));
            sum += double(v) * double(v);
        }
        count += ch->size();
    }
    double rms = count ? std::sqrt(sum / double(count)) : 0;
    auto db = [](double x) { return x > 0 ? 20 * std::log10(x) : -INFINITY; };
    std::printf("%s: %.2f s, peak %.4f (%.1f dBFS), RMS %.4f (%.1f dBFS)\n", what,
                audio.rate > 0 ? double(audio.left.size()) / audio.rate : 0.0, peak, db(peak),
                rms, db(rms));
}

// Renders in host-sized blocks, with a progress line on a terminal for
// anything longer than ten seconds of audio.
void Render(vsthost::HostedPlugin& p, const Audio& in, Audio* out, int block)
{
    const size_t frames = in.left.size();
    out->rate = in.rate;
    out->left.assign(frames, 0.0f);
    out->right.assign(frames, 0.0f);
    std::vector<float> inL(static_cast<size_t>(block)), inR(static_cast<size_t>(block));
    const bool progress = frames > size_t(in.rate * 10) && isatty(fileno(stderr));
    int shown = -1;
    for (size_t pos = 0; pos < frames; pos += size_t(block)) {
        const int n = int(std::min(frames - pos, size_t(block)));
        std::copy_n(in.left.begin() + long(pos), n, inL.begin());
        std::copy_n(in.right.begin() + long(pos), n, inR.begin());
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {out->left.data() + pos, out->right.data() + pos};
        p.Process(ins, outs, n);
        const int percent = int(100.0 * double(pos + size_t(n)) / double(frames));
        if (progress && percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\rrendering %5.1f s of %5.1f s (%3d%%)",
                         double(pos + size_t(n)) / in.rate, double(frames) / in.rate, percent);
            std::fflush(stderr);
        }
    }
    if (progress)
        std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, &o, &error)) {
        if (!error.empty())
            std::fprintf(stderr, "vsthost: %s\n", error.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }

    Audio in;
    if (!o.input.empty()) {
        if (!ReadInput(o.input, &in, &error)) {
            std::fprintf(stderr, "vsthost: %s\n", error.c_str());
            return 2;
        }
    } else {
        in.rate = o.rate;
        in.left = vsthost::GuitarPhrase(o.rate, o.seconds);
        in.right = in.left;
    }

    auto plugin = vsthost::HostedPlugin::Load(o.plugin, &error);
    if (!plugin) {
        std::fprintf(stderr, "vsthost: %s\n", error.c_str());
        return 3;
    }
    plugin->host().tempo = o.tempo;
    plugin->Configure(float(in.rate), o.block);

    const AEffect* e = plugin->effect();
    if (o.program >= 0) {
        if (o.program >= e->numPrograms) {
            std::fprintf(stderr, "vsthost: program %d out of 0..%d\n", o.program, e->numPrograms - 1);
            return 2;
        }
        plugin->SetProgram(o.program);
    }
    for (auto& [index, value] : o.params) {
        if (index < 0 || index >= e->numParams) {
            std::fprintf(stderr, "vsthost: parameter %d out of 0..%d\n", index, e->numParams - 1);
            return 2;
        }
        plugin->SetParameter(index, value);
    }

    if (o.list || o.output.empty())
        List(*plugin);
    if (o.output.empty())
        return 0;

    Audio out;
    Render(*plugin, in, &out, o.block);
    if (!WriteOutput(o.output, out, &error)) {
        std::fprintf(stderr, "vsthost: %s\n", error.c_str());
        return 4;
    }
    std::printf("rendered %s through %s (program \"%s\") in blocks of %d frames at %.0f Hz into %s\n",
                o.input.empty() ? "the built-in phrase" : o.input.c_str(),
                plugin->EffectName().c_str(), plugin->ProgramName().c_str(), o.block, in.rate,
                o.output.c_str());
    PrintLevels("input ", in);
    PrintLevels("output", out);
    return 0;
}
