#pragma once
#include "core/ParRelations.h"
#include "dsp/modulation_time/WahFilter.h"

#include <cmath>

// Pedal wah: a band-pass whose centre follows "Pedal" on a logarithmic scale
// from "Range" (heel) toward 2500 Hz (toe). The position glides toward the
// pedal by a fixed step a sample, so jumps do not click.
class CBRVPedalWahDSP : public CBRVParRelations {
public:
    CBRVPedalWahDSP(double sampleRate, int maxBlockSize);
    ~CBRVPedalWahDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Clears the filter.
    void Reset() override;

    static constexpr float kGlideStep = 0.005f;

    CWahFilter filter;
    float centreFrequency = 0;    // Hz, follows the position every sample
    float bandwidthFactor = 0;    // (10 / divisor) x pi / rate
    float angleFactor = 0;        // 2 pi / rate
    float position = 0;           // gliding pedal position, 0 (heel) to 0.99
    int32_t resonanceDivisor = 52;   // centre / bandwidth, times 10
    float target = 0;             // position that "Pedal" asks for
    // The sweep's ends, lowered where they would pass a quarter of the rate.
    float logRange = 0;           // ln "Range"
    float logSpan = 0;            // ln 2500 - ln "Range"

private:
    // The band-pass at one glide position. Once the glide reaches the pedal
    // it alternates between two positions, so the last two are kept rather
    // than designed anew each sample.
    struct Section {
        float position, centre, c, d;
    };
    void Glide();
    const Section& SectionAt(float at)
    {
        if (at == recent[0].position)
            return recent[0];
        return at == recent[1].position ? recent[1] : DesignSection(at);
    }
    // Designs the section at `at` in place of the older of the two.
    const Section& DesignSection(float at);

    Section recent[2] = {{NAN, 0, 0, 0}, {NAN, 0, 0, 0}};
    int nextSlot = 0;
};
