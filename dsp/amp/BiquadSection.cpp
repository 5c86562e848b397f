/*
 * Turns corner frequencies, gains and damping into the five floats of a BiquadSection. Each
 * designer works in double and hands its result to Store, with the leading numerator coefficient
 * factored out as the gain. The two Butterworth designers share their poles and differ only in
 * numerator.
 */
#include "dsp/amp/BiquadSection.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

void Store(BiquadSection* out, double gain, double b1, double b2, double a1, double a2)
{
    out->gain = brv::ToFloat(gain);
    out->b1 = brv::ToFloat(b1);
    out->b2 = brv::ToFloat(b2);
    out->a1 = brv::ToFloat(a1);
    out->a2 = brv::ToFloat(a2);
}

// Shared by both Butterworth designs: bilinear transform prewarped at the corner.
struct ButterworthTerms {
    double c2, w2, d, a1, a2;
};

// Choosing c = w / tan(pi f / fs) puts the corner exactly at the requested frequency. At a quarter
// of the rate the tangent is 1, so c = w, a1 = 0 and a2 is about 0.172. A frequency of 0 would
// give 0 / 0.
ButterworthTerms Butterworth(float frequency, float sampleRate)
{
    const double w = kTwoPi * frequency;
    const double c = w / std::tan(kPi * frequency / sampleRate);
    const double root2 = std::sqrt(2.0);
    const double d = c * c + w * w + root2 * c * w;
    return {c * c, w * w, d, (2 * w * w - 2 * c * c) / d, (c * c + w * w - root2 * c * w) / d};
}
} // namespace

void designPeakingSection(float gainDb, float frequency, float q, float sampleRate, BiquadSection* out)
{
    const double k = std::tan(kPi * frequency / sampleRate);
    const double k2 = k * k;
    double n, d;
    // A boost widens the numerator and a cut the denominator by the same factor, so +6 dB and -6
    // dB are exact inverses before rounding. At 0 dB, v is 1 and the section passes its input
    // unchanged.
    if (gainDb > 0) {
        const double v = float(std::pow(10.0, double(float(gainDb / 20.0))));
        n = v * k / q;
        d = k / q;
    } else {
        const double v = float(std::pow(10.0, double(float(gainDb / -20.0))));
        n = k / q;
        d = v * k / q;
    }
    const double a0 = 1 + d + k2;
    const double gain = (1 + n + k2) / a0;
    const double a1 = 2 * (k2 - 1) / a0;
    // Numerator and denominator share the middle coefficient, so b1 is a1 with the gain divided
    // out.
    Store(out, gain, a1 / gain, ((1 - n + k2) / a0) / gain, a1, (1 - d + k2) / a0);
}

void designResonantHighPassSection(float frequency, float damping, float sampleRate, BiquadSection* out)
{
    const double f = 2 * std::sin(kPi * frequency / sampleRate);
    // r is the product of the poles. With zero damping it is 1, leaving the poles on the unit
    // circle, where ringing never decays.
    const double r = 1 - 2 * double(damping) * f;
    Store(out, 1, -2, 1, f * f - r - 1, r);
}

void designButterworthLowPassSection(float frequency, float sampleRate, BiquadSection* out)
{
    const ButterworthTerms t = Butterworth(frequency, sampleRate);
    Store(out, t.w2 / t.d, 2, 1, t.a1, t.a2);
}

void designButterworthHighPassSection(float frequency, float sampleRate, BiquadSection* out)
{
    const ButterworthTerms t = Butterworth(frequency, sampleRate);
    Store(out, t.c2 / t.d, -2, 1, t.a1, t.a2);
}

void designUnscaledHighPassSection(float frequency, float sampleRate, BiquadSection* out)
{
    const double k = std::tan(kPi * frequency / sampleRate);
    const double root2 = std::sqrt(2.0);
    // The omitted scale is 1 / d, so the passband sits at d: about 1.0065 for 70 Hz at 48000.
    const double d = root2 * k + 1 + k * k;
    Store(out, 1, -2, 1, 2 * (k * k - 1) / d, (1 - root2 * k + k * k) / d);
}
