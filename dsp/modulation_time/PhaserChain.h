#pragma once
#include "core/Numerics.h"
#include "dsp/modulation_time/FilterStages.h"

// The swept allpass chain of the phasers: per channel six first-order allpass
// stages with one common coefficient, fed back from the last stage to the
// first. The coefficient follows the oscillator's parabolic sine.
struct CPhaserChain {
    static constexpr int kStages = 6;

    // Sweep from 350 Hz up to 350 + 4170 Hz x depth / 100, as fractions of
    // half the sample rate; feedback 0.75 at resonance 100.
    void Configure(double sampleRate, float depth, float resonance);
    // Stage coefficient for the oscillator value v (-1..1); the sweep position
    // is used as the fraction directly, without a tangent.
    float Coefficient(float v) const
    {
        const float x = (v + 1.0f) * 0.5f * sweepSpan + sweepMinimum;
        return float((double(x) - 1.0) / (double(x) + 1.0));
    }
    // One sample of `channel` (0 or 1) through its stages with coefficient a;
    // returns the last stage's output.
    float Run(int channel, float a, float input)
    {
        float u = float(double(feedbackMemory[channel]) * feedback + input);
        CAllpassStage* stage = stages + channel * kStages;
        for (int s = 0; s < kStages; ++s, ++stage) {
            stage->SetCoefficient(a);
            const float y = brv::FlushSubnormal(float(double(a) * u + stage->state));
            stage->state = float(double(u) - double(y) * a);
            u = y;
        }
        feedbackMemory[channel] = u;
        return u;
    }
    // Stage states and feedback memories to 0.
    void Clear();

    float sweepSpan = 0;
    float feedback = 0;
    float sweepMinimum = 0;
    CAllpassStage stages[2 * kStages];
    float feedbackMemory[2] = {0, 0};
};
