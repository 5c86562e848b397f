#include "dsp/drive_eq_dynamics/RealFFT.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TrigTable {
    explicit TrigTable(size_t n) : c(n), s(n)
    {
        for (size_t i = 0; i < n; ++i) {
            c[i] = std::cos(2 * M_PI * double(i) / double(n));
            s[i] = std::sin(2 * M_PI * double(i) / double(n));
        }
    }
    std::vector<double> c, s;   // of 2 pi i / n
};

// Forward layout by the defining sums, in double precision.
std::vector<double> NaiveForward(const std::vector<float>& x)
{
    const size_t n = x.size();
    const TrigTable t(n);
    std::vector<double> out(n);
    for (size_t k = 0; k <= n / 2; ++k) {
        double re = 0, im = 0;
        for (size_t j = 0; j < n; ++j) {
            const size_t idx = (j * k) % n;
            re += x[j] * t.c[idx];
            im += x[j] * t.s[idx];
        }
        if (k == 0)
            out[0] = re;
        else if (k == n / 2)
            out[1] = re;
        else {
            out[2 * k] = re;
            out[2 * k + 1] = im;
        }
    }
    return out;
}

// The inverse sum: (R0 + Rn/2 cos(pi j))/2 + sum (Rk cos + Ik sin).
std::vector<double> NaiveInverse(const std::vector<float>& d)
{
    const size_t n = d.size();
    const TrigTable t(n);
    std::vector<double> out(n);
    for (size_t j = 0; j < n; ++j) {
        double v = 0.5 * (d[0] + d[1] * ((j & 1) ? -1.0 : 1.0));
        for (size_t k = 1; k < n / 2; ++k) {
            const size_t idx = (j * k) % n;
            v += d[2 * k] * t.c[idx] + d[2 * k + 1] * t.s[idx];
        }
        out[j] = v;
    }
    return out;
}

double RelativeRmsError(const std::vector<float>& got, const std::vector<double>& want)
{
    double err = 0, ref = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        err += (got[i] - want[i]) * (got[i] - want[i]);
        ref += want[i] * want[i];
    }
    return std::sqrt(err / ref);
}

class RealFFTSizes : public ::testing::TestWithParam<int> {};

TEST_P(RealFFTSizes, ForwardAndInverseMatchTheDefiningSums)
{
    const int n = GetParam();
    CRealFFT fft(n);
    std::vector<float> x = kit::Noise(size_t(n), 1.0, uint32_t(n));
    x[0] += 0.75f;   // a DC part, so the packed DC and Nyquist places both carry data

    std::vector<float> data = x;
    fft.Transform(data.data(), 1);
    EXPECT_LT(RelativeRmsError(data, NaiveForward(x)), 1e-6);

    // The inverse of an arbitrary packed spectrum, not only of a forward output.
    std::vector<float> spectrum = kit::Noise(size_t(n), 1.0, uint32_t(n) + 7);
    data = spectrum;
    fft.Transform(data.data(), -1);
    EXPECT_LT(RelativeRmsError(data, NaiveInverse(spectrum)), 1e-6);

    // Forward then inverse: the input times n/2, on the same instance again.
    data = x;
    fft.Transform(data.data(), 1);
    fft.Transform(data.data(), -1);
    std::vector<double> scaled(x.begin(), x.end());
    for (double& v : scaled)
        v *= n / 2.0;
    EXPECT_LT(RelativeRmsError(data, scaled), 1e-6);
}

// Every size the pedals use (the octaver's 256 to 8192, the tuner's 4096) and
// the small ones that exercise the radix-2 pass alone and with one radix-4 stage.
INSTANTIATE_TEST_SUITE_P(PedalSizes, RealFFTSizes,
                         ::testing::Values(4, 8, 16, 32, 256, 512, 1024, 2048, 4096, 8192));

TEST(RealFFT, SineLandsInItsBinWithThePositiveSineConvention)
{
    const int n = 64;
    CRealFFT fft(n);
    std::vector<float> x(n);
    for (int j = 0; j < n; ++j)
        x[size_t(j)] = float(std::sin(2 * M_PI * 5 * j / n));
    fft.Transform(x.data(), 1);
    for (int k = 0; k < n; ++k) {
        const float expected = (k == 2 * 5 + 1) ? n / 2.0f : 0.0f;
        EXPECT_NEAR(x[size_t(k)], expected, 1e-4) << "place " << k;
    }
}

} // namespace
