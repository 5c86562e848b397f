#include "dsp/amp/BluesDriveGuitarDSP.h"
#include "tests/dsp/amp/section_response.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using amptest::Complex;
using amptest::RelativeError;
using amptest::SectionResponse;
using amptest::UnscaledHighPass;
using amptest::WarpedS;

// Gain stage: (n2 s^2 + n1 s + 1) / (1.551e-9 s^2 + 1.270e-4 s + 1.0000), R = drive * 1e5.
struct DrivePrototype {
    double n2, n1;
    explicit DrivePrototype(double drive)
        : n2(1.551e-9 + 8e-13 * drive * 1e5), n1(0.000127 + 1e-8 * drive * 1e5) {}
    Complex operator()(Complex s) const
    {
        const Complex den = 1.551e-9 * (s * s + 81882.65635074144 * s + 644745325.5963893);
        return (n2 * s * s + n1 * s + 1.0) / den;
    }
};

// Colour: (e1 s + e0) / (D2 s^2 + D1 s + D0), R1 = color * 25 kOhm, R2 the rest.
struct ColorPrototype {
    double e1, e0, d2, d1, d0;
    explicit ColorPrototype(double color)
    {
        const double r1 = color * 25000, r2 = 25000 - r1;
        e1 = 1e-3 * r1;
        e0 = 1e5;
        d2 = 6.8e-5 + 6.8e-8 * (r1 + r2) + 1e-8 * r1 + 1e-11 * r1 * r2;
        d1 = 8.868 + 1.078e-3 * r1 + 2.068e-3 * r2 + 1e-8 * r1 * r2;
        d0 = 107800 + r2;
    }
    Complex operator()(Complex s) const { return (e1 * s + e0) / ((d2 * s + d1) * s + d0); }
};

TEST(BluesDrive, QuadraticImageIsTheBilinearTransformOfThePolynomial)
{
    // s^2 + p1 s + p0 -> (c^2 + p1 c + p0) + (2 p0 - 2 c^2) z^-1 + (c^2 - p1 c + p0) z^-2.
    const double c = 88200;
    const struct { double p1, p0; } cases[] = {{13820, 1.226e7}, {2000, 1e8}, {0, 4e6}, {5e4, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p1 << " " << k.p0);
        const QuadraticImage q = ImageOfMonic(k.p1, k.p0, c);
        EXPECT_NEAR(q.Q, c * c + k.p1 * c + k.p0, 1e-9 * c * c);
        EXPECT_NEAR(q.n1, 2 * k.p0 - 2 * c * c, 1e-9 * c * c);
        EXPECT_NEAR(q.n2, c * c - k.p1 * c + k.p0, 1e-9 * c * c);
    }
}

TEST(BluesDrive, DriveFilterIsTheBilinearImageOfItsPrototype)
{
    for (double fs : {44100.0, 96000.0}) {
        for (float drive : {0.0f, 0.05f, 0.5f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "drive " << drive << " @ " << fs);
            CBluesDriveStage st;
            st.SetSampleRate(float(fs));
            st.SetDrive(drive);
            const DrivePrototype h(drive);
            for (double f : {20.0, 150.0, 1000.0, 4000.0, 12000.0, 20000.0})
                EXPECT_LT(RelativeError(SectionResponse(st.driveFilter, f, fs), h(WarpedS(f, fs))), 2e-4)
                    << f << " Hz";
            // DC keeps H(0); half the rate maps to s -> infinity, n2 / 1.551e-9.
            EXPECT_NEAR(std::abs(SectionResponse(st.driveFilter, 0, fs)), 1 / (1.551e-9 * 644745325.5963893), 1e-4);
            EXPECT_NEAR(std::abs(SectionResponse(st.driveFilter, fs / 2, fs)) / (h.n2 / 1.551e-9), 1.0, 1e-4);
        }
    }
}

// The colour filter's numerator maps only its own zero: each (1 + z^-1) the
// transform adds for an order the numerator lacks is held at 2, so the
// response is the prototype's times (2 / (1 + z^-1))^(2 - numerator order).
TEST(BluesDrive, ColorFilterFollowsItsPrototypeWithTheMissingOrdersHeldAtDc)
{
    for (double fs : {44100.0, 96000.0}) {
        for (float color : {0.0f, 0.08f, 0.5f, 0.9f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "color " << color << " @ " << fs);
            CBluesDriveStage st;
            st.SetSampleRate(float(fs));
            st.SetColor(color);
            const ColorPrototype h(color);
            const int missing = color == 0 ? 2 : 1;
            EXPECT_EQ(st.colorFilter.b1 == 0, color == 0);
            EXPECT_EQ(st.colorFilter.b2, 0.0f);
            for (double f : {20.0, 300.0, 1000.0, 3000.0, 10000.0}) {
                const Complex zi = std::polar(1.0, -2 * M_PI * f / fs);
                const Complex want = h(WarpedS(f, fs)) * std::pow(2.0 / (1.0 + zi), missing);
                EXPECT_LT(RelativeError(SectionResponse(st.colorFilter, f, fs), want), 1e-4) << f << " Hz";
            }
            const double c = 2 * fs;
            EXPECT_NEAR(std::abs(SectionResponse(st.colorFilter, 0, fs)) / (h.e0 / h.d0), 1.0, 1e-4);
            const double nyquist = color == 0 ? h.e0 / (c * c * h.d2) : h.e1 / (c * h.d2);
            EXPECT_NEAR(std::abs(SectionResponse(st.colorFilter, fs / 2, fs)) / nyquist, 1.0, 1e-3);
        }
    }
}

// ---- designs, rounding for rounding ----------------------------------------

// A float rounding that stays where it is written, even when an optimiser
// merges two of them into one vector operation.
double Rounded(double v)
{
    volatile float kept = float(v);
    return kept;
}

// The bilinear image of (s - r1)(s - r2), real roots from the discriminant of
// s^2 + p1 s + p0: Q (1 + q1 z^-1 + q2 z^-2), q1 and q2 still as numerators.
struct Image {
    double Q, q1Numerator, q2Numerator;
};

Image MonicImage(double p1, double p0, double c)
{
    const double disc = p1 * p1 - 4 * p0;
    EXPECT_GE(disc, 0);
    const double r1 = (-p1 + std::sqrt(disc)) / 2, r2 = (-p1 - std::sqrt(disc)) / 2;
    return {(c - r1) * (c - r2), -(2 * c * c - 2 * r1 * r2), (c + r1) * (c + r2)};
}

// Every coefficient of the three sections, computed from the circuit values
// with the roundings the design names, against the stage's stored floats.
TEST(BluesDrive, SectionsAreTheCircuitsImageRoundedWhereTheDesignSays)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f}) {
        for (int gain : {0, 5, 33, 45, 50, 85, 100}) {
            for (int colour : {0, 8, 12, 50, 90, 100}) {
                SCOPED_TRACE(testing::Message() << "gain " << gain << " colour " << colour << " @ " << fs);
                const float drive = float(gain / 100.0), color = float(colour / 100.0);
                CBluesDriveStage st;
                st.SetSampleRate(fs);
                st.SetDrive(drive);
                st.SetColor(color);
                const double c = float(2.0 * fs);

                // 70 Hz: Butterworth poles over an unscaled numerator.
                const double k = std::tan(3.141592653589793 * 70 / fs);
                const double d = std::sqrt(2.0) * k + 1 + k * k;
                EXPECT_EQ(st.highPass.gain, 1.0f);
                EXPECT_EQ(st.highPass.a1, float(2 * (k * k - 1) / d));
                EXPECT_EQ(st.highPass.a2, float((1 - std::sqrt(2.0) * k + k * k) / d));

                // Gain stage: the numerator's roots from its discriminant, the
                // denominator's two fixed poles.
                const double r = double(drive) * 1e5;
                const double n2 = 1.551e-9 + 4.7e-13 * r + 3.3e-13 * r;
                const double n1 = 0.000127 + 1e-8 * r;
                const Image num = MonicImage(n1 / n2, 1 / n2, c);
                const double p1 = -8825.179166390593, p2 = -73057.47718435085;
                const double qDen = (c - p1) * (c - p2);
                const double leading = float(n2 / 1.551e-9);
                EXPECT_EQ(st.driveFilter.gain, float(leading * num.Q / qDen));
                EXPECT_EQ(st.driveFilter.b1, float(num.q1Numerator / num.Q));
                EXPECT_EQ(st.driveFilter.b2, float(num.q2Numerator / num.Q));
                EXPECT_EQ(st.driveFilter.a1, float(-(2 * c * c - 2 * p1 * p2) / qDen));
                EXPECT_EQ(st.driveFilter.a2, float((c + p1) * (c + p2) / qDen));

                // Colour: the denominator's numerators rounded before the
                // division; the numerator keeps only its own zero.
                const double r1 = double(color) * 25000, r2 = 25000 - r1;
                const double e1 = 1e-3 * r1, e0 = 1e5;
                const double d2 = 6.8e-5 + 6.8e-8 * r1 + 6.8e-8 * r2 + 1e-8 * r1 + 1e-11 * r1 * r2;
                const double d1 = 8.868 + 1.078e-3 * r1 + 2.068e-3 * r2 + 1e-8 * r1 * r2;
                const double d0 = 107800 + r2;
                const Image den = MonicImage(d1 / d2, d0 / d2, c);
                EXPECT_EQ(st.colorFilter.a1, float(Rounded(den.q1Numerator) / den.Q));
                EXPECT_EQ(st.colorFilter.a2, float(Rounded(den.q2Numerator) / den.Q));
                EXPECT_EQ(st.colorFilter.b2, 0.0f);
                if (colour == 0) {
                    EXPECT_EQ(st.colorFilter.gain, float(4 * e0 / (den.Q * d2)));
                    EXPECT_EQ(st.colorFilter.b1, 0.0f);
                } else {
                    const double z0 = -e0 / e1;
                    EXPECT_EQ(st.colorFilter.gain, float(2 * Rounded((c - z0) * (e1 / d2) / den.Q)));
                    EXPECT_EQ(st.colorFilter.b1, float(-(c + z0) / (c - z0)));
                }
            }
        }
    }
}

TEST(BluesDrive, ClipperBranches)
{
    const float knee = 0.85193f;   // 0.85193002, above the limit in double
    ASSERT_GT(double(knee), 0.85193);
    const float below = std::nextafter(knee, 0.0f);
    const struct { float in, out; } cases[] = {
        {knee, -0.95336002f}, {below, -0.95336074f}, {-knee, 0.95336002f}, {-below, 0.95336074f},
        {10.0f, -1.0f}, {-10.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, float(-1.11906 * 0.5)},
        {std::numeric_limits<float>::infinity(), -1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(CBluesDriveStage::Clip(c.in), c.out) << c.in;
    // Inverting and monotonic across both knees.
    float last = 2;
    for (float y = -3; y <= 3; y += 0.01f) {
        const float w = CBluesDriveStage::Clip(y);
        EXPECT_LE(w, last) << y;
        last = w;
    }
}

TEST(BluesDrive, StageSettersRedesignAndKeepTheStates)
{
    CBluesDriveStage st;
    std::vector<float> out(256);
    const auto in = kit::Noise(256, 0.5, 21);
    st.SetDrive(0.5f);
    st.SetOutputGain(1);
    st.Process(in.data(), out.data(), 256);
    const SectionState kept = st.colorState;
    const float a1 = st.driveFilter.a1;
    st.SetSampleRate(96000);
    EXPECT_NE(st.driveFilter.a1, a1);
    EXPECT_EQ(st.colorState.z1, kept.z1);
    EXPECT_EQ(st.colorState.z2, kept.z2);
    for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()}) {
        st.SetSampleRate(bad);
        EXPECT_EQ(st.sampleRate, 96000.0f);
    }
    const BiquadSection before = st.colorFilter;
    st.SetColor(0.25f);
    EXPECT_NE(st.colorFilter.gain, before.gain);
    st.Process(in.data(), out.data(), 0);   // nothing happens
    EXPECT_EQ(st.colorState.z1, kept.z1);
}

TEST(BluesDrive, GainAtZeroSilencesTheOutput)
{
    CBRVBluesDriveGuitarDSP p(44100, 256);
    kit::RunMono(p, kit::Noise(4410, 0.8, 22));
    kit::SetReal(p, 0, 0);
    const auto out = kit::RunMono(p, kit::Noise(44100, 0.8, 23));
    EXPECT_EQ(p.leftStage->drive, 0.0f);
    EXPECT_LT(kit::PeakAbs(out, 22050), 1e-30f);
    EXPECT_GT(kit::PeakAbs(out, 0, 64), 1e-3f);
}

// After a loud burst the three sections decay into exact zeros (or normal
// values), never into subnormals that would make silence expensive.
TEST(BluesDrive, TailAfterABurstLeavesNoSubnormalState)
{
    auto isSubnormal = [](float v) { return v != 0 && std::fabs(v) < std::numeric_limits<float>::min(); };
    CBRVBluesDriveGuitarDSP p(44100, 256);
    const size_t burst = 4410;
    const auto in = kit::Burst(burst + 5 * 44100, burst);
    kit::RunMono(p, in);
    const CBluesDriveStage& s = *p.leftStage;
    for (float v : {s.highPassState.z1, s.highPassState.z2, s.driveState.z1, s.driveState.z2,
                    s.colorState.z1, s.colorState.z2})
        EXPECT_FALSE(isSubnormal(v)) << v;
}

// Small signals stay on the clipper's linear part: the chain is 70 Hz
// high-pass, 20 x drive, the gain stage, -1.11906, the colour filter, level.
TEST(BluesDrive, SmallSignalResponseFollowsTheChain)
{
    const double fs = 44100;
    CBRVBluesDriveGuitarDSP p(fs, 256);
    const double level = std::pow(10.0, -10 / 20.0);
    for (double f : {110.0, 1000.0, 3000.0}) {
        SCOPED_TRACE(testing::Message() << f << " Hz");
        const Complex zi = std::polar(1.0, -2 * M_PI * f / fs);
        const Complex want = UnscaledHighPass(70, f, fs) * 20.0 * 0.5 * DrivePrototype(0.5)(WarpedS(f, fs)) *
                             -1.11906 * ColorPrototype(0.5)(WarpedS(f, fs)) * (2.0 / (1.0 + zi)) * level;
        const kit::Tone t = kit::Response(p, f, 0.3, 0.3, 1e-4);
        EXPECT_LT(RelativeError(std::polar(t.amplitude, t.phase), want), 1e-4);
    }
}

// ---- output level ramp ----------------------------------------------------

float OutputGainAt(double level) { return float(std::pow(10.0, (level * 0.6 - 40) / 20)); }

void Block(CBRVBluesDriveGuitarDSP& p)
{
    kit::Run(p, {kit::Sine(440, 44100, 64, 0.3), kit::Sine(440, 44100, 64, 0.3)}, 64);
}

void ExpectLevels(CBRVBluesDriveGuitarDSP& p, std::initializer_list<double> levels)
{
    int block = 0;
    for (double level : levels) {
        Block(p);
        SCOPED_TRACE(testing::Message() << "block " << block++);
        EXPECT_NEAR(p.levelCurrent, level, 1e-4);
        EXPECT_NEAR(p.outputGain, OutputGainAt(level), 1e-6 * OutputGainAt(level));
        EXPECT_EQ(p.leftStage->outputGain, p.outputGain);
        EXPECT_EQ(p.rightStage->outputGain, p.outputGain);
    }
}

// The first blocks start from the default level itself: nothing glides in.
TEST(BluesDrive, FirstBlocksRunAtTheDefaultLevel)
{
    CBRVBluesDriveGuitarDSP p(44100, 64);
    EXPECT_EQ(p.levelCurrent, 50.0f);
    EXPECT_NEAR(p.outputGain, OutputGainAt(50), 1e-7);
    p.SetSampleRate(44100);   // as hosts do right after creation
    ExpectLevels(p, {50, 50, 50, 50});
    EXPECT_FALSE(p.rampPending);
}

// Settled at the default 50 %, then "Output" moved to 80 % and the first
// processed block taken.
class BluesRamp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExpectLevels(p, {50, 50, 50});
        kit::SetReal(p, 2, 80);
        ExpectLevels(p, {60});
    }
    CBRVBluesDriveGuitarDSP p{44100, 64};
};

TEST_F(BluesRamp, ReachesItsTargetInThreeProcessedBlocks)
{
    ExpectLevels(p, {65, 80, 80});
    EXPECT_FALSE(p.rampPending);
}

TEST_F(BluesRamp, ChangeMidRampRestartsFromTheLevelLastApplied)
{
    kit::SetReal(p, 2, 20);
    ExpectLevels(p, {60 - 40 / 3.0, 40, 20, 20});
}

TEST_F(BluesRamp, HoldsWhileSwitchedOff)
{
    p.SetParameter(kFootswitchKey, 1.0f);
    for (int i = 0; i < 4; ++i) {
        Block(p);
        EXPECT_EQ(p.levelCurrent, 60.0f);
        EXPECT_EQ(p.rampStep, 1);
    }
    p.SetParameter(kFootswitchKey, 0.0f);
    ExpectLevels(p, {65, 80, 80});
}

TEST_F(BluesRamp, FullUpdateReplacesTheStagesButKeepsTheRamp)
{
    ASSERT_NE(p.leftStage->colorState.z1, 0.0f);
    p.SetSampleRate(48000);
    p.UpdateParameters(true);
    EXPECT_EQ(p.leftStage->sampleRate, 48000.0f);
    for (const CBluesDriveStage* st : {p.leftStage.get(), p.rightStage.get()})
        for (const SectionState& s : {st->highPassState, st->driveState, st->colorState})
            EXPECT_TRUE(s.z1 == 0 && s.z2 == 0);
    EXPECT_EQ(p.levelStart, 50.0f);
    EXPECT_EQ(p.levelTarget, 80.0f);
    EXPECT_NEAR(p.levelCurrent, 65, 1e-4);
    ExpectLevels(p, {80, 80});
}

TEST(BluesDrive, KnobsReachTheStages)
{
    CBRVBluesDriveGuitarDSP p(44100, 64);
    p.LoadPresetByName("Full Drive");
    Block(p);
    EXPECT_EQ(p.drive, 0.85f);
    EXPECT_EQ(p.color, 0.12f);
    EXPECT_EQ(p.leftStage->drive, 0.85f);
    EXPECT_EQ(p.rightStage->color, 0.12f);
    EXPECT_EQ(p.levelTarget, 45.0f);
}

} // namespace
