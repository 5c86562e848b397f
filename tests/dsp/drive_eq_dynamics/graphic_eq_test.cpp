#include "dsp/drive_eq_dynamics/GraphicEQBassDSP.h"
#include "dsp/drive_eq_dynamics/GraphicEQGuitarDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
enum { kShelf = 6, kOutput = 7 };

struct Eq {
    const char* name;
    double frequencies[7];
    std::function<CBRVDSPAlgInterface*(double)> make;
};

const Eq kEqs[] = {
    {"bass", {50, 120, 400, 500, 800, 4500, 10000},
     [](double fs) { return new CBRVGraphicEQBassDSP(fs, 256); }},
    {"guitar", {85, 200, 400, 800, 1600, 3200, 6400},
     [](double fs) { return new CBRVGraphicEQGuitarDSP(fs, 256); }},
};

std::unique_ptr<CBRVDSPAlgInterface> MakeWith(const Eq& eq, double fs, int band, double gain,
                                              double output = 0)
{
    std::unique_ptr<CBRVDSPAlgInterface> alg(eq.make(fs));
    if (band >= 0)
        kit::SetReal(*alg, band, gain);
    kit::SetReal(*alg, kOutput, output);
    return alg;
}

// Gain of the second-order high shelf from its analogue prototype
// (V s^2 + sqrt(2V) s + 1) / (s^2 + sqrt 2 s + 1), prewarped at the corner;
// a cut is the boost's inverse.
double ShelfDb(double gainDb, double hz, double corner, double fs)
{
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    const std::complex<double> s(0.0, std::tan(kPi * hz / fs) / std::tan(kPi * corner / fs));
    const double boost = 20.0 * std::log10(std::abs((v * s * s + std::sqrt(2.0 * v) * s + 1.0) /
                                                    (s * s + std::sqrt(2.0) * s + 1.0)));
    return gainDb > 0 ? boost : -boost;
}

// The cascade as the equalisers define it: V = 10^(g/20) as a float, pi and
// 2 pi as floats, the peak's d rounded to float before it enters c0, every
// band's b0 gathered unrounded into the total gain, and float arithmetic in
// the loop.
std::vector<float> ReferenceCascade(const Eq& eq, const float (&gains)[8], float fs,
                                    const std::vector<float>& x)
{
    const double pi = 3.1415927410125732, twoPi = 6.2831854820251465;
    struct Band {
        float c0, c1, c2, c3;
    };
    std::vector<Band> bands;
    double total = std::pow(10.0, double(gains[kOutput]) / 20.0);
    for (int n = 0; n < 7; ++n) {
        const double g = gains[n];
        const double f0 = eq.frequencies[n];
        if (g == 0)
            continue;
        if (n < kShelf) {
            const float v = float(std::pow(10.0, g / 20.0));
            const double h = (v - 1.0) * 0.5;
            const double t = std::tan(0.5 * f0 * 0.7071067776269051 * pi / fs);
            const double k = g < 0 ? (t - v) / (t + v) : (t - 1) / (t + 1);
            const float d = float(-std::cos(twoPi * f0 / fs) * (1 - k));
            const double b0 = 1 + (1 + k) * h;
            bands.push_back({float(d / b0), float((-k - (1 + k) * h) / b0), d, float(-k)});
            total *= b0;
        } else {
            const float v = float(std::pow(10.0, std::fabs(g) / 20.0));
            const double K = std::tan(pi * f0 / fs);
            const double N = v + std::sqrt(2.0 * v) * K + K * K;
            const double D = 1 + std::sqrt(2.0) * K + K * K;
            const float up[2] = {float(2 * (K * K - v) / N),
                                 float((v - std::sqrt(2.0 * v) * K + K * K) / N)};
            const float down[2] = {float(2 * (K * K - 1) / D),
                                   float((1 - std::sqrt(2.0) * K + K * K) / D)};
            if (g > 0)
                bands.push_back({up[0], up[1], down[0], down[1]});
            else
                bands.push_back({down[0], down[1], up[0], up[1]});
            total *= g > 0 ? N / D : D / N;
        }
    }
    const float gain = float(total);
    std::vector<float> y(x.size());
    std::vector<float> s0(bands.size()), s1(bands.size());
    for (size_t i = 0; i < x.size(); ++i) {
        float v = x[i] == 0 ? 0.0000001f : x[i];
        for (size_t b = 0; b < bands.size(); ++b) {
            const float out = s0[b] + v;
            s0[b] = bands[b].c0 * v + s1[b] - bands[b].c2 * out;
            s1[b] = bands[b].c1 * v - bands[b].c3 * out;
            v = out;
        }
        y[i] = gain * v;
    }
    return y;
}

TEST(GraphicEQ, OutputMatchesTheDescribedCascadeBitForBit)
{
    const struct {
        const Eq& eq;
        float gains[8];
    } settings[] = {
        {kEqs[0], {9.4f, -6.0f, 5.3f, 10.0f, 6.0f, 2.7f, -4.0f, 0}},
        {kEqs[0], {1.3f, 6.7f, -8.7f, 3.3f, 15.3f, -6.6f, 9.3f, -1.0f}},
        {kEqs[1], {7.3f, 8.7f, 7.0f, -2.6f, 8.0f, 4.0f, -4.6f, -4.0f}},
        {kEqs[1], {0, 0, 0, 0, 2.6f, 5.5f, -18.0f, 0}},
        {kEqs[1], {-18, 18, -0.1f, 0.1f, -12, 12, 18, 3}},
    };
    for (float fs : {44100.0f, 48000.0f, 96000.0f}) {
        const size_t frames = size_t(fs / 4);
        std::vector<float> x = kit::GuitarLike(fs, frames);
        std::fill(x.begin() + frames / 2, x.begin() + frames / 2 + 100, 0.0f);
        for (const auto& s : settings) {
            SCOPED_TRACE(::testing::Message() << s.eq.name << " " << s.gains[0] << " ... @" << fs);
            std::unique_ptr<CBRVDSPAlgInterface> alg(s.eq.make(fs));
            for (int p = 0; p < 8; ++p)
                kit::SetReal(*alg, p, s.gains[p]);
            const std::vector<float> got = kit::Run(*alg, {x, x}, int(frames)).out.left;
            const std::vector<float> want = ReferenceCascade(s.eq, s.gains, fs, x);
            ASSERT_EQ(0, std::memcmp(got.data(), want.data(), frames * sizeof(float)));
        }
    }
}

TEST(GraphicEQ, EachPeakHasItsGainAtItsCentre)
{
    for (const Eq& eq : kEqs) {
        for (int band = 0; band < kShelf; ++band) {
            for (double gain : {12.0, -9.4, 18.0, -18.0}) {
                SCOPED_TRACE(::testing::Message() << eq.name << " band " << band + 1 << " " << gain);
                auto alg = MakeWith(eq, 44100, band, gain, -3);
                const double f0 = eq.frequencies[band];
                EXPECT_NEAR(kit::ToDb(kit::Response(*alg, f0, 0.5, 0.5, 0.1).amplitude), gain - 3,
                            0.02);
                // Far below the band nothing is left but the output gain.
                EXPECT_NEAR(kit::ToDb(kit::Response(*alg, f0 / 16, 0.5, 0.5, 0.1).amplitude), -3,
                            0.15);
            }
        }
    }
}

TEST(GraphicEQ, ShelfFollowsItsAnalyticCurve)
{
    for (const Eq& eq : kEqs) {
        const double corner = eq.frequencies[kShelf];
        for (double gain : {14.0, -18.0, 4.6}) {
            auto alg = MakeWith(eq, 48000, kShelf, gain);
            for (double hz : {corner / 8, corner / 2, corner, std::min(1.5 * corner, 20000.0)}) {
                SCOPED_TRACE(::testing::Message() << eq.name << " " << gain << " dB at " << hz);
                EXPECT_NEAR(kit::ToDb(kit::Response(*alg, hz, 0.2, 0.2, 0.1).amplitude),
                            ShelfDb(gain, hz, corner, 48000), 0.02);
            }
        }
    }
}

// A band boosted in one pedal and cut by the same amount in the next gives
// the input back, phase included.
TEST(GraphicEQ, CutAndEqualBoostCancel)
{
    const auto in = kit::Noise(8192, 0.5, 7);
    for (const Eq& eq : kEqs) {
        for (int band = 0; band < 7; ++band) {
            SCOPED_TRACE(::testing::Message() << eq.name << " band " << band + 1);
            auto boost = MakeWith(eq, 44100, band, 9.3);
            auto cut = MakeWith(eq, 44100, band, -9.3);
            const auto out = kit::RunMono(*cut, kit::RunMono(*boost, in));
            double worst = 0;
            for (size_t n = 0; n < in.size(); ++n)
                worst = std::max(worst, std::fabs(double(out[n]) - in[n]));
            // Float coefficients of the narrow low bands leave a small rest.
            EXPECT_LT(worst, 3e-4);
        }
    }
}

TEST(GraphicEQ, FlatSettingPassesInputAndSilenceStaysNearSilent)
{
    for (const Eq& eq : kEqs) {
        SCOPED_TRACE(eq.name);
        // Every band at 0 dB is left out: the input comes back unchanged,
        // except that exact zeros become the tiny offset that guards the state.
        auto flat = MakeWith(eq, 44100, -1, 0);
        auto in = kit::Noise(1000, 0.7, 2);
        in[10] = in[500] = 0.0f;
        auto out = kit::RunMono(*flat, in);
        for (size_t n = 0; n < in.size(); ++n)
            EXPECT_EQ(out[n], in[n] == 0.0f ? 0.0000001f : in[n]) << n;

        // However small, a non-zero band takes part.
        auto slight = MakeWith(eq, 44100, 3, 0.1);
        EXPECT_NE(kit::RunMono(*slight, in), in);

        // Silence settles at the offset times the gain at 0 Hz, which is the
        // output gain alone.
        std::unique_ptr<CBRVDSPAlgInterface> alg(eq.make(44100));
        alg->LoadPreset(alg->CountFactoryPresets() - 1);
        const double output = alg->GetParameter(ParamKey(kOutput))->GetValue();
        auto quiet = kit::RunMono(*alg, kit::Silence(44100 * 2));
        EXPECT_NEAR(quiet.back() / (1e-7 * std::pow(10.0, output / 20.0)), 1.0, 0.01);
        EXPECT_LT(kit::PeakAbs(quiet), 1e-6f);
    }
}

// A shelf whose corner is at or above half the rate is left flat: the bass
// 10 kHz shelf at 20 kHz and below, the guitar 6.4 kHz shelf at 12.8 kHz.
TEST(GraphicEQ, ShelfAtOrAboveHalfTheRateIsLeftFlat)
{
    const auto in = kit::Noise(4000, 0.5, 5);
    for (const Eq& eq : kEqs) {
        const double corner = eq.frequencies[kShelf];
        for (double fs : {2 * corner, 1.5 * corner, 8000.0}) {
            SCOPED_TRACE(::testing::Message() << eq.name << " at " << fs);
            auto shelf = MakeWith(eq, fs, kShelf, 12, 2);
            auto none = MakeWith(eq, fs, -1, 0, 2);
            EXPECT_EQ(kit::RunMono(*shelf, in), kit::RunMono(*none, in));
        }
        // Just above it the shelf takes part again.
        const double fs = 2.2 * corner;
        auto shelf = MakeWith(eq, fs, kShelf, 12);
        EXPECT_NEAR(kit::ToDb(kit::Response(*shelf, 0.48 * fs, 0.2, 0.2, 0.1).amplitude),
                    ShelfDb(12, 0.48 * fs, corner, fs), 0.05);
    }
}

} // namespace
