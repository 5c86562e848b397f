/*
 * Computes a filter section's five coefficients from its stored type, frequency, gain, q and
 * sample rate. The design calls and the setters store their values first and then reach Redesign,
 * which reads nothing but those fields. The arithmetic runs in double and is rounded to float when
 * the coefficients are stored. Redesign leaves the running state alone, so a retuned section
 * continues from its last samples; SetSampleRate and SetType clear that state as well.
 */
#include "core/BiquadFilter.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kSqrt2 = 1.41421356237309504880;

// The linear gain of a dB value, with the exponent and the power each held as a float.
double Linear(float gainDb)
{
    const float exponent = float(double(gainDb) / 20.0);
    // 20 dB gives exponent 1 and gain 10; -20 dB gives 0.1.
    return float(std::pow(10.0, double(exponent)));
}

} // namespace

// nb1 and nb2 must already be divided by b0, because ProcessSample applies g to the input before
// the numerator.
void CBiquadFilter::SetCoefficients(double b0, double nb1, double nb2, double da1, double da2)
{
    g = float(b0);
    b1 = float(nb1);
    b2 = float(nb2);
    a1 = float(da1);
    a2 = float(da2);
}

void CBiquadFilter::Redesign()
{
    const double fs = sampleRate;
    const double f = frequency;
    const double w = 2.0 * kPi * f / fs;
    // The tangent makes up for the bilinear transform's frequency warping. K is 1 at a quarter of
    // the sample rate and grows without bound towards half of it.
    const double K = std::tan(kPi * f / fs);
    const double K2 = K * K;
    const double D = 1.0 + kSqrt2 * K + K2;
    const double D2 = 1.0 - kSqrt2 * K + K2;
    const double V = Linear(gainDb);
    // Taken from the magnitude, so V0 is at least 1 for boost and cut alike; the second-order
    // shelves choose the direction by swapping numerator and denominator.
    const double V0 = Linear(std::fabs(gainDb));
    const double rootV0 = std::sqrt(2.0 * V0) * K;

    switch (type) {
    case 1: { // peak: allpass-based boost or cut around f, bandwidth f/q
        const double t = std::tan(kPi * (f / double(q)) / fs);
        // A cut moves the poles by V, which makes it the inverse of the equal boost. At 0 dB k is
        // 0, numerator and denominator match, and the signal passes unchanged.
        const double c = gainDb >= 0.0f ? (t - 1.0) / (t + 1.0) : (t - V) / (t + V);
        const double d = -std::cos(w);
        const double k = (1.0 + c) * (V - 1.0) / 2.0;
        const double b0 = 1.0 + k;
        const double da1 = d * (1.0 - c);
        SetCoefficients(b0, da1 / b0, (-c - k) / b0, da1, -c);
        break;
    }
    case 2: {
        // With f at a quarter of the rate, K = 1 and c = 0, so the output is the mean of the
        // current and previous input.
        const double c = (K - 1.0) / (K + 1.0);
        SetCoefficients((1.0 + c) / 2.0, 1.0, 0.0, c, 0.0);
        break;
    }
    case 3:
        SetCoefficients(K2 / D, 2.0, 1.0, 2.0 * (K2 - 1.0) / D, D2 / D);
        break;
    case 4: {
        const double c = (K - 1.0) / (K + 1.0);
        SetCoefficients((1.0 - c) / 2.0, -1.0, 0.0, c, 0.0);
        break;
    }
    case 5:
        SetCoefficients(1.0 / D, -2.0, 1.0, 2.0 * (K2 - 1.0) / D, D2 / D);
        break;
    case 6: {
        // At 0 dB V is 1, so both formulas agree and there is no jump between cut and boost.
        const double c = gainDb > 0.0f ? (K - 1.0) / (K + 1.0) : (K - V) / (K + V);
        const double k = (1.0 + c) * (V - 1.0) / 2.0;
        SetCoefficients(1.0 + k, (c + k) / (1.0 + k), 0.0, c, 0.0);
        break;
    }
    case 7: {
        const double P = 1.0 + rootV0 + V0 * K2;
        const double P2 = 1.0 - rootV0 + V0 * K2;
        if (gainDb > 0.0f)
            SetCoefficients(P / D, 2.0 * (V0 * K2 - 1.0) / P, P2 / P, 2.0 * (K2 - 1.0) / D, D2 / D);
        else
            SetCoefficients(D / P, 2.0 * (K2 - 1.0) / D, D2 / D, 2.0 * (V0 * K2 - 1.0) / P, P2 / P);
        break;
    }
    case 8: {
        const double c = gainDb > 0.0f ? (K - 1.0) / (K + 1.0) : (V * K - 1.0) / (V * K + 1.0);
        const double k = (1.0 - c) * (V - 1.0) / 2.0;
        SetCoefficients(1.0 + k, (c - k) / (1.0 + k), 0.0, c, 0.0);
        break;
    }
    case 9: {
        const double N = V0 + rootV0 + K2;
        const double N2 = V0 - rootV0 + K2;
        if (gainDb > 0.0f)
            SetCoefficients(N / D, 2.0 * (K2 - V0) / N, N2 / N, 2.0 * (K2 - 1.0) / D, D2 / D);
        else
            SetCoefficients(D / N, 2.0 * (K2 - 1.0) / D, D2 / D, 2.0 * (K2 - V0) / N, N2 / N);
        break;
    }
    case 10: { // band-pass: q holds the bandwidth in Hz
        const double t = std::tan(kPi * double(q) / fs);
        const double c = (t - 1.0) / (t + 1.0);
        // The numerator 1 - z^-2 blocks DC and half the sample rate, while the gain at f is 1.
        SetCoefficients((1.0 + c) / 2.0, 0.0, -1.0, -std::cos(w) * (1.0 - c), -c);
        break;
    }
    case 11: {
        const double t = std::tan(kPi * (f / double(q)) / fs);
        // The width is f/q: 1000 Hz with q 10 gives 100 Hz. A narrower notch brings e closer to 1,
        // so it rings longer.
        const double e = (1.0 - t) / (1.0 + t);
        SetCoefficients((1.0 + e) / 2.0, -2.0 * std::cos(w), 1.0, -(1.0 + e) * std::cos(w), e);
        break;
    }
    default:
        SetCoefficients(1.0, 0.0, 0.0, 0.0, 0.0);
        break;
    }
}

void CBiquadFilter::Design(int t, float f)
{
    frequency = f;
    type = t;
    Redesign();
}

// The peak keeps its Q in the Q field, so a later redesign by a setter
// (new sample rate, frequency or gain) keeps the bandwidth it was given.
void CBiquadFilter::DesignPeak(float f, float gain, float quality)
{
    gainDb = gain;
    q = quality;
    Design(1, f);
}

void CBiquadFilter::DesignBandPass(float f, float bandwidthHz)
{
    // The peak and notch read q as a ratio, so changing to one of them needs a new q.
    q = bandwidthHz;
    Design(10, f);
}

void CBiquadFilter::DesignLowPass(float f, bool secondOrder) { Design(secondOrder ? 3 : 2, f); }

void CBiquadFilter::DesignHighPass(float f, bool secondOrder) { Design(secondOrder ? 5 : 4, f); }

void CBiquadFilter::DesignNotch(float f, float quality)
{
    q = quality;
    Design(11, f);
}

void CBiquadFilter::DesignLowShelf(float f, float gain, bool secondOrder)
{
    gainDb = gain;
    Design(secondOrder ? 7 : 6, f);
}

void CBiquadFilter::DesignHighShelf(float f, float gain, bool secondOrder)
{
    gainDb = gain;
    Design(secondOrder ? 9 : 8, f);
}

void CBiquadFilter::SetSampleRate(float rate)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(rate > 0.0f) || rate == sampleRate)
        return;
    sampleRate = rate;
    Reset();
    if (type != 0)
        Redesign();
}

void CBiquadFilter::SetFrequency(float f)
{
    if (!(f > 0.0f && double(f) < double(sampleRate) / 2.0))
        return;
    frequency = f;
    if (type != 0)
        Redesign();
}

void CBiquadFilter::SetType(int t)
{
    if (t < 0 || t > 11)
        return;
    type = t;
    Redesign();
    // The old state belongs to the previous type's coefficients.
    Reset();
}

void CBiquadFilter::SetGain(float gain)
{
    // Stored even when the current type has no gain, for a later type that does.
    gainDb = gain;
    if (type == 1 || (type >= 6 && type <= 9))
        Redesign();
}
