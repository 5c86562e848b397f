#pragma once
#include <cmath>

namespace brv {

// The wah band-pass's coefficients for a sweep that moves every sample:
//   c = float((t - 1) / (t + 1)), t = tan(bandwidthAngle),
//   d = float(-cos(centreAngle) x (1 - c)),
// bit for bit as the library's tan and cos give them, without calling them
// on the usual angles. Sine and cosine come from a table at multiples of
// 1/128 and short series in the remainder, within a few units of the last
// place of a double; a result is taken only when its error bound cannot move
// it to another float, and the library decides the rare remainder (and any
// angle outside the table).
namespace wah {

constexpr int kStepsPerRadian = 128;
constexpr int kTableSize = 404;             // up to just past pi
constexpr double kTanLimit = 0.7;           // c from sine and cosine up to here
constexpr double kCoefficientSlack = 0x1p-40;   // far beyond the evaluation error of c and d

struct SineCosine {
    double sine, cosine;
};
// sin and cos of k / 128, from the library, filled when the module loads.
struct Table {
    Table();
    SineCosine entries[kTableSize];
};
extern const Table kTable;

// The table entry nearest x and the exact remainder; false outside the table.
inline bool Nearest(double x, const SineCosine*& entry, double& remainder)
{
    if (!(x >= 0 && x < double(kTableSize - 1) / kStepsPerRadian))
        return false;
    const int k = int(x * kStepsPerRadian + 0.5);
    entry = &kTable.entries[k];
    // Exact: k / 128 is within 1/256 of x.
    remainder = x - double(k) / kStepsPerRadian;
    return true;
}

// 1 - cos r and sin r for |r| <= 1/256, from their series.
inline double OneMinusCos(double r2) { return r2 * (0.5 - r2 * (1.0 / 24 - r2 * (1.0 / 720))); }
inline double Sin(double r, double r2) { return r - r * (r2 * (1.0 / 6 - r2 * (1.0 / 120))); }

// The float nearest v, when every value within the slack of v rounds to it.
inline bool Settled(double v, float& out)
{
    const float lo = float(v - kCoefficientSlack), hi = float(v + kCoefficientSlack);
    out = lo;
    return lo == hi;
}

// c from the library's tan, d from its cos: the rare remainder.
float ExactC(double bandwidthAngle);
float ExactD(double centreAngle, float c);

} // namespace wah

inline void WahCoefficients(double bandwidthAngle, double centreAngle, float& c, float& d)
{
    using namespace wah;
    const SineCosine* e;
    double r;
    bool done = false;
    if (bandwidthAngle <= kTanLimit && Nearest(bandwidthAngle, e, r)) {
        const double r2 = r * r, q = OneMinusCos(r2), s = Sin(r, r2);
        const double sine = e->sine - e->sine * q + e->cosine * s;
        const double cosine = e->cosine - e->cosine * q - e->sine * s;
        // (t - 1) / (t + 1) with t = sine / cosine.
        done = Settled((sine - cosine) / (sine + cosine), c);
    }
    if (!done)
        c = ExactC(bandwidthAngle);
    done = false;
    if (Nearest(centreAngle, e, r)) {
        const double r2 = r * r, q = OneMinusCos(r2), s = Sin(r, r2);
        const double cosine = e->cosine - e->cosine * q - e->sine * s;
        done = Settled(-cosine * (1.0 - double(c)), d);
    }
    if (!done)
        d = ExactD(centreAngle, c);
}

} // namespace brv
