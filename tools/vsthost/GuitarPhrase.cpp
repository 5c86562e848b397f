#include "tools/vsthost/GuitarPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

class String {
public:
    void Pluck(double rate, double frequency, uint32_t& seed)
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
    float Next()
    {
        if (line.empty())
            return 0;
        size_t next = (pos + 1) % line.size();
        float out = line[pos];
        line[pos] = 0.996f * 0.5f * (line[pos] + line[next]);
        pos = next;
        return out;
    }

private:
    std::vector<float> line;
    size_t pos = 0;
};

} // namespace

std::vector<float> GuitarPhrase(double sampleRate, double seconds)
{
    const size_t frames = size_t(std::max(0.0, seconds) * sampleRate);
    std::vector<float> out(frames, 0.0f);
    String strings[6];
    uint32_t seed = 12345;
    const size_t perBar = sizeof kBar / sizeof kBar[0];
    size_t event = 0;
    for (size_t n = 0; n < frames; ++n) {
        const double t = double(n) / sampleRate;
        while (true) {
            const size_t bar = event / perBar;
            const Pluck& p = kBar[event % perBar];
            if (bar * kBarSeconds + p.time > t)
                break;
            strings[p.string].Pluck(sampleRate, p.frequency, seed);
            ++event;
        }
        float mix = 0;
        for (String& s : strings)
            mix += s.Next();
        out[n] = mix;
    }
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (float& v : out)
            v *= 0.5f / peak;
    return out;
}

} // namespace vsthost
