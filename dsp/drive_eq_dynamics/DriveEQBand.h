#pragma once
#include "core/Numerics.h"

#include <cstdint>

// One band of a drive pedal's fixed equaliser curve.
struct DriveEQBand {
    int32_t type;      // 1 peak, 2 first-order low shelf, 3 first-order high shelf,
                       // 4 second-order low shelf; any other value passes through
    int32_t frequency; // centre (peak) or corner, Hz
    int32_t gain;      // tenths of a dB
    int32_t width;     // bandwidth of a peak in semitones
    int32_t reserved;
};

// A named curve of four bands; the name is for people reading the table.
struct DriveEQCurve {
    char name[64];
    DriveEQBand bands[4];
};

enum DriveEQCurveIndex {
    kDriveEQBypass = 0,
    kDistortionCabinetCurve = 1,
    kOverdriveCabinetCurve = 2,
    kDrivePreEQCurve = 3,
};

constexpr int kDriveEQCurveCount = 4;
constexpr int kDriveEQBandsPerCurve = 4;

// The constant curve table shared by the four drive pedals.
extern const DriveEQCurve kDriveEQCurves[kDriveEQCurveCount];

// One band's second-order section,
// b0 (1 + b1/b0 z^-1 + b2/b0 z^-2) / (1 + a1 z^-1 + a2 z^-2), with b0 applied
// at the output: the state carries the unscaled signal, so a large band gain
// or a deep cut costs no precision in front of the recursion.
struct DriveEQFilter {
    float s1 = 0, s2 = 0;
    float b1 = 0, b2 = 0; // b1/b0, b2/b0
    float a1 = 0, a2 = 0;
    float b0 = 1;

    void Reset() { s1 = 0; s2 = 0; }

    // One sample; products are formed in double, and zero-exponent values of
    // the intermediate and the output are flushed to +0, so a decaying band
    // ends in exact zeros.
    float Process(float x)
    {
        const float w = brv::FlushSubnormal(float(double(x) + s1));
        s1 = float(double(b1) * x + s2 - double(a1) * w);
        s2 = float(double(b2) * x - double(a2) * w);
        return brv::FlushSubnormal(float(double(b0) * w));
    }
};

// Designs `filter` as the band at `sampleRate`; the filter's state is kept.
// A frequency at or above 0.45 x the rate is designed at that limit (only
// rates far below the audio rates meet it).
void designDriveEQBand(const DriveEQBand& band, DriveEQFilter& filter, float sampleRate);
