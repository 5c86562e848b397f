#include "tools/vsthost/GuitarPhrase.h"

#include <algorithm>
#include <cmath>

namespace vsthost {

namespace {

struct Pluck {
    double time;      // seconds into the bar
    int string;       // 0 = low E ... 5 = high E
    double frequency;
};

// Two bars at about 100 beats per minute: an E minor strum, a melody on the
// upper strings, an A minor strum, and a low note to close.
const Pluck kBar[] = {
    {0.00, 0, 82.41},  {0.02, 1, 123.47}, {0.04, 2, 164.81}, {0.06, 3, 196.00},
    {0.08, 4, 246.94}, {0.10, 5, 329.63},
    {0.60, 4, 293.66}, {0.90, 5, 392.00}, {1.20, 4, 246.94}, {1.50, 3, 220.00},
    {2.40, 1, 110.00}, {2.42, 2, 164.81}, {2.44, 3, 220.00}, {2.46, 4, 261.63},
    {2.48, 5, 329.63},
    {3.00, 5, 440.00}, {3.30, 4, 261.63}, {3.60, 3, 220.00}, {4.20, 0, 82.41},
};
constexpr double kBarSeconds = 4.8;
constexpr size_t kPerBar = sizeof kBar / sizeof kBar[0];

} // namespace

void PhraseGenerator::String::Pluck(double rate, double frequency, uint32_t& seed)
{
    size_t length = std::max<size_t>(2, size_t(std::lround(rate / frequency)));
    line.assign(length, 0.0f);
    float smooth = 0;
    for (float& s : line) {
        seed = seed * 1664525u + 1013904223u;
        float noise = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
        smooth += 0.5f * (noise - smooth);   // a softer pick
        s = smooth;
    }
    pos = 0;
}

float PhraseGenerator::String::Next()
{
    if (line.empty())
        return 0;
    size_t next = (pos + 1) % line.size();
    float out = line[pos];
    line[pos] = 0.996f * 0.5f * (line[pos] + line[next]);
    pos = next;
    return out;
}

PhraseGenerator::PhraseGenerator(double sampleRate) : rate(sampleRate)
{
    // A stream has no end to normalise over: the level comes from a dry run
    // of the first bar, so that any length starts with the same samples.
    Restart();
    const size_t barFrames = size_t(kBarSeconds * rate);
    float peak = 0;
    for (size_t n = 0; n < barFrames; ++n)
        peak = std::max(peak, std::fabs(NextRaw()));
    gain = peak > 0 ? 0.5f / peak : 1.0f;
    Restart();
}

void PhraseGenerator::Restart()
{
    for (String& s : strings)
        s = String();
    seed = 12345;
    event = 0;
    frame = 0;
}

float PhraseGenerator::NextRaw()
{
    const double t = double(frame++) / rate;
    while (true) {
        const size_t bar = event / kPerBar;
        const Pluck& p = kBar[event % kPerBar];
        if (bar * kBarSeconds + p.time > t)
            break;
        strings[p.string].Pluck(rate, p.frequency, seed);
        ++event;
    }
    float mix = 0;
    for (String& s : strings)
        mix += s.Next();
    return mix;
}

void PhraseGenerator::Generate(float* out, size_t frames)
{
    for (size_t n = 0; n < frames; ++n)
        out[n] = NextRaw() * gain;
}

std::vector<float> GuitarPhrase(double sampleRate, double seconds)
{
    std::vector<float> out(size_t(std::max(0.0, seconds) * sampleRate), 0.0f);
    PhraseGenerator(sampleRate).Generate(out.data(), out.size());
    return out;
}

} // namespace vsthost
