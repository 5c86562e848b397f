/*
 * Holds the fixed equaliser curves and turns one band of them into filter coefficients for a given
 * sample rate. Frequency and gain become bilinear-transform terms, the band type picks the
 * formulas, and one helper stores the result. The filter's state is not touched.
 */
#include "dsp/drive_eq_dynamics/DriveEQBand.h"

#include "core/RateLimits.h"

#include <cmath>

// Rows are picked by DriveEQCurveIndex, so their order must match that enum.
const DriveEQCurve kDriveEQCurves[kDriveEQCurveCount] = {
    {"Bypass", {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    {"Distortion Cabinet",
     {{4, 200, 85, 0, 0}, {1, 1625, -49, 10, 0}, {1, 5383, 136, 5, 0}, {1, 11776, 203, 5, 0}}},
    {"Overdrive Cabinet",
     {{4, 100, 84, 0, 0}, {1, 1625, -49, 10, 0}, {1, 5383, 136, 5, 0}, {1, 11246, 191, 5, 0}}},
    {"Pre EQ",
     {{2, 40, -240, 0, 0}, {1, 68, -240, 2, 0}, {1, 68, -240, 2, 0}, {1, 68, -240, 2, 0}}},
};

namespace {

// The curves were tuned with these roundings of pi.
const double kPi = 3.14159265;
const double kTwoPi = 6.2831853;

void SetCoefficients(DriveEQFilter& filter, double b0, double b1, double b2, double a1,
                     double a2)
{
    filter.b0 = float(b0);
    filter.b1 = float(b1);
    filter.b2 = float(b2);
    filter.a1 = float(a1);
    filter.a2 = float(a2);
}

} // namespace

void designDriveEQBand(const DriveEQBand& band, DriveEQFilter& filter, float sampleRate)
{
    const double fs = sampleRate;
    // The tangent below grows without bound towards half the rate, so the frequency is limited
    // first.
    const double f = brv::BelowRateLimit(band.frequency, fs);
    const int g = band.gain;
    const double K = std::tan(kPi * f / fs);
    const double A = std::pow(10.0, g / 200.0);
    // The peak and first-order shelves add H times a term that reaches 2, so the full gain is 1 +
    // 2H = A.
    const double H = (A - 1.0) / 2.0;

    switch (band.type) {
    case 1: {
        // The band spans f/R to f*R; the allpass takes half that span.
        const double semitone = std::pow(2.0, 1.0 / 12.0);
        double R = 1.0;
        for (int i = 0; i < band.width; ++i)
            R *= semitone;
        // Ten semitones give R = 1.78, so at 1625 Hz this half span is about 992 Hz.
        const double KB = std::tan(kPi * ((R - 1.0 / R) * f / 2.0) / fs);
        // A cut works with KB / A, which makes it the inverse of the equal boost.
        const double c = g >= 0 ? (KB - 1.0) / (KB + 1.0) : (KB - A) / (KB + A);
        const double h = (1.0 + c) * H;
        const double b0 = 1.0 + h;
        const double a1 = -(1.0 - c) * std::cos(kTwoPi * f / fs);
        SetCoefficients(filter, b0, a1 / b0, (-c - h) / b0, a1, -c);
        break;
    }
    case 2: {
        const double c = g > 0 ? (K - 1.0) / (K + 1.0) : (K - A) / (K + A);
        const double h = (1.0 + c) * H;
        const double b0 = 1.0 + h;
        SetCoefficients(filter, b0, (c + h) / b0, 0.0, c, 0.0);
        break;
    }
    case 3: {
        const double X = g > 0 ? K : A * K;
        const double c = (X - 1.0) / (X + 1.0);
        const double b0 = 1.0 + (1.0 - c) * H;
        // The H terms cancel at DC, leaving gain 1, and add up at half the rate to give A.
        SetCoefficients(filter, b0, (c + (c - 1.0) * H) / b0, 0.0, c, 0.0);
        break;
    }
    case 4: {
        // Gain A at DC and 1 at half the rate; a cut (no table holds one)
        // keeps the boost's corner instead of mirroring it.
        const double rootA = std::sqrt(2.0 * A) * K;
        const double root2 = std::sqrt(2.0) * K;
        const double N0 = 1.0 + rootA + A * K * K;
        const double N2 = 1.0 - rootA + A * K * K;
        const double M0 = 1.0 + root2 + K * K;
        const double M2 = 1.0 - root2 + K * K;
        // Dividing by N0 rather than M0 takes b0 = N0 / M0 out of the numerator, as the filter
        // applies b0 last.
        SetCoefficients(filter, N0 / M0, 2.0 * (A * K * K - 1.0) / N0, N2 / N0,
                        2.0 * (K * K - 1.0) / M0, M2 / M0);
        break;
    }
    default:
        SetCoefficients(filter, 1.0, 0.0, 0.0, 0.0, 0.0);
        break;
    }
}
