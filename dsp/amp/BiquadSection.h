#pragma once
// Second-order sections of the amp models: a five-float coefficient record,
// free functions that design it, and the one processing step every cascade
// (cabinets, preamps) runs it with.
#include "core/Numerics.h"
#include "core/RateLimits.h"

// H(z) = gain * (1 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BiquadSection {
    float gain = 1;
    float b1 = 0;
    float b2 = 0;
    float a1 = 0;
    float a2 = 0;
};

// Running state of one section; the owner keeps it next to the coefficients.
struct SectionState {
    float z1 = 0;
    float z2 = 0;
};

// Designers: computed in double, stored as floats; `out` is overwritten whole.
// They do not guard against a frequency at or above half the sample rate:
// their owners pass DesignableFrequency.
void designPeakingSection(float gainDb, float frequency, float q, float sampleRate, BiquadSection* out);
// Chamberlin state-variable high-pass with damping 2*damping, as one section.
void designResonantHighPassSection(float frequency, float damping, float sampleRate, BiquadSection* out);
void designButterworthLowPassSection(float frequency, float sampleRate, BiquadSection* out);
void designButterworthHighPassSection(float frequency, float sampleRate, BiquadSection* out);
// Butterworth high-pass poles with the numerator left unscaled (gain 1).
void designUnscaledHighPassSection(float frequency, float sampleRate, BiquadSection* out);

// A corner or centre the designs can take at `sampleRate`: held at the rate
// limit the other pedals' designs keep. Only rates far below the audio rates
// reach it; past half the rate a section would fold over and turn unstable.
inline float DesignableFrequency(float frequency, float sampleRate)
{
    return float(brv::BelowRateLimit(frequency, sampleRate));
}

// A rate the amp stages design for: positive and at most twice the highest
// audio rate. Far above it the float coefficients lose their poles, and near
// the float range the bilinear constants overflow, so a stage keeps the rate
// it has.
constexpr float kHighestDesignRate = 1536000.0f;
inline bool IsDesignableRate(float fs) { return fs > 0 && fs <= kHighestDesignRate; }

// A double rounded to float and widened again, kept as that value: some
// optimisers drop the rounding when they merge two such quotients into one
// vector division (float(double(float(n)) / d) becomes float(n / d)).
inline double RoundedToFloat(double v)
{
    volatile float kept = float(v);
    return kept;
}

// The step after the input gain, for owners that scale or guard the input
// themselves: `u` is the already scaled input.
inline float ProcessScaledSection(const BiquadSection& s, SectionState& st, float u)
{
    const float y = brv::ToFloat(double(u) + st.z1);
    st.z1 = brv::ToFloat(double(s.b1) * u - double(s.a1) * y + st.z2);
    st.z2 = brv::ToFloat(double(s.b2) * u - double(s.a2) * y);
    return y;
}

// One sample through a section: transposed direct form II, gain at the input.
// Products and sums in double, every stored value rounded to float; no
// subnormal flush (the owners add the guards their models name).
inline float ProcessSection(const BiquadSection& s, SectionState& st, float x)
{
    return ProcessScaledSection(s, st, brv::ToFloat(double(s.gain) * x));
}

// The steps with the general biquad's subnormal guard: a zero-exponent
// (scaled) input or output becomes +0 before the state update, so a section
// left without input ends in exact zeros instead of circling among
// subnormals.
inline float ProcessScaledSectionFlushed(const BiquadSection& s, SectionState& st, float u)
{
    u = brv::FlushSubnormal(u);
    const float y = brv::FlushSubnormal(brv::ToFloat(double(u) + st.z1));
    st.z1 = brv::ToFloat(double(s.b1) * u - double(s.a1) * y + st.z2);
    st.z2 = brv::ToFloat(double(s.b2) * u - double(s.a2) * y);
    return y;
}

inline float ProcessSectionFlushed(const BiquadSection& s, SectionState& st, float x)
{
    return ProcessScaledSectionFlushed(s, st, brv::ToFloat(double(s.gain) * x));
}

// `count` sections in a row, section 0 first.
inline float ProcessCascade(const BiquadSection* sections, SectionState* states, int count, float x)
{
    for (int i = 0; i < count; ++i)
        x = ProcessSection(sections[i], states[i], x);
    return x;
}
