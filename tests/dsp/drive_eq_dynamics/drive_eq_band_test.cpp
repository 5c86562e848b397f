#include "dsp/drive_eq_dynamics/DriveEQBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

namespace {

const double kPi = 3.14159265358979323846;

// Gain in dB of the designed section at `hz`, evaluated on the unit circle.
double ResponseDb(const DriveEQFilter& c, double hz, double fs)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / fs);
    const auto h = double(c.b0) * (1.0 + double(c.b1) * z1 + double(c.b2) * z1 * z1) /
                   (1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

DriveEQFilter Designed(const DriveEQBand& band, float fs = 44100.0f)
{
    DriveEQFilter f;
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

// The band record's coefficients as its designer defines them: double
// arithmetic with pi as 3.14159265 and 2 pi as 6.2831853, each result
// rounded to float once; b0 is the output gain.
struct Expected {
    float b0, b1, b2, a1, a2;
};

Expected ExpectedBand(int type, int freq, int gain, int width, float rate)
{
    const double fs = rate, f = freq;
    const double k = std::tan(3.14159265 * f / fs);
    const double a = std::pow(10.0, gain / 200.0);
    const double half = (a - 1.0) / 2.0;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    if (type == 1) {
        double r = 1;
        for (int i = 0; i < width; ++i)
            r = r * std::pow(2.0, 1.0 / 12.0);
        const double kb = std::tan(3.14159265 * ((r - 1.0 / r) * f / 2.0) / fs);
        const double c = gain >= 0 ? (kb - 1.0) / (kb + 1.0) : (kb - a) / (kb + a);
        b0 = 1.0 + (1.0 + c) * half;
        a1 = -(1.0 - c) * std::cos(6.2831853 * f / fs);
        a2 = -c;
        b1 = a1 / b0;
        b2 = (-c - (1.0 + c) * half) / b0;
    } else if (type == 2) {
        const double c = gain > 0 ? (k - 1.0) / (k + 1.0) : (k - a) / (k + a);
        b0 = 1.0 + (1.0 + c) * half;
        b1 = (c + (1.0 + c) * half) / b0;
        a1 = c;
    } else if (type == 3) {
        const double x = gain > 0 ? k : a * k;
        const double c = (x - 1.0) / (x + 1.0);
        b0 = 1.0 + (1.0 - c) * half;
        b1 = (c + (c - 1.0) * half) / b0;
        a1 = c;
    } else if (type == 4) {
        const double n0 = 1.0 + std::sqrt(2.0 * a) * k + a * k * k;
        const double n2 = 1.0 - std::sqrt(2.0 * a) * k + a * k * k;
        const double m0 = 1.0 + std::sqrt(2.0) * k + k * k;
        const double m2 = 1.0 - std::sqrt(2.0) * k + k * k;
        b0 = n0 / m0;
        b1 = 2.0 * (a * k * k - 1.0) / n0;
        b2 = n2 / n0;
        a1 = 2.0 * (k * k - 1.0) / m0;
        a2 = m2 / m0;
    }
    return {float(b0), float(b1), float(b2), float(a1), float(a2)};
}

uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(DriveEQBand, CoefficientsAreRoundedAsTheBandRecordDefines)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (const DriveEQCurve& curve : kDriveEQCurves) {
            for (const DriveEQBand& band : curve.bands) {
                SCOPED_TRACE(::testing::Message() << curve.name << ", type " << band.type << " at "
                                                  << band.frequency << " Hz, " << rate << " Hz");
                const DriveEQFilter f = Designed(band, rate);
                const Expected e =
                    ExpectedBand(band.type, band.frequency, band.gain, band.width, rate);
                EXPECT_EQ(Bits(f.b0), Bits(e.b0));
                EXPECT_EQ(Bits(f.b1), Bits(e.b1));
                EXPECT_EQ(Bits(f.b2), Bits(e.b2));
                EXPECT_EQ(Bits(f.a1), Bits(e.a1));
                EXPECT_EQ(Bits(f.a2), Bits(e.a2));
            }
        }
    }
}

// The state runs on the unscaled signal and b0 scales the output; a filter
// with the gain at its input would differ in the last bits of every sample.
TEST(DriveEQBand, GainIsAppliedAtTheOutput)
{
    for (const DriveEQBand& band : kDriveEQCurves[kDrivePreEQCurve].bands) {
        const DriveEQFilter designed = Designed(band);
        DriveEQFilter f = designed;
        double s1 = 0, s2 = 0;
        for (int n = 0; n < 2000; ++n) {
            const float x = float(0.6 * std::sin(0.01 * n * n) + 0.3 * std::cos(0.37 * n));
            float w = float(double(x) + s1);
            s1 = float(double(designed.b1) * x + s2 - double(designed.a1) * w);
            s2 = float(double(designed.b2) * x - double(designed.a2) * w);
            const float y = float(double(designed.b0) * w);
            ASSERT_EQ(Bits(f.Process(x)), Bits(y)) << n;
        }
    }
}

// Far below the audio rates the table's frequencies lie past half the rate;
// the designs are held below it, so every band keeps its poles inside the
// unit circle.
TEST(DriveEQBand, EveryBandStaysStableAtAnyRate)
{
    for (float rate : {1.0f, 7.0f, 100.0f, 1000.0f, 8000.0f, 22050.0f, 384000.0f, 768000.0f}) {
        for (const DriveEQCurve& curve : kDriveEQCurves) {
            for (const DriveEQBand& band : curve.bands) {
                SCOPED_TRACE(::testing::Message() << "type " << band.type << " at "
                                                  << band.frequency << " Hz, rate " << rate);
                const DriveEQFilter f = Designed(band, rate);
                for (float c : {f.b0, f.b1, f.b2, f.a1, f.a2})
                    ASSERT_TRUE(std::isfinite(c));
                EXPECT_LT(std::fabs(f.a2), 1.0f);
                EXPECT_LT(std::fabs(f.a1), 1.0f + f.a2);
            }
        }
    }
}

TEST(DriveEQBand, ZeroGainAndUnknownTypesAreFlat)
{
    for (int type : {1, 2, 3, 4}) {
        DriveEQFilter f = Designed({type, 1000, 0, 5, 0});
        for (double hz : {20.0, 1000.0, 15000.0})
            EXPECT_NEAR(ResponseDb(f, hz, 44100), 0.0, 1e-5) << type << " at " << hz;
    }
    // Any type outside 1..4 passes every sample unchanged, whatever its fields.
    for (int type : {0, 5, -1, 99}) {
        DriveEQFilter f = Designed({type, 1234, -120, 7, 3});
        for (float x : {0.5f, -0.25f, 1.0f, 0.0f, 3.0f})
            EXPECT_EQ(f.Process(x), x) << type;
    }
}

TEST(DriveEQBand, WidthAndReservedOnlyShapePeaks)
{
    for (int type : {2, 3, 4}) {
        const DriveEQFilter a = Designed({type, 300, 85, 0, 0});
        const DriveEQFilter b = Designed({type, 300, 85, 9, 17});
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
    DriveEQFilter f;
    designDriveEQBand({1, 68, -240, 2, 0}, f, 48000.0f);
    f.Process(1.0f);
    const float s1 = f.s1, s2 = f.s2;
    designDriveEQBand({1, 68, -240, 2, 0}, f, 44100.0f);
    EXPECT_EQ(f.s1, s1);
    EXPECT_EQ(f.s2, s2);
    // The narrow 68 Hz dip rings longest of all the table's bands.
    for (int n = 0; n < 44100 * 4; ++n) {
        const float y = f.Process(0.0f);
        ASSERT_TRUE(y == 0.0f || std::fpclassify(y) == FP_NORMAL) << n;
    }
    EXPECT_EQ(f.s1, 0.0f);
    EXPECT_EQ(f.s2, 0.0f);
}

} // namespace
