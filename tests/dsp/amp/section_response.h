#pragma once
// Frequency responses for the amp section tests: one from a section's stored
// coefficients, and the analogue prototypes that the designs are bilinear
// transforms of, evaluated on their own.
#include "dsp/amp/BiquadSection.h"

#include <cmath>
#include <complex>

namespace amptest {

using Complex = std::complex<double>;

// H(e^jw) of the stored coefficients.
inline Complex SectionResponse(const BiquadSection& s, double f, double fs)
{
    const Complex z1 = std::polar(1.0, -2 * M_PI * f / fs);
    const Complex z2 = z1 * z1;
    return double(s.gain) * (1.0 + double(s.b1) * z1 + double(s.b2) * z2) /
           (1.0 + double(s.a1) * z1 + double(s.a2) * z2);
}

inline double Db(Complex h) { return 20 * std::log10(std::abs(h)); }

// The bilinear transform maps f to the analogue frequency tan(pi f / fs);
// normalised by the design frequency's image, the prototypes below apply.
inline Complex NormalisedS(double f, double designFrequency, double fs)
{
    return Complex(0, std::tan(M_PI * f / fs) / std::tan(M_PI * designFrequency / fs));
}

// Peak filter prototype: (s^2 + (V/q) s + 1) / (s^2 + s/q + 1) for a boost,
// its reciprocal with the cut's V for a cut.
inline Complex AnalogPeak(double gainDb, double f0, double q, double f, double fs)
{
    const Complex s = NormalisedS(f, f0, fs);
    const double v = std::pow(10.0, std::fabs(gainDb) / 20);
    const Complex wide = s * s + (v / q) * s + 1.0;
    const Complex narrow = s * s + s / q + 1.0;
    return gainDb > 0 ? wide / narrow : narrow / wide;
}

// Butterworth prototypes of order 1 to 3 (1 / B_n(s), s^n / B_n(s)).
inline Complex ButterworthPolynomial(int order, Complex s)
{
    if (order == 1)
        return s + 1.0;
    if (order == 2)
        return s * s + std::sqrt(2.0) * s + 1.0;
    return (s + 1.0) * (s * s + s + 1.0);
}

inline Complex AnalogButterworth(int order, bool highPass, double fc, double f, double fs)
{
    const Complex s = NormalisedS(f, fc, fs);
    return (highPass ? std::pow(s, order) : Complex(1.0)) / ButterworthPolynomial(order, s);
}

// The high-pass output of a Chamberlin state-variable filter with frequency
// coefficient F = 2 sin(pi fc / fs) and damping term qd:
//   low += F band; high = x - low - qd band; band += F high.
inline Complex ChamberlinHighPass(double fc, double qd, double f, double fs)
{
    const double F = 2 * std::sin(M_PI * fc / fs);
    const Complex zi = std::polar(1.0, -2 * M_PI * f / fs);
    const Complex u = 1.0 - zi;
    return u * u / (u * u + F * F * zi + qd * F * zi * u);
}

// Without prewarping the bilinear transform (c = 2 fs) maps f to this s.
inline Complex WarpedS(double f, double fs)
{
    return Complex(0, 2 * fs * std::tan(M_PI * f / fs));
}

inline double RelativeError(Complex got, Complex want) { return std::abs(got - want) / std::abs(want); }

// The unscaled Butterworth high-pass passes D = 1 + sqrt(2) K + K^2 at the top.
inline Complex UnscaledHighPass(double fc, double f, double fs)
{
    const double k = std::tan(M_PI * fc / fs);
    return (1 + std::sqrt(2.0) * k + k * k) * AnalogButterworth(2, true, fc, f, fs);
}

} // namespace amptest
