#include "dsp/drive_eq_dynamics/GraphicEQBassDSP.h"
#include "dsp/drive_eq_dynamics/GraphicEQGuitarDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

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
