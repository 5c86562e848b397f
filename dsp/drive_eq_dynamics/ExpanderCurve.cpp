#include "dsp/drive_eq_dynamics/ExpanderCurve.h"
#include "core/Numerics.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace brv {

namespace {

constexpr int kLogSteps = 256;   // table points per octave of the mantissa
constexpr int kExpSteps = 32;    // per octave of the power of 2
constexpr double kLog10Of2 = 0.30102999566398119521;
constexpr double kInverseLn10 = 0.43429448190325182765;
constexpr double kLog2Of10 = 3.32192809488736234787;
constexpr double kLn2 = 0.69314718055994530942;
// Far beyond the evaluation error, which is a few units of 2^-52 (relative
// for the power, of the exponent's term for the logarithm).
constexpr double kLogSlack = 0x1p-42;
constexpr double kExpSlack = 0x1p-38;

struct Tables {
    Tables()
    {
        for (int j = 0; j < kLogSteps; ++j) {
            // Midpoints, so that the remainder stays within half a step.
            const double m = 1.0 + (j + 0.5) / kLogSteps;
            log[j] = {std::log10(m), 1.0 / m, m};
        }
        for (int j = 0; j < kExpSteps; ++j)
            exp2[j] = std::exp2(double(j) / kExpSteps);
    }
    struct {
        double log10, inverse, point;
    } log[kLogSteps];
    double exp2[kExpSteps];
};
// Filled when the module loads, before any block runs.
const Tables kTables;

uint32_t Bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

} // namespace

float Log10ToFloat(float x)
{
    const uint32_t bits = Bits(x);
    // Positive normal numbers only.
    if (bits - 0x00800000u >= 0x7F000000u)
        return float(std::log10(double(x)));
    const int e = int(bits >> 23) - 127;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    const auto& t = kTables.log[mantissa >> 15];
    double m;
    const uint64_t mBits = (uint64_t(0x3FF) << 52) | (uint64_t(mantissa) << 29);
    std::memcpy(&m, &mBits, sizeof m);
    // Exact: m and the table point share their leading bits.
    const double r = (m - t.point) * t.inverse;
    // log1p(r) for |r| < 2^-9.
    const double log1p =
        r * (1.0 - r * (1.0 / 2 - r * (1.0 / 3 - r * (1.0 / 4 - r * (1.0 / 5 - r * (1.0 / 6))))));
    const double exponentTerm = double(e) * kLog10Of2;
    const double v = (exponentTerm + t.log10) + log1p * kInverseLn10;
    const double slack = kLogSlack * (std::fabs(exponentTerm) + 1.0);
    const float lo = float(v - slack), hi = float(v + slack);
    return lo == hi ? lo : float(std::log10(double(x)));
}

float Exp10ToNormalFloat(float p)
{
    // 10^p stays a normal float from 10^-37.9 up to 10^38.5; below 10^-38 it
    // is subnormal at most, which the flush makes 0.
    if (!(p >= -37.9f && p <= 38.5f)) {
        if (p < -38.0f)
            return 0.0f;
        return FlushSubnormal(float(std::pow(10.0, double(p))));
    }
    const double scaled = double(p) * kLog2Of10 * kExpSteps;
    const int k = _mm_cvtsd_si32(_mm_set_sd(scaled));   // nearest
    const int j = k & (kExpSteps - 1);
    const int octave = (k - j) / kExpSteps;
    const double g = (scaled - double(k)) * (kLn2 / kExpSteps);   // |g| < 0.011
    const double expG =
        1.0 + g * (1.0 + g * (1.0 / 2 + g * (1.0 / 6 + g * (1.0 / 24 + g * (1.0 / 120 + g * (1.0 / 720))))));
    double power;
    const uint64_t powerBits = uint64_t(octave + 1023) << 52;
    std::memcpy(&power, &powerBits, sizeof power);
    const double v = kTables.exp2[j] * expG * power;
    const float lo = float(v * (1.0 - kExpSlack)), hi = float(v * (1.0 + kExpSlack));
    return lo == hi ? lo : FlushSubnormal(float(std::pow(10.0, double(p))));
}

} // namespace brv
