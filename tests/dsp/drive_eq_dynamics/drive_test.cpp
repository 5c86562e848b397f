/*
 * Checks four drive pedals against two models written independently of their processing code.
 * LinearResponse gives the frequency response while nothing clips, and Reference computes the
 * samples one by one, with the same rounding to float, for comparison bit for bit. Further tests
 * cover the settled level under clipping and the decay to exact zero. The tests walk kPedals,
 * whose flags select the gain laws in both models. Parameters 0, 1 and 2 are passed to the models
 * as first, color and drive. A pedal that is used for more than one measurement needs Reset in
 * between, which must keep its parameters.
 */
#include "dsp/drive_eq_dynamics/DistortionBassDSP.h"
#include "dsp/drive_eq_dynamics/DistortionDSP.h"
#include "dsp/drive_eq_dynamics/OverDriveBassDSP.h"
#include "dsp/drive_eq_dynamics/OverDriveDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Complex = std::complex<double>;
const double kPi = 3.14159265358979323846;

// A pedal on the two-lane registers alone, as on a processor without the
// wider ones.
template <class P>
struct Narrow : P {
    // The flag is cleared after P's constructor has run and before any processing. The this-> is
    // required because wideLanes belongs to a base that depends on the template parameter.
    explicit Narrow(double fs) : P(fs, 256) { this->wideLanes = false; }
};

// The two flags choose the gain laws and the cabinet curve in both models. The factories return a
// new object that the caller owns; the tests put it into a unique_ptr at once.
struct Pedal {
    const char* name;
    bool overdrive;
    bool bass;
    std::function<CBRVDSPAlgInterface*(double)> make;
    std::function<CBRVDSPAlgInterface*(double)> makeNarrow;
};

template <class P>
Pedal Make(const char* name, bool overdrive, bool bass)
{
    return {name, overdrive, bass, [](double fs) { return new P(fs, 256); },
            [](double fs) { return new Narrow<P>(fs); }};
}

const Pedal kPedals[] = {
    Make<CBRVDistortionDSP>("distortion", false, false),
    Make<CBRVDistortionBassDSP>("bass distortion", false, true),
    Make<CBRVOverDriveDSP>("overdrive", true, false),
    Make<CBRVOverDriveBassDSP>("bass overdrive", true, true),
};

// Amplitude ratio, not power: 20 dB gives 10.
double FromDb(double db) { return std::pow(10.0, db / 20.0); }

// The gains each pedal should apply, in dB, written from the pedals' level tables.
double DriveDb(const Pedal& p, double d) { return p.overdrive ? 10 + 0.55 * d : 20 + 0.4 * d; }
// Without bass, first is an output level and dry is 0. With bass, it is a mix: below 50 the wet
// gain rises while dry holds, from 50 on wet holds while dry falls. The branches meet at 50, where
// the bass distortion has -40 + 0.5 * 50 = -15 dB on both sides.
void OutputGains(const Pedal& p, double first, double* wet, double* dry)
{
    if (!p.bass) {
        *wet = FromDb(p.overdrive ? -60 + 0.5 * first : -40 + 0.25 * first);
        *dry = 0;
    } else if (!p.overdrive) {
        *wet = FromDb(first < 50 ? -40 + 0.5 * first : -15) / 5;
        *dry = 3 * FromDb(first < 50 ? -15 : -40 + 0.5 * (100 - first));
    } else {
        *wet = 0.25 * FromDb(first < 50 ? -60 + first : -10);
        *dry = 2 * FromDb(first < 50 ? -10 : -60 + (100 - first));
    }
}

// Uses the pedals' own band designer, so LinearResponse tests how the bands are combined, not
// their design. The coefficients b1 and b2 are relative to b0, which therefore multiplies the
// whole numerator.
Complex BandResponse(const DriveEQBand& band, Complex z1, float fs)
{
    DriveEQFilter c;
    designDriveEQBand(band, c, fs);
    return double(c.b0) * (1.0 + double(c.b1) * z1 + double(c.b2) * z1 * z1) /
           (1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1);
}

Complex CurveResponse(const DriveEQBand (&bands)[4], Complex z1, float fs)
{
    Complex h = 1;
    for (const DriveEQBand& b : bands)
        h *= BandResponse(b, z1, fs);
    return h;
}

// Small-signal response of a drive pedal, where nothing clips: drive, pre-EQ,
// the loop of three Butterworth low-passes (from the analogue prototype) with
// 0.82 of the fractionally delayed output fed back, level or mix, cabinet.
Complex LinearResponse(const Pedal& p, double first, double color, double drive, double hz,
                       double fs)
{
    // The bands are written out here, whereas Reference reads kDriveEQCurves, so a changed table
    // entry can show up as a mismatch in this model.
    const DriveEQBand pre[4] = {{2, 40, -240, 0, 0}, {1, 68, -240, 2, 0}, {1, 68, -240, 2, 0},
                                {1, 68, -240, 2, 0}};
    const DriveEQBand cabDistortion[4] = {{4, 200, 85, 0, 0}, {1, 1625, -49, 10, 0},
                                          {1, 5383, 136, 5, 0}, {1, 11776, 203, 5, 0}};
    const DriveEQBand cabOverdrive[4] = {{4, 100, 84, 0, 0}, {1, 1625, -49, 10, 0},
                                         {1, 5383, 136, 5, 0}, {1, 11246, 191, 5, 0}};
    const Complex z1 = std::polar(1.0, -2.0 * kPi * hz / fs);

    // Color 100 asks for 6000 Hz, but at a rate of 11025 the limit is 4961.25 Hz. Without the
    // limit the corner could reach half the rate, where the tangent below has its pole.
    const double corner = std::min(3000 + 30 * color, 0.45 * fs);
    // Bilinear transform with the corner prewarped: at hz equal to corner, s is exactly i, each
    // low-pass is down 3 dB and the three together about 9 dB.
    const Complex s(0.0, std::tan(kPi * hz / fs) / std::tan(kPi * corner / fs));
    const Complex tone = std::pow(1.0 / (s * s + std::sqrt(2.0) * s + 1.0), 3);

    // At 44100 the delay is 1.378 samples, so the taps one and two samples back weigh 0.622 and
    // 0.378. At 192000 the ratio of 6 is held at 3, which leaves no fraction.
    const double delay = std::clamp(fs / 32000, 1.0, 3.0);
    const int n = int(delay);
    const double frac = delay - n;
    const Complex delayed = (1 - frac) * std::pow(z1, n) + frac * std::pow(z1, n + 1);
    // Closed form of the feedback loop. The factor is widened from float to match the constant in
    // the loop. At DC, tone and delayed are both 1, so the loop gain is 1 / 0.18, about 5.56.
    const Complex loop = tone / (1.0 - double(0.82f) * tone * delayed);

    double wet, dry;
    OutputGains(p, first, &wet, &dry);
    const Complex driven = FromDb(DriveDb(p, drive)) * CurveResponse(pre, z1, float(fs)) * loop;
    const auto& cabinet = p.overdrive ? cabOverdrive : cabDistortion;
    // The dry path skips drive, pre-EQ and loop, but goes through the cabinet together with the
    // wet path.
    return (wet * driven + dry) * CurveResponse(cabinet, z1, float(fs));
}

TEST(DrivePedals, SmallSignalsFollowTheLinearModel)
{
    // The values 49.9 and 50 sit on either side of the switch in the bass pedals' mix law.
    const struct {
        double rate, first, color, drive;
    } settings[] = {
        {44100, 0, 0, 0},     {44100, 100, 100, 100}, {44100, 49.9, 45, 90}, {44100, 50, 45, 90},
        {44100, 74, 20, 60},  {32000, 69, 45, 90},    {96000, 30, 70, 40},   {192000, 80, 100, 10},
        // Low rates put the tone corner at its 0.45 x rate limit.
        {11025, 100, 100, 50}, {8000, 60, 30, 100},
    };
    for (const Pedal& p : kPedals) {
        for (const auto& s : settings) {
            std::unique_ptr<CBRVDSPAlgInterface> alg(p.make(s.rate));
            kit::SetReal(*alg, 0, s.first);
            kit::SetReal(*alg, 1, s.color);
            kit::SetReal(*alg, 2, s.drive);
            for (double hz : {300.0, 1000.0, 2500.0, 4500.0, 7000.0, 12000.0}) {
                // At 8000 Hz the limit is 3600 Hz, so only 300, 1000 and 2500 Hz are probed.
                if (hz >= 0.45 * s.rate)
                    continue;
                SCOPED_TRACE(::testing::Message() << p.name << " @" << s.rate << " (" << s.first
                                                  << ", " << s.color << ", " << s.drive << ") "
                                                  << hz << " Hz");
                // Clears the tail of the previous probe; the parameters set above have to survive
                // it.
                alg->Reset();
                // The probe of 1e-5 keeps the drive stage linear: the highest drive, 65 dB or
                // about 1778 times, brings it only to about 0.018, far below the clip level of 1.
                const double measured = kit::Response(*alg, hz, 0.3, 0.2, 1e-5).amplitude;
                const double expected =
                    std::abs(LinearResponse(p, s.first, s.color, s.drive, hz, s.rate));
                EXPECT_NEAR(kit::ToDb(measured), kit::ToDb(expected), 0.05);
            }
        }
    }
}

// The pedals' block as their description runs it, over one block: float
// gains from the level laws, the pre-EQ, the clipper in the 0.82 loop, three
// tone stages and the cabinet, every stage with its gain at its output.
struct Reference {
    // Held by reference, so the Pedal must outlive this object; the rows of kPedals do.
    const Pedal& p;
    double first, color, drive;

    // Transposed direct form II with b0 moved to the output. The sums are formed in double and
    // rounded to float once per assignment; another grouping could change the last bits.
    static float Stage(const DriveEQFilter& k, float* s, float x)
    {
        float w = float(double(x) + s[0]);
        // Flushing subnormal values lets the state reach exact zero: with zero input, a flushed w
        // moves s[1] into s[0] and clears s[1].
        if (std::fpclassify(w) != FP_NORMAL)
            w = 0;
        // Needs the old s[1], so it must come before the next assignment.
        s[0] = float(double(k.b1) * x + s[1] - double(k.a1) * w);
        s[1] = float(double(k.b2) * x - double(k.a2) * w);
        const float y = float(double(k.b0) * w);
        return std::fpclassify(y) == FP_NORMAL ? y : 0.0f;
    }

    kit::Stereo Run(const kit::Stereo& in, float fs) const
    {
        // The same law as DriveDb, with the exponent in tenths of a dB over 200: an overdrive at
        // 90 gives 595 / 200 = 2.975, which is 59.5 dB. The form matters here, because the rounded
        // float has to match exactly.
        const float driveGain = float(p.overdrive ? std::pow(10.0, (5.5 * drive + 100) / 200)
                                                  : std::pow(10.0, (4 * drive + 200) / 200));
        float wet, dry = 0;
        const double m = first;
        if (!p.bass)
            wet = float(p.overdrive ? std::pow(10.0, (5 * m - 600) / 200)
                                    : std::pow(10.0, (2.5 * m - 400) / 200));
        else if (!p.overdrive) {
            // At 40 the exponent is (200 - 400) / 200 = -1, so wet is 0.1 / 5 = 0.02, as in
            // OutputGains.
            wet = float(m < 50 ? std::pow(10.0, (5 * m - 400) / 200) / 5 : std::pow(10.0, -0.75) / 5);
            dry = float(m < 50 ? 3 * std::pow(10.0, -0.75)
                               : 3 * std::pow(10.0, (5 * (100 - m) - 400) / 200));
        } else {
            wet = float(m < 50 ? 0.25 * std::pow(10.0, (10 * m - 600) / 200) : 0.25 * std::pow(10.0, -0.5));
            dry = float(m < 50 ? 2 * std::pow(10.0, -0.5)
                               : 2 * std::pow(10.0, (10 * (100 - m) - 600) / 200));
        }
        // The shortened pi is part of the bit-exact result. There is no 0.45 limit here, so this
        // model holds only where the corner stays below it, as at the rates of 44100 and above
        // used with it.
        const double K = std::tan(3.14159265 * (3000 + 30 * color) / double(fs));
        const double N = 1 + std::sqrt(2.0) * K + K * K;
        DriveEQFilter tone;
        // A double zero at half the rate. With b0 = K * K / N the gain at DC is 1, since 1 + a1 +
        // a2 equals 4 * K * K / N.
        tone.b1 = 2;
        tone.b2 = 1;
        tone.a1 = float(2 * (K * K - 1) / N);
        tone.a2 = float((1 - std::sqrt(2.0) * K + K * K) / N);
        tone.b0 = float(K * K / N);
        DriveEQFilter pre[4], cab[4];
        for (int b = 0; b < 4; ++b) {
            designDriveEQBand(kDriveEQCurves[kDrivePreEQCurve].bands[b], pre[b], fs);
            designDriveEQBand(kDriveEQCurves[p.overdrive ? kOverdriveCabinetCurve
                                                         : kDistortionCabinetCurve].bands[b],
                              cab[b], fs);
        }
        const double r = std::clamp(double(fs) / 32000, 1.0, 3.0);
        const int n = int(r);
        const float farW = float(r - n), nearW = float(1 - (r - n));

        kit::Stereo out = in;
        // The read slot stays n samples behind the write slot: n of 1, 2 or 3 starts it at 2, 1 or
        // 0. For n = 3 both are the same slot, which works because the loop reads before it
        // writes. Neither index is reset for the second channel; only their distance matters, as
        // the ring starts at zero.
        int write = 0, read = (3 - n) % 3;
        for (int c = 0; c < 2; ++c) {
            const std::vector<float>& x = c == 0 ? in.left : in.right;
            std::vector<float>& y = c == 0 ? out.left : out.right;
            float ring[3] = {}, toneState[3][2] = {}, preState[4][2] = {}, cabState[4][2] = {};
            for (size_t i = 0; i < x.size(); ++i) {
                float v = float(double(driveGain) * x[i]);
                for (int b = 0; b < 4; ++b)
                    v = Stage(pre[b], preState[b], v);
                const double nearer = double(nearW) * ring[read];
                // Two slots on, modulo 3, is one slot back, the sample n + 1 steps old. For n = 3
                // the ring no longer holds that sample, but farW is then 0.
                const double farther = double(farW) * ring[(read + 2) % 3];
                // The overdrive clips before the feedback is added, so its loop can exceed 1; the
                // distortion clips the sum, which keeps the tone filter's input within -1..1.
                if (p.overdrive)
                    v = float(double(std::clamp(v, -1.0f, 1.0f)) + nearer + farther);
                else
                    v = std::clamp(float(double(v) + nearer + farther), -1.0f, 1.0f);
                for (auto& s : toneState)
                    v = Stage(tone, s, v);
                // The factor is applied and rounded when storing, before the tap weights, and this
                // order affects the last bits.
                ring[write] = 0.82f * v;
                write = (write + 1) % 3;
                read = (read + 1) % 3;
                // The dry part takes the raw input, before the drive gain, and both products are
                // rounded together once.
                float o = float(double(wet) * v + double(dry) * x[i]);
                for (int b = 0; b < 4; ++b)
                    o = Stage(cab[b], cabState[b], o);
                y[i] = o;
            }
        }
        return out;
    }
};

TEST(DrivePedals, OutputMatchesTheDescribedBlockBitForBit)
{
    const struct {
        double first, color, drive;
    } settings[] = {{69, 45, 90}, {74, 45, 80}, {40, 90, 35}, {94, 40, 13}, {50, 100, 0}};
    // The loop delay is one, two and three samples.
    for (float fs : {44100.0f, 88200.0f, 96000.0f}) {
        const size_t frames = size_t(fs / 4);
        kit::Stereo in{kit::GuitarLike(fs, frames), kit::Noise(frames, 0.4, 5)};
        for (const Pedal& p : kPedals) {
            for (const auto& s : settings) {
                const kit::Stereo want = Reference{p, s.first, s.color, s.drive}.Run(in, fs);
                // Both register widths must give the same bits as the one reference.
                for (bool narrow : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << p.name << " @" << fs << " (" << s.first << ", "
                                                      << s.color << ", " << s.drive << ")"
                                                      << (narrow ? " narrow" : ""));
                    std::unique_ptr<CBRVDSPAlgInterface> alg(narrow ? p.makeNarrow(fs) : p.make(fs));
                    kit::SetReal(*alg, 0, s.first);
                    kit::SetReal(*alg, 1, s.color);
                    kit::SetReal(*alg, 2, s.drive);
                    const kit::Stereo got = kit::Run(*alg, in, int(frames)).out;
                    // Comparing bytes is stricter than comparing floats: it also tells 0 from -0.
                    ASSERT_EQ(0, std::memcmp(got.left.data(), want.left.data(), frames * sizeof(float)));
                    ASSERT_EQ(0, std::memcmp(got.right.data(), want.right.data(), frames * sizeof(float)));
                }
            }
        }
    }
}

// Silence into an engine at rest may skip the work, so the output has to be
// the described block's across the changes between sound and silence, in
// blocks of any size; a NaN among the zeros still runs through.
TEST(DrivePedals, SilenceAndSoundAfterItMatchTheDescribedBlock)
{
    const float fs = 44100.0f;
    const size_t quiet = 4410, sound = size_t(fs / 4), rest = size_t(fs * 6);
    std::vector<float> guitar = kit::GuitarLike(fs, sound);
    kit::Stereo in;
    // Builds silence, sound, a six-second rest and sound again. The length alone tells them apart,
    // so quiet and rest must differ from sound. A silent part inserts an empty range and gets its
    // zeros from resize.
    for (size_t length : {quiet, sound, rest, sound}) {
        const bool loud = length == sound;
        in.left.insert(in.left.end(), loud ? guitar.begin() : guitar.end(), guitar.end());
        in.left.resize(in.left.size() + (loud ? 0 : length), 0.0f);
    }
    in.right = in.left;
    std::reverse(guitar.begin(), guitar.end());
    // Only the first burst differs between the channels; the second is the same in both.
    std::copy(guitar.begin(), guitar.end(), in.right.begin() + quiet);
    const size_t frames = in.left.size();
    for (const Pedal& p : kPedals) {
        std::unique_ptr<CBRVDSPAlgInterface> alg(p.make(fs));
        // The pedal plays at its default settings, which are read back so that the reference runs
        // with the same values.
        const auto first = alg->GetParameter(ParamKey(0))->GetValue();
        const auto color = alg->GetParameter(ParamKey(1))->GetValue();
        const auto drive = alg->GetParameter(ParamKey(2))->GetValue();
        // The decay meets subnormal numbers, which the processing frame flushes.
        kit::Stereo want;
        kit::WithFlushToZero([&] { want = Reference{p, first, color, drive}.Run(in, fs); });
        // Neither size divides the 4410 opening zeros, so the sound starts inside a block, 58
        // frames in for blocks of 64. A decision to skip a block must look at all of its samples.
        for (int block : {64, 1000}) {
            SCOPED_TRACE(::testing::Message() << p.name << ", blocks of " << block);
            alg->Reset();
            const kit::Stereo got = kit::Run(*alg, in, block).out;
            ASSERT_EQ(0, std::memcmp(got.left.data(), want.left.data(), frames * sizeof(float)));
            ASSERT_EQ(0, std::memcmp(got.right.data(), want.right.data(), frames * sizeof(float)));
        }

        SCOPED_TRACE(p.name);
        alg->Reset();
        kit::Stereo nan{kit::Silence(256), kit::Silence(256)};
        // A NaN compares unequal to everything and fails any ordering test, so a silence check
        // built on thresholds could miss it and output zeros.
        nan.left[100] = std::numeric_limits<float>::quiet_NaN();
        const kit::Stereo out = kit::Run(*alg, nan, 256).out;
        EXPECT_FALSE(kit::AllFinite(out.left));
    }
}

// A loud constant input clips to 1; the distortion pair feeds that to the
// tone filter, the overdrive pair adds 0.82 of the tone output after the
// clipper, which settles at 1 / (1 - 0.82). Only the cabinet's low shelf acts
// at DC.
TEST(DrivePedals, ClippedLevelSettlesAsTheLoopDictates)
{
    for (const Pedal& p : kPedals) {
        SCOPED_TRACE(p.name);
        // Color and drive stay at their defaults. The pre-EQ shelf takes 24 dB off DC, so the
        // overdrive pair needs about 30 dB of drive, a setting near 36.4, for an input of 0.5 to
        // clip.
        std::unique_ptr<CBRVDSPAlgInterface> alg(p.make(44100));
        const double first = alg->GetParameter(ParamKey(0))->GetValue();
        double wet, dry;
        OutputGains(p, first, &wet, &dry);
        const double loopLevel = p.overdrive ? 1.0 / (1.0 - double(0.82f)) : 1.0;
        const double cabinetDc = FromDb(p.overdrive ? 8.4 : 8.5);
        // The dry path is not clipped and carries the input level of 0.5.
        const double expected = (wet * loopLevel + dry * 0.5) * cabinetDc;
        auto out = kit::RunMono(*alg, kit::Dc(0.5f, 44100 * 2));
        // Float coefficients leave the loop's DC gain a few 1e-5 off.
        EXPECT_NEAR(out.back() / expected, 1.0, 1e-3);
    }
}

TEST(DrivePedals, SilenceStaysExactZeroAndSoundDecaysToIt)
{
    for (const Pedal& p : kPedals) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<CBRVDSPAlgInterface> alg(p.make(44100));
        // The same object then plays the burst, so the sound also starts after a silent stretch.
        auto quiet = kit::RunMono(*alg, kit::Silence(4096));
        EXPECT_EQ(kit::PeakAbs(quiet), 0.0f);

        const size_t frames = 44100 * 6;
        auto out = kit::RunMono(*alg, kit::Burst(frames, 44100 / 4, 0.8));
        for (size_t n = 0; n < frames; ++n)
            ASSERT_TRUE(out[n] == 0.0f || std::fpclassify(out[n]) == FP_NORMAL) << n;
        // The last second begins about 4.75 seconds after the burst ends, and by then the feedback
        // loop and the filters must have died out completely.
        EXPECT_EQ(kit::PeakAbs(out, frames - 44100), 0.0f);
    }
}

} // namespace
