#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsthost {

// A guitar-like phrase: plucked strings (a delay line with a damped
// averaging loop, started by a burst of filtered noise), a strummed chord
// and a few single notes that ring over each other. Mono, reproducible, and
// generated block by block: every length starts with the same samples. The
// level is set so that the first bar peaks at 0.5.
class PhraseGenerator {
public:
    explicit PhraseGenerator(double sampleRate);
    // The next `frames` samples of the phrase.
    void Generate(float* out, size_t frames);

private:
    class String {
    public:
        void Pluck(double rate, double frequency, uint32_t& seed);
        float Next();

    private:
        std::vector<float> line;
        size_t pos = 0;
    };

    void Restart();
    float NextRaw();

    double rate;
    float gain = 1;
    String strings[6];
    uint32_t seed = 0;
    size_t event = 0;
    size_t frame = 0;
};

// The first `seconds` of the phrase.
std::vector<float> GuitarPhrase(double sampleRate, double seconds);

} // namespace vsthost
