#pragma once
#include "core/BiquadFilter.h"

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

// Designs `filter` as the band at `sampleRate`; the filter's state is kept.
void designDriveEQBand(const DriveEQBand& band, CBiquadFilter& filter, float sampleRate);
