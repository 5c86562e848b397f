#pragma once
#include "core/Numerics.h"

// The five coefficients of a section, in the section's own order.
struct BiquadCoefficients {
    float a1, a2; // denominator 1 + a1 z^-1 + a2 z^-2
    float b1, b2; // numerator relative to b0
    float b0;     // numerator's first coefficient, applied as an input gain
};

// General second-order section: H(z) = g (1 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2),
// run in transposed direct form II with the gain at the input. Pedals read the
// coefficients and states inline in their loops, so they stay public.
//
// Types: 0 pass-through, 1 peak, 2/3 low-pass (first order / Butterworth),
// 4/5 high-pass (first order / Butterworth), 6/7 low shelf, 8/9 high shelf
// (first / second order), 10 band-pass (bandwidth in Hz held in q), 11 notch.
class CBiquadFilter {
public:
    CBiquadFilter() = default;

    void Reset() { s1 = 0.0f; s2 = 0.0f; }
    BiquadCoefficients GetCoefficients() const { return {a1, a2, b1, b2, g}; }

    // Direct designs: store their arguments, set the type and leave the state.
    void DesignPeak(float frequency, float gainDb, float q);
    void DesignBandPass(float frequency, float bandwidthHz);
    void DesignLowPass(float frequency, bool secondOrder);
    void DesignHighPass(float frequency, bool secondOrder);
    void DesignNotch(float frequency, float q);
    void DesignLowShelf(float frequency, float gainDb, bool secondOrder);
    void DesignHighShelf(float frequency, float gainDb, bool secondOrder);

    // Ignored unless positive and different; clears the state and redesigns.
    void SetSampleRate(float sampleRate);
    // Ignored unless strictly between 0 and half the sample rate; keeps the state.
    void SetFrequency(float frequency);
    // Ignored outside 0..11; designs the type and clears the state.
    void SetType(int type);
    // Redesigns the types that use a gain; keeps the state.
    void SetGain(float gainDb);

    // One sample; zero-exponent values of the scaled input and the output
    // are flushed to +0 so a decaying section ends in exact zeros.
    float ProcessSample(float x)
    {
        const float u = brv::FlushSubnormal(float(double(g) * x));
        const float y = brv::FlushSubnormal(float(double(s1) + u));
        s1 = float((double(b1) * u - double(a1) * y) + s2);
        s2 = float(double(b2) * u - double(a2) * y);
        return y;
    }

    float sampleRate = 44100.0f;
    float frequency = 4410.0f;
    float gainDb = 0.0f;
    float q = 3.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f;
    float b1 = 0.0f, b2 = 0.0f; // b1/b0, b2/b0
    float g = 1.0f;             // b0
    int type = 0;

private:
    void Design(int type, float frequency);
    void Redesign();
    void SetCoefficients(double b0, double nb1, double nb2, double da1, double da2);
};
