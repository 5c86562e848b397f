#pragma once
#include <cmath>
#include <cstdint>

// Low-frequency oscillator of the tremolo, auto pan and phasers: a triangle
// ramp integrated sample by sample into a piecewise-parabolic sine, the other
// wave shapes folded or clipped from it. No table, no trigonometry.
//
// Per frame the owner reads the output (GetValue, or `value` directly for the
// parabolic sine), uses it for every channel, then calls Tick once.
class CLFO {
public:
    // Shape indices, in the order of the "Wave shape" choices.
    enum Shape { kTriangular = 0, kLogarithmic, kRectangular, kExponential, kSinusoidal };

    CLFO();

    // Ignored unless above 0 and new; otherwise restarts the cycle.
    void SetSampleRate(float rate);
    // The same, but the cycle goes on from where it is (value, ramp, direction).
    void SetSampleRateKeepingPhase(float rate);
    // Hz; ignored unless 0 <= rate < half the sample rate and new. Keeps the phase.
    void SetFrequency(float rate);
    // Cycles per minute, with the limits of SetFrequency.
    void SetRateBPM(float cyclesPerMinute);
    // Hz in double, with the limits of SetFrequency but applied even when the
    // stored rate is unchanged: the increment is rounded once, from the exact
    // rate / sample rate. The stored rate is that rate rounded to float, which
    // a later shape or sample-rate change goes on from.
    void SetFrequencyExact(double rate);
    // Any index is stored; those outside 1..4 give the triangle. Keeps the phase.
    void SetShape(int32_t shape);
    // Back to the top of the ramp, heading down, the sine at 0.
    void ResetPhase();
    void Tick()
    {
        float r = float(double(step) + double(ramp));
        value = float(double(doubleIncrement) * double(r) + double(value));
        ramp = r;
        // Each arch is forced back to exactly 0 where the ramp turns.
        if (ramp >= 1) {
            ramp = 1;
            value = 0;
            step = -increment;
        }
        if (ramp <= -1) {
            ramp = -1;
            value = 0;
            step = increment;
        }
    }
    // The current output in the current shape, -1..1; does not advance.
    float GetValue() const
    {
        switch (shape) {
        case kLogarithmic: return Shaped<kLogarithmic>();
        case kRectangular: return Shaped<kRectangular>();
        case kExponential: return Shaped<kExponential>();
        case kSinusoidal: return Shaped<kSinusoidal>();
        default: return Shaped<kTriangular>();
        }
    }
    // `frames` frames of body(i, output), each followed by Tick: the same as
    // GetValue and Tick per frame, with the shape chosen once and the state
    // kept in registers rather than reread after each store of the body.
    template <class Body>
    void Run(int frames, Body&& body)
    {
        switch (shape) {
        case kLogarithmic: RunShaped<kLogarithmic>(frames, body); break;
        case kRectangular: RunShaped<kRectangular>(frames, body); break;
        case kExponential: RunShaped<kExponential>(frames, body); break;
        case kSinusoidal: RunShaped<kSinusoidal>(frames, body); break;
        default: RunShaped<kTriangular>(frames, body); break;
        }
    }

    int32_t shape;
    float rate;
    float sampleRate;
    float value;            // parabolic sine
    float ramp;             // triangle
    float increment;
    float step;             // +/- increment: the ramp's direction, in the sign bit
                            // so that a held sweep (increment 0) keeps it
    float doubleIncrement;  // weight of the ramp in the integration

private:
    template <int S>
    float Shaped() const
    {
        switch (S) {
        case kLogarithmic:
            return float(2.0 * std::fabs(double(value)) - 1.0);
        case kRectangular: {
            float v = float(7.0 * double(value));
            return v > 1 ? 1.0f : (v < -1 ? -1.0f : v);
        }
        case kExponential:
            return float(1.0 - 2.0 * std::fabs(double(value)));
        case kSinusoidal:
            return value;
        default:
            return ramp;
        }
    }
    template <int S, class Body>
    void RunShaped(int frames, Body& body)
    {
        CLFO osc = *this;
        for (int i = 0; i < frames; ++i) {
            body(i, osc.Shaped<S>());
            osc.Tick();
        }
        *this = osc;
    }
    void UpdateIncrement();
    // The increment of a shape that runs at the rate; the folded ones halve it.
    void ApplyIncrement(float fullIncrement);
};
