#include "dsp/drive_eq_dynamics/DriveEQBand.h"

#include <cmath>

const DriveEQCurve kDriveEQCurves[kDriveEQCurveCount] = {
    {"Bypass", {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    {"Distortion Cabinet",
     {{4, 200, 85, 0, 0}, {1, 1625, -49, 10, 0}, {1, 5383, 136, 5, 0}, {1, 11776, 203, 5, 0}}},
    {"Overdrive Cabinet",
     {{4, 100, 84, 0, 0}, {1, 1625, -49, 10, 0}, {1, 5383, 136, 5, 0}, {1, 11246, 191, 5, 0}}},
    {"Pre EQ",
     {{2, 40, -240, 0, 0}, {1, 68, -240, 2, 0}, {1, 68, -240, 2, 0}, {1, 68, -240, 2, 0}}},
};

void designDriveEQBand(const DriveEQBand& band, CBiquadFilter& filter, float sampleRate)
{
    const float s1 = filter.s1, s2 = filter.s2;
    filter.SetSampleRate(sampleRate);
    const float f = float(band.frequency);
    const float gainDb = float(band.gain / 10.0);
    switch (band.type) {
    case 1: {
        // The band spans f/R to f*R; the peak design takes half that span as
        // its bandwidth, expressed as f / q.
        const double semitone = std::pow(2.0, 1.0 / 12.0);
        double r = 1.0;
        for (int i = 0; i < band.width; ++i)
            r *= semitone;
        const double halfSpan = (r - 1.0 / r) / 2.0;
        filter.DesignPeak(f, gainDb, float(1.0 / halfSpan));
        break;
    }
    case 2:
        filter.DesignLowShelf(f, gainDb, false);
        break;
    case 3:
        filter.DesignHighShelf(f, gainDb, false);
        break;
    case 4:
        filter.DesignLowShelf(f, gainDb, true);
        break;
    default:
        filter.SetType(0);
        break;
    }
    filter.s1 = s1;
    filter.s2 = s2;
}
