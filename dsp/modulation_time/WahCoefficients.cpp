#include "dsp/modulation_time/WahCoefficients.h"

#include <cmath>
#include <emmintrin.h>

namespace brv {

namespace {

constexpr int kStepsPerRadian = 128;
constexpr int kTableSize = 404;                 // up to just past pi
constexpr double kTableEnd = double(kTableSize - 1) / kStepsPerRadian;
constexpr double kTanLimit = 0.7;               // c from sine and cosine up to here
// Far beyond the evaluation error of c and d, which is a few units of 2^-52.
constexpr double kSlack = 0x1p-40;

struct SineCosine {
    double sine, cosine;
};

// sin and cos of k / 128 from the library, filled when the module loads.
struct Table {
    Table()
    {
        for (int k = 0; k < kTableSize; ++k) {
            const double x = double(k) / kStepsPerRadian;
            entries[k] = {std::sin(x), std::cos(x)};
        }
    }
    SineCosine entries[kTableSize];
};
const Table kTable;

float ExactC(double bandwidthAngle)
{
    const double t = std::tan(bandwidthAngle);
    return float((t - 1.0) / (t + 1.0));
}

float ExactD(double centreAngle, float c) { return float(-std::cos(centreAngle) * (1.0 - double(c))); }

// 1 - cos r and sin r for |r| <= 1/256, from their series.
inline double OneMinusCos(double r2) { return r2 * (0.5 - r2 * (1.0 / 24 - r2 * (1.0 / 720))); }
inline double SinOf(double r, double r2) { return r - r * (r2 * (1.0 / 6 - r2 * (1.0 / 120))); }

// The entry nearest x in the table and the remainder, which is exact: k / 128
// lies within 1/256 of x.
inline const SineCosine& Nearest(double x, double& remainder)
{
    const int k = int(x * kStepsPerRadian + 0.5);
    remainder = x - double(k) / kStepsPerRadian;
    return kTable.entries[k];
}

// The float nearest v, when every value within the slack of v rounds to it.
inline bool Settled(double v, float& out)
{
    const float lo = float(v - kSlack), hi = float(v + kSlack);
    out = lo;
    return lo == hi;
}

} // namespace

void WahCoefficients(double bandwidthAngle, double centreAngle, float& c, float& d)
{
    double r;
    bool done = false;
    if (bandwidthAngle >= 0 && bandwidthAngle <= kTanLimit) {
        const SineCosine& e = Nearest(bandwidthAngle, r);
        const double r2 = r * r, q = OneMinusCos(r2), s = SinOf(r, r2);
        const double sine = e.sine - e.sine * q + e.cosine * s;
        const double cosine = e.cosine - e.cosine * q - e.sine * s;
        // (t - 1) / (t + 1) with t = sine / cosine.
        done = Settled((sine - cosine) / (sine + cosine), c);
    }
    if (!done)
        c = ExactC(bandwidthAngle);
    done = false;
    if (centreAngle >= 0 && centreAngle < kTableEnd) {
        const SineCosine& e = Nearest(centreAngle, r);
        const double r2 = r * r, q = OneMinusCos(r2), s = SinOf(r, r2);
        const double cosine = e.cosine - e.cosine * q - e.sine * s;
        done = Settled(-cosine * (1.0 - double(c)), d);
    }
    if (!done)
        d = ExactD(centreAngle, c);
}

namespace {

// Both lanes' table entries and remainders: the same operations as Nearest.
inline void Nearest2(__m128d x, __m128d& sine, __m128d& cosine, __m128d& remainder)
{
    const __m128i k = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kStepsPerRadian)), _mm_set1_pd(0.5)));
    // k / 128 as a product: exact either way.
    remainder = _mm_sub_pd(x, _mm_mul_pd(_mm_cvtepi32_pd(k), _mm_set1_pd(1.0 / kStepsPerRadian)));
    const __m128d e0 = _mm_loadu_pd(&kTable.entries[_mm_cvtsi128_si32(k)].sine);
    const __m128d e1 = _mm_loadu_pd(&kTable.entries[_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1))].sine);
    sine = _mm_unpacklo_pd(e0, e1);
    cosine = _mm_unpackhi_pd(e0, e1);
}

inline __m128d OneMinusCos2(__m128d r2)
{
    const __m128d inner = _mm_sub_pd(_mm_set1_pd(1.0 / 24), _mm_mul_pd(r2, _mm_set1_pd(1.0 / 720)));
    return _mm_mul_pd(r2, _mm_sub_pd(_mm_set1_pd(0.5), _mm_mul_pd(r2, inner)));
}

inline __m128d Sin2(__m128d r, __m128d r2)
{
    const __m128d inner = _mm_sub_pd(_mm_set1_pd(1.0 / 6), _mm_mul_pd(r2, _mm_set1_pd(1.0 / 120)));
    return _mm_sub_pd(r, _mm_mul_pd(r, _mm_mul_pd(r2, inner)));
}

// Settled for both lanes: the floats, and a two-bit mask of the lanes settled.
inline int Settled2(__m128d v, __m128& out)
{
    const __m128 lo = _mm_cvtpd_ps(_mm_sub_pd(v, _mm_set1_pd(kSlack)));
    const __m128 hi = _mm_cvtpd_ps(_mm_add_pd(v, _mm_set1_pd(kSlack)));
    out = lo;
    return _mm_movemask_ps(_mm_cmpeq_ps(lo, hi)) & 3;
}

inline bool Within(__m128d x, double low, double high, bool highIncluded)
{
    const __m128d above = _mm_cmpge_pd(x, _mm_set1_pd(low));
    const __m128d below = highIncluded ? _mm_cmple_pd(x, _mm_set1_pd(high)) : _mm_cmplt_pd(x, _mm_set1_pd(high));
    return _mm_movemask_pd(_mm_and_pd(above, below)) == 3;
}

} // namespace

void WahCoefficients(const double* f, double bandwidthFactor, double angleFactor, float* c, float* d, int n)
{
    const __m128d bandwidth = _mm_set1_pd(bandwidthFactor), angle = _mm_set1_pd(angleFactor);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d fs = _mm_loadu_pd(f + i);
        const __m128d a1 = _mm_mul_pd(bandwidth, fs), a2 = _mm_mul_pd(angle, fs);
        if (!Within(a1, 0, kTanLimit, true) || !Within(a2, 0, kTableEnd, false)) {
            WahCoefficients(bandwidthFactor * f[i], angleFactor * f[i], c[i], d[i]);
            WahCoefficients(bandwidthFactor * f[i + 1], angleFactor * f[i + 1], c[i + 1], d[i + 1]);
            continue;
        }
        __m128d sine, cosine, r;
        Nearest2(a1, sine, cosine, r);
        __m128d r2 = _mm_mul_pd(r, r), q = OneMinusCos2(r2), s = Sin2(r, r2);
        const __m128d sin1 = _mm_add_pd(_mm_sub_pd(sine, _mm_mul_pd(sine, q)), _mm_mul_pd(cosine, s));
        const __m128d cos1 = _mm_sub_pd(_mm_sub_pd(cosine, _mm_mul_pd(cosine, q)), _mm_mul_pd(sine, s));
        __m128 cs;
        const int cSettled = Settled2(_mm_div_pd(_mm_sub_pd(sin1, cos1), _mm_add_pd(sin1, cos1)), cs);
        float lanes[4];
        _mm_storeu_ps(lanes, cs);
        c[i] = cSettled & 1 ? lanes[0] : ExactC(bandwidthFactor * f[i]);
        c[i + 1] = cSettled & 2 ? lanes[1] : ExactC(bandwidthFactor * f[i + 1]);

        Nearest2(a2, sine, cosine, r);
        r2 = _mm_mul_pd(r, r);
        q = OneMinusCos2(r2);
        s = Sin2(r, r2);
        const __m128d cos2 = _mm_sub_pd(_mm_sub_pd(cosine, _mm_mul_pd(cosine, q)), _mm_mul_pd(sine, s));
        const __m128d oneMinusC = _mm_sub_pd(_mm_set1_pd(1.0), _mm_cvtps_pd(_mm_setr_ps(c[i], c[i + 1], 0, 0)));
        __m128 ds;
        const int dSettled = Settled2(_mm_mul_pd(_mm_xor_pd(cos2, _mm_set1_pd(-0.0)), oneMinusC), ds);
        _mm_storeu_ps(lanes, ds);
        d[i] = dSettled & 1 ? lanes[0] : ExactD(angleFactor * f[i], c[i]);
        d[i + 1] = dSettled & 2 ? lanes[1] : ExactD(angleFactor * f[i + 1], c[i + 1]);
    }
    for (; i < n; ++i)
        WahCoefficients(bandwidthFactor * f[i], angleFactor * f[i], c[i], d[i]);
}

} // namespace brv
