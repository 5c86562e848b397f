#pragma once
#include "core/Numerics.h"
#include "core/StereoLanes.h"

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

// Two channels' sections as the two lanes of one register, each lane giving
// what Process gives for its channel. It runs only inside the processing
// frame, whose flush-to-zero mode leaves no float result subnormal: a
// zero-exponent value is then a zero, and adding +0 makes -0 into +0, which
// is all the flush still has to do. The sum x + s1 and the product b0 w are
// taken in float: both operands are floats, and rounding the exact double
// result to float gives the float operation's own result.
struct DriveEQLanes {
    __m128d b1, b2, a1, a2;
    __m128 b0;
    __m128 s1;  // floats
    __m128d s2; // floats, widened

    void Load(const DriveEQFilter& left, const DriveEQFilter& right)
    {
        b1 = brv::WidenStereo(left.b1, right.b1);
        b2 = brv::WidenStereo(left.b2, right.b2);
        a1 = brv::WidenStereo(left.a1, right.a1);
        a2 = brv::WidenStereo(left.a2, right.a2);
        b0 = _mm_setr_ps(left.b0, right.b0, 0, 0);
        s1 = _mm_setr_ps(left.s1, right.s1, 0, 0);
        s2 = brv::WidenStereo(left.s2, right.s2);
    }

    void Store(DriveEQFilter& left, DriveEQFilter& right) const
    {
        left.s1 = _mm_cvtss_f32(s1);
        right.s1 = _mm_cvtss_f32(_mm_shuffle_ps(s1, s1, 1));
        const __m128 f = _mm_cvtpd_ps(s2);
        left.s2 = _mm_cvtss_f32(f);
        right.s2 = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
    }

    // x and the result in the two low float lanes.
    __m128 Process(__m128 x)
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 sum = _mm_add_ps(x, s1);
        const __m128 w = _mm_add_ps(sum, zero);
        const __m128d xd = _mm_cvtps_pd(x), wd = _mm_cvtps_pd(w);
        s1 = _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(_mm_mul_pd(b1, xd), s2), _mm_mul_pd(a1, wd)));
        s2 = brv::RoundToFloat(_mm_sub_pd(_mm_mul_pd(b2, xd), _mm_mul_pd(a2, wd)));
        // The sum differs from w at most in a zero's sign, which the output's
        // flush removes; so the product need not wait for w.
        return _mm_add_ps(_mm_mul_ps(b0, sum), zero);
    }
};

// Designs `filter` as the band at `sampleRate`; the filter's state is kept.
// A frequency at or above 0.45 x the rate is designed at that limit (only
// rates far below the audio rates meet it).
void designDriveEQBand(const DriveEQBand& band, DriveEQFilter& filter, float sampleRate);
