/*
 * Computes log10 and powers of ten for floats, singly or in pairs, with results equal to the
 * rounded library ones. An argument is split into a power of two, a table entry and a small
 * remainder, and a short series handles the remainder. The double result is then moved down and up
 * by a slack wider than its error: if both ends round to the same float, that float is the answer,
 * otherwise the library is called. The pair versions repeat the same steps in SSE2 and settle each
 * lane separately, so one difficult value does not send its neighbour to the library.
 */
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
// Turns the natural logarithm from the series into a decimal one.
constexpr double kInverseLn10 = 0.43429448190325182765;
constexpr double kLog2Of10 = 3.32192809488736234787;
constexpr double kLn2 = 0.69314718055994530942;
// Far beyond the evaluation error, which is a few units of 2^-52 (relative
// for the power, of the exponent's term for the logarithm).
constexpr double kLogSlack = 0x1p-42;
constexpr double kExpSlack = 0x1p-38;

// Each logarithm entry holds the midpoint of its interval, the reciprocal that replaces a
// division, and the decimal logarithm. The exp2 entries start at 1 and stay below 2, so whole
// octaves are left to the exponent bits.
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

// One unsigned comparison sorts out all special values: zero and subnormals wrap round to huge
// numbers, while negatives, infinity and NaN land at or above the bound.
float Log10ToFloat(float x)
{
    const uint32_t bits = Bits(x);
    // Positive normal numbers only.
    if (bits - 0x00800000u >= 0x7F000000u)
        return float(std::log10(double(x)));
    const int e = int(bits >> 23) - 127;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // The shift keeps the top 8 of 23 mantissa bits, which matches kLogSteps = 256. For x = 10,
    // which is 1.25 * 2^3, e is 3, the index is 64 and the table point is 1.251953125, leaving r
    // near -0.00156.
    const auto& t = kTables.log[mantissa >> 15];
    double m;
    // Builds the mantissa as a double in [1, 2): exponent field 0x3FF, with the 23 bits moved up
    // by 52 - 23 = 29.
    const uint64_t mBits = (uint64_t(0x3FF) << 52) | (uint64_t(mantissa) << 29);
    std::memcpy(&m, &mBits, sizeof m);
    // Exact: m and the table point share their leading bits.
    const double r = (m - t.point) * t.inverse;
    // log1p(r) for |r| < 2^-9.
    const double log1p =
        r * (1.0 - r * (1.0 / 2 - r * (1.0 / 3 - r * (1.0 / 4 - r * (1.0 / 5 - r * (1.0 / 6))))));
    const double exponentTerm = double(e) * kLog10Of2;
    const double v = (exponentTerm + t.log10) + log1p * kInverseLn10;
    // The error grows with the exponent's term; the added 1 keeps a margin when that term is 0.
    const double slack = kLogSlack * (std::fabs(exponentTerm) + 1.0);
    const float lo = float(v - slack), hi = float(v + slack);
    // Rounding is monotonic, so equal ends settle everything between them. At x = 1 the ends
    // straddle 0 and differ, and the library supplies the exact 0.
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
    // The mask gives 0 to 31 for negative k as well, so k - j divides exactly. For p = -0.5,
    // scaled is about -53.15, k is -53, j is 11 and octave is -2: 2^(11/32) * exp(-0.0033) / 4 is
    // about 0.3162.
    const int j = k & (kExpSteps - 1);
    const int octave = (k - j) / kExpSteps;
    const double g = (scaled - double(k)) * (kLn2 / kExpSteps);   // |g| < 0.011
    const double expG =
        1.0 + g * (1.0 + g * (1.0 / 2 + g * (1.0 / 6 + g * (1.0 / 24 + g * (1.0 / 120 + g * (1.0 / 720))))));
    double power;
    // Writes 2^octave straight into the exponent field; the range test above keeps octave far
    // inside what a double can hold.
    const uint64_t powerBits = uint64_t(octave + 1023) << 52;
    std::memcpy(&power, &powerBits, sizeof power);
    const double v = kTables.exp2[j] * expG * power;
    // The slack multiplies v here, because the error of a power is relative to its size.
    const float lo = float(v * (1.0 - kExpSlack)), hi = float(v * (1.0 + kExpSlack));
    return lo == hi ? lo : FlushSubnormal(float(std::pow(10.0, double(p))));
}

namespace {

// Loads exactly two floats, so a pair at the end of an array is not read past, and sets the upper
// two lanes to 0.
inline __m128 LoadPair(const float* x) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x))); }

} // namespace

// The operations of Log10ToFloat, in both lanes.
void Log10OfNormals(const float* x, float* y, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i bits = _mm_castps_si128(LoadPair(x + i));
        // Signed comparison suffices: floats with the sign bit set are negative integers and fail
        // the first test.
        const __m128i normal = _mm_and_si128(_mm_cmpgt_epi32(bits, _mm_set1_epi32(0x007FFFFF)),
                                             _mm_cmplt_epi32(bits, _mm_set1_epi32(0x7F800000)));
        const int usable = _mm_movemask_ps(_mm_castsi128_ps(normal)) & 3;
        if (usable == 0) {
            y[i] = y[i + 1] = 0.0f;
            continue;
        }
        const __m128i e = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
        const __m128i mantissa = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF));
        const __m128i index = _mm_srli_epi32(mantissa, 15);
        // An unusable lane is computed along with its neighbour; its index comes from mantissa
        // bits alone and so stays inside the table.
        const auto& t0 = kTables.log[_mm_cvtsi128_si32(index) & (kLogSteps - 1)];
        const auto& t1 = kTables.log[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)) & (kLogSteps - 1)];
        // 1 + mantissa / 2^23, exact.
        const __m128d m = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(mantissa), _mm_set1_pd(0x1p-23)), _mm_set1_pd(1.0));
        const __m128d r = _mm_mul_pd(_mm_sub_pd(m, _mm_setr_pd(t0.point, t1.point)), _mm_setr_pd(t0.inverse, t1.inverse));
        __m128d poly = _mm_sub_pd(_mm_set1_pd(1.0 / 5), _mm_mul_pd(r, _mm_set1_pd(1.0 / 6)));
        poly = _mm_sub_pd(_mm_set1_pd(1.0 / 4), _mm_mul_pd(r, poly));
        poly = _mm_sub_pd(_mm_set1_pd(1.0 / 3), _mm_mul_pd(r, poly));
        poly = _mm_sub_pd(_mm_set1_pd(1.0 / 2), _mm_mul_pd(r, poly));
        poly = _mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(r, poly));
        const __m128d log1p = _mm_mul_pd(r, poly);
        const __m128d exponentTerm = _mm_mul_pd(_mm_cvtepi32_pd(e), _mm_set1_pd(kLog10Of2));
        const __m128d v = _mm_add_pd(_mm_add_pd(exponentTerm, _mm_setr_pd(t0.log10, t1.log10)),
                                     _mm_mul_pd(log1p, _mm_set1_pd(kInverseLn10)));
        // All ones shifted right by one bit clears only the sign, which makes the mask an absolute
        // value.
        const __m128d magnitude = _mm_castsi128_pd(_mm_srli_epi64(_mm_set1_epi32(-1), 1));
        const __m128d slack = _mm_mul_pd(_mm_set1_pd(kLogSlack),
                                         _mm_add_pd(_mm_and_pd(exponentTerm, magnitude), _mm_set1_pd(1.0)));
        const __m128 lo = _mm_cvtpd_ps(_mm_sub_pd(v, slack)), hi = _mm_cvtpd_ps(_mm_add_pd(v, slack));
        // A settled lane takes the fast result, a usable but unsettled one asks the library, and
        // an unusable one becomes 0.
        const int settled = _mm_movemask_ps(_mm_cmpeq_ps(lo, hi)) & usable;
        float lanes[4];
        _mm_storeu_ps(lanes, lo);
        for (int k = 0; k < 2; ++k)
            y[i + k] = settled >> k & 1 ? lanes[k] : usable >> k & 1 ? float(std::log10(double(x[i + k]))) : 0.0f;
    }
    // The odd last value follows the same rule of 0 for anything but positive normals, which
    // Log10ToFloat alone would pass to the library.
    for (; i < n; ++i) {
        const uint32_t bits = Bits(x[i]);
        y[i] = bits - 0x00800000u < 0x7F000000u ? Log10ToFloat(x[i]) : 0.0f;
    }
}

// The operations of Exp10ToNormalFloat, in both lanes.
void Exp10ToNormalFloats(const float* p, float* y, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128 ps = LoadPair(p + i);
        // The mask with 3 is needed because the zeroed upper lanes count as in range.
        const int inRange = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(ps, _mm_set1_ps(-37.9f)),
                                                       _mm_cmple_ps(ps, _mm_set1_ps(38.5f)))) & 3;
        const __m128d scaled = _mm_mul_pd(_mm_mul_pd(_mm_cvtps_pd(ps), _mm_set1_pd(kLog2Of10)), _mm_set1_pd(kExpSteps));
        const __m128i k = _mm_cvtpd_epi32(scaled);   // nearest
        const __m128i j = _mm_and_si128(k, _mm_set1_epi32(kExpSteps - 1));
        // The shift by 5 divides by kExpSteps = 32 and has to change with it.
        const __m128i octave = _mm_srai_epi32(_mm_sub_epi32(k, j), 5);
        const __m128d g = _mm_mul_pd(_mm_sub_pd(scaled, _mm_cvtepi32_pd(k)), _mm_set1_pd(kLn2 / kExpSteps));
        __m128d poly = _mm_add_pd(_mm_set1_pd(1.0 / 120), _mm_mul_pd(g, _mm_set1_pd(1.0 / 720)));
        poly = _mm_add_pd(_mm_set1_pd(1.0 / 24), _mm_mul_pd(g, poly));
        poly = _mm_add_pd(_mm_set1_pd(1.0 / 6), _mm_mul_pd(g, poly));
        poly = _mm_add_pd(_mm_set1_pd(1.0 / 2), _mm_mul_pd(g, poly));
        poly = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(g, poly));
        const __m128d expG = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(g, poly));
        // Each 32-bit exponent is widened with a zero upper half before it moves to bit 52.
        const __m128i exponentBits =
            _mm_slli_epi64(_mm_unpacklo_epi32(_mm_add_epi32(octave, _mm_set1_epi32(1023)), _mm_setzero_si128()), 52);
        const __m128d table = _mm_setr_pd(kTables.exp2[_mm_cvtsi128_si32(j)],
                                          kTables.exp2[_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 1))]);
        const __m128d v = _mm_mul_pd(_mm_mul_pd(table, expG), _mm_castsi128_pd(exponentBits));
        const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(v, _mm_set1_pd(1.0 - kExpSlack)));
        const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(v, _mm_set1_pd(1.0 + kExpSlack)));
        // A lane outside the range may hold a meaningless v, so it is never settled and goes to
        // the scalar function, which deals with the limits and NaN.
        const int settled = _mm_movemask_ps(_mm_cmpeq_ps(lo, hi)) & inRange;
        float lanes[4];
        _mm_storeu_ps(lanes, lo);
        for (int q = 0; q < 2; ++q)
            y[i + q] = settled >> q & 1 ? lanes[q] : Exp10ToNormalFloat(p[i + q]);
    }
    for (; i < n; ++i)
        y[i] = Exp10ToNormalFloat(p[i]);
}

} // namespace brv
