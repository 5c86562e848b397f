#include "dsp/drive_eq_dynamics/DriveEQBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

const double kPi = 3.14159265358979323846;

// Gain in dB of the designed section at `hz`, evaluated on the unit circle.
double ResponseDb(const CBiquadFilter& f, double hz, double fs)
{
    const BiquadCoefficients c = f.GetCoefficients();
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / fs);
    const auto h = double(c.b0) * (1.0 + double(c.b1) * z1 + double(c.b2) * z1 * z1) /
                   (1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

CBiquadFilter Designed(const DriveEQBand& band, float fs = 44100.0f)
{
    CBiquadFilter f;
    designDriveEQBand(band, f, fs);
    return f;
}

TEST(DriveEQBand, BandsMeetTheirAnalyticGains)
{
    const struct {
        DriveEQBand band;
        double hz, db, tolerance;
    } cases[] = {
        // A peak has exactly its gain at its centre.
        {{1, 1625, -49, 10, 0}, 1625, -4.90, 0.005},
        {{1, 1625, -49, 10, 0}, 812.5, -1.1, 0.1},
        {{1, 1625, -49, 10, 0}, 3250, -1.1, 0.1},
        {{1, 68, -240, 2, 0}, 68, -24.0, 0.005},
        {{1, 68, -240, 2, 0}, 34, -3.95, 0.05},
        {{1, 68, -240, 2, 0}, 136, -3.95, 0.05},
        {{1, 5383, 136, 5, 0}, 5383, 13.6, 0.005},
        {{1, 11776, 203, 5, 0}, 11776, 20.3, 0.005},
        // Second-order low shelf: its gain at DC, none at the top.
        {{4, 200, 85, 0, 0}, 5, 8.50, 0.01},
        {{4, 200, 85, 0, 0}, 200, 6.06, 0.02},
        {{4, 200, 85, 0, 0}, 10000, 0.00, 0.01},
        // First-order low shelf cut.
        {{2, 40, -240, 0, 0}, 5, -23.9, 0.05},
        {{2, 40, -240, 0, 0}, 40, -21.0, 0.05},
        {{2, 40, -240, 0, 0}, 10000, -0.01, 0.01},
        // First-order high shelf: its gain at half the rate, none at DC.
        {{3, 2000, 60, 0, 0}, 22050, 6.0, 0.005},
        {{3, 2000, -60, 0, 0}, 22050, -6.0, 0.005},
        {{3, 2000, -60, 0, 0}, 1, 0.0, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.band.type << " at " << c.band.frequency
                                          << " Hz, gain " << c.band.gain << ", probe " << c.hz);
        EXPECT_NEAR(ResponseDb(Designed(c.band), c.hz, 44100), c.db, c.tolerance);
    }
}

TEST(DriveEQBand, ZeroGainAndUnknownTypesAreFlat)
{
    for (int type : {1, 2, 3, 4}) {
        CBiquadFilter f = Designed({type, 1000, 0, 5, 0});
        for (double hz : {20.0, 1000.0, 15000.0})
            EXPECT_NEAR(ResponseDb(f, hz, 44100), 0.0, 1e-5) << type << " at " << hz;
    }
    // Any type outside 1..4 passes every sample unchanged, whatever its fields.
    for (int type : {0, 5, -1, 99}) {
        CBiquadFilter f = Designed({type, 1234, -120, 7, 3});
        for (float x : {0.5f, -0.25f, 1.0f, 0.0f, 3.0f})
            EXPECT_EQ(f.ProcessSample(x), x) << type;
    }
}

TEST(DriveEQBand, WidthAndReservedOnlyShapePeaks)
{
    for (int type : {2, 3, 4}) {
        const BiquadCoefficients a = Designed({type, 300, 85, 0, 0}).GetCoefficients();
        const BiquadCoefficients b = Designed({type, 300, 85, 9, 17}).GetCoefficients();
        EXPECT_EQ(a.b0, b.b0);
        EXPECT_EQ(a.b1, b.b1);
        EXPECT_EQ(a.b2, b.b2);
        EXPECT_EQ(a.a1, b.a1);
        EXPECT_EQ(a.a2, b.a2);
    }
    // A wider peak is louder an octave away.
    EXPECT_GT(ResponseDb(Designed({1, 1000, 120, 12, 0}), 2000, 44100),
              ResponseDb(Designed({1, 1000, 120, 4, 0}), 2000, 44100) + 1.0);
}

TEST(DriveEQBand, DesignKeepsTheStateAndDecaysToExactZero)
{
    CBiquadFilter f;
    designDriveEQBand({1, 68, -240, 2, 0}, f, 48000.0f);
    f.ProcessSample(1.0f);
    const float s1 = f.s1, s2 = f.s2;
    designDriveEQBand({1, 68, -240, 2, 0}, f, 44100.0f);
    EXPECT_EQ(f.s1, s1);
    EXPECT_EQ(f.s2, s2);
    // The narrow 68 Hz dip rings longest of all the table's bands.
    for (int n = 0; n < 44100 * 4; ++n) {
        const float y = f.ProcessSample(0.0f);
        ASSERT_TRUE(y == 0.0f || std::fpclassify(y) == FP_NORMAL) << n;
    }
    EXPECT_EQ(f.s1, 0.0f);
    EXPECT_EQ(f.s2, 0.0f);
}

} // namespace
