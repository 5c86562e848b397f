#include "dsp/modulation_time/WahCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The coefficients as the library's tan and cos give them.
void Library(double bandwidthAngle, double centreAngle, float& c, float& d)
{
    const double t = std::tan(bandwidthAngle);
    c = float((t - 1.0) / (t + 1.0));
    d = float(-std::cos(centreAngle) * (1.0 - double(c)));
}

// The bits of a value; every NaN alike, since which NaN an operation on a
// NaN gives depends on how the compiler ordered its operands.
uint32_t Bits(float v)
{
    if (std::isnan(v))
        return 0x7fc00000u;
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void ExpectLibrary(double bandwidthAngle, double centreAngle, float c, float d)
{
    float wantC, wantD;
    Library(bandwidthAngle, centreAngle, wantC, wantD);
    ASSERT_EQ(Bits(c), Bits(wantC)) << "c at " << bandwidthAngle;
    ASSERT_EQ(Bits(d), Bits(wantD)) << "d at " << centreAngle;
}

TEST(WahCoefficients, EveryAngleMatchesTheLibrary)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Table edges, the end of the series for c, cos near 0 (d tiny), the end
    // of the table, and angles outside it.
    const double edges[] = {0.0,      1e-300, 1e-9,        1.0 / 256,  1.0 / 128, 0.7 - 1e-16,
                            0.7,      0.7 + 1e-16,         0.75,       M_PI / 4,  M_PI_2 - 1e-12,
                            M_PI_2,   M_PI_2 + 1e-12,      M_PI - 1e-9, M_PI,     403.0 / 128 - 1e-15,
                            403.0 / 128, 3.2,  -1e-12,     -0.5,       10.0,      1e6, inf, -inf, nan};
    for (double a : edges)
        for (double b : edges) {
            float c, d;
            brv::WahCoefficients(a, b, c, d);
            ExpectLibrary(a, b, c, d);
        }

    // The sweep's whole range, densely: bandwidth angles up to the band
    // edge of a centre at half the rate, centre angles up to pi and past.
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> bandwidth(0.0, 0.8), centre(0.0, 3.3);
    for (int n = 0; n < 2000000; ++n) {
        const double a = bandwidth(random), b = centre(random);
        float c, d;
        brv::WahCoefficients(a, b, c, d);
        ExpectLibrary(a, b, c, d);
    }
}

// The block form pairs frames in lanes: a lane outside the table, an odd
// count and each rate's factors must give the same as frame by frame.
TEST(WahCoefficients, BlocksMatchTheLibraryFrameByFrame)
{
    const struct { double rate; int frames; } cases[] = {{44100, 257}, {48000, 64}, {96000, 1}, {8000, 33}};
    std::mt19937_64 random(5);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rate);
        const double bandwidthFactor = double(float(10.0 / 52 * 3.141592654 / k.rate));
        const double angleFactor = double(float(6.283185308 / k.rate));
        std::uniform_real_distribution<double> frequency(-100.0, k.rate * 0.6);
        std::vector<double> f(size_t(k.frames));
        for (double& v : f)
            v = frequency(random);
        f[0] = std::nan("");
        std::vector<float> c(f.size()), d(f.size());
        brv::WahCoefficients(f.data(), bandwidthFactor, angleFactor, c.data(), d.data(), k.frames);
        for (size_t i = 0; i < f.size(); ++i)
            ExpectLibrary(bandwidthFactor * f[i], angleFactor * f[i], c[i], d[i]);
    }
}

} // namespace
