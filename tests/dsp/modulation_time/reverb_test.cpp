#include "core/BiquadFilter.h"
#include "dsp/modulation_time/ReverbDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>

namespace {

enum { kMix, kDecay, kColor, kMode };
enum { kSmallRoom, kBigRoom, kHall, kLongHall, kSpring, kVerb, kTunnel };

std::unique_ptr<CBRVReverbDSP> Make(double rate = 44100)
{
    auto r = std::make_unique<CBRVReverbDSP>(rate, 256);
    r->fullUpdateNeeded = true;
    return r;
}

void Configure(CBRVReverbDSP& r, double mix, double decay, double color, int mode)
{
    kit::SetReal(r, kMix, mix);
    kit::SetReal(r, kDecay, decay);
    kit::SetReal(r, kColor, color);
    kit::SetReal(r, kMode, mode);
    kit::Run(r, {kit::Silence(1), kit::Silence(1)}, 1);
}

// Samples from the write position back to a read position.
int32_t Behind(const CBRVReverbDSP& r, int32_t position)
{
    return (r.writeIndex - position + r.lineSize) % r.lineSize;
}

size_t FirstAbove(const std::vector<float>& x, float threshold)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::fabs(x[n]) > threshold)
            return n;
    return x.size();
}

TEST(Reverb, LineSizesFollowTheSampleRate)
{
    struct Case { double rate; int32_t preDelay, comb, rightComb, lastComb, allpass, rightAllpass, diffuser; };
    const Case cases[] = {
        {44100, 22051, 1116, 1139, 1617, 556, 579, 65},
        {48000, 24001, 1214, 1239, 1760, 605, 630, 70},
        {96000, 48001, 2429, 2479, 3520, 1210, 1260, 141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto r = Make(c.rate);
        kit::Run(*r, {kit::Silence(1), kit::Silence(1)}, 1);
        EXPECT_EQ(r->lineSize, c.preDelay);
        EXPECT_EQ(r->leftCombs[0].lineSize, c.comb);
        EXPECT_EQ(r->rightCombs[0].lineSize, c.rightComb);
        EXPECT_EQ(r->leftCombs[7].lineSize, c.lastComb);
        EXPECT_EQ(r->leftAllpasses[0].lineSize, c.allpass);
        EXPECT_EQ(r->rightAllpasses[0].lineSize, c.rightAllpass);
        EXPECT_EQ(r->diffuserLength, c.diffuser);
        for (const auto& d : r->diffusers)
            EXPECT_EQ(d.lineSize, c.diffuser);
    }
}

// "Default" at 44100 Hz: Small Room at "Decay" 61, "Mix" 42.
TEST(Reverb, DefaultDerivedValues)
{
    auto r = Make(44100);
    kit::Run(*r, {kit::Silence(1), kit::Silence(1)}, 1);
    const double wet = 42.0 / 50;
    EXPECT_EQ(r->dryGain, 1.0f);
    EXPECT_NEAR(r->reflectionGain, std::pow(10.0, -0.1635) * wet, 1e-7);
    EXPECT_NEAR(r->wet1, wet * std::pow(10.0, -1.2465) * 0.1, 1e-8);
    EXPECT_EQ(r->wet2, 0.0f);
    EXPECT_FLOAT_EQ(r->leftCombs[3].feedback, 0.722f);
    EXPECT_FLOAT_EQ(r->rightCombs[5].damp1, 0.2f);
    EXPECT_FLOAT_EQ(r->rightCombs[5].damp2, 0.8f);
    EXPECT_FLOAT_EQ(r->diffusers[0].coefficient, 0.58f);
    EXPECT_FLOAT_EQ(r->diffusers[2].coefficient, 0.72f);
    EXPECT_FLOAT_EQ(r->leftAllpasses[2].coefficient, 0.5f);
    // The taps read about one sample short of the pattern's delays times the
    // spacing 0.7515 (the index is truncated, then moved up one); the tail's
    // input is taken 2609.58 samples behind, truncated.
    const int leftDelays[] = {1658, 1258, 1587, 2306, 2699, 3354, 3748, 4002, 4395, 5050, 5444};
    const int rightDelays[] = {1905, 793, 1658, 2052, 2954, 3100, 3601, 4148, 4650, 4796, 5844};
    for (int k = 0; k < CBRVReverbDSP::kTaps; ++k) {
        EXPECT_NEAR(Behind(*r, r->leftTaps[k]), leftDelays[k] * 0.7515 - 1, 1.0) << k;
        EXPECT_NEAR(Behind(*r, r->rightTaps[k]), rightDelays[k] * 0.7515 - 1, 1.0) << k;
    }
    EXPECT_NEAR(Behind(*r, r->preDelayIndex), 2609.58, 1.0);
    EXPECT_NEAR(r->leftCrossGains[0], 0.2661 * -0.40, 1e-7);
    EXPECT_NEAR(r->leftCrossGains[1], -0.2661 * 0.64, 1e-7);
    EXPECT_NEAR(r->rightCrossGains[1], 0.2661 * 0.77, 1e-7);
}

TEST(Reverb, RoomLevelsAndWidth)
{
    struct Case { const char* preset; double reflection, tail, width; };
    const Case cases[] = {
        {"No Early", std::pow(10.0, -5.0) * 0.62, std::pow(10.0, -1095 / 2000.0) * 0.062, 0.90},
        {"Spring verb", std::pow(10.0, -2081 / 2000.0) * 0.62, std::pow(10.0, -1461 / 2000.0) * 0.062, 0.72},
        {"Big room", std::pow(10.0, -1061 / 2000.0), std::pow(10.0, -1095 / 2000.0) * 0.1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        auto r = Make(44100);
        r->LoadPresetByName(c.preset);
        kit::Run(*r, {kit::Silence(1), kit::Silence(1)}, 1);
        EXPECT_NEAR(r->reflectionGain, c.reflection, 1e-6 * c.reflection);
        EXPECT_NEAR(r->wet1 + r->wet2, c.tail, 1e-6);
        EXPECT_NEAR(r->wet1 - r->wet2, c.tail * c.width, 1e-6);
    }
}

// Each side hears its own reflections directly and the other side's only
// through a diffuser, whose direct path is taken out: the right input's
// earliest reflection (793 x spacing) reaches the right output at once and
// the left output one diffuser length later.
TEST(Reverb, CrossReflectionsArriveDiffused)
{
    auto r = Make(44100);
    kit::Run(*r, {kit::Silence(1), kit::Silence(1)}, 1);
    kit::Stereo in{kit::Silence(3000), kit::Silence(3000)};
    in.left[0] = in.right[0] = 1;
    auto out = kit::Run(*r, in, 256);
    std::vector<float> wetL(out.out.left.begin() + 1, out.out.left.end());
    std::vector<float> wetR(out.out.right.begin() + 1, out.out.right.end());
    const double earliest = 793 * 0.7515;
    EXPECT_NEAR(double(FirstAbove(wetR, 1e-5f) + 1), earliest - 1, 1.0);
    EXPECT_NEAR(double(FirstAbove(wetL, 1e-5f) + 1), earliest - 1 + 65, 1.0);
}

TEST(Reverb, MixCrossfadesDryAndWet)
{
    const kit::Stereo in{kit::Noise(20000, 0.5, 1), kit::Noise(20000, 0.5, 2)};
    auto run = [&](double mix) {
        auto r = Make(44100);
        Configure(*r, mix, 70, 20, kHall);
        return kit::Run(*r, in, 256).out;
    };
    const kit::Stereo none = run(0), quarter = run(25), half = run(50), most = run(75), all = run(100);
    EXPECT_EQ(none.left, in.left);
    EXPECT_EQ(none.right, in.right);
    EXPECT_EQ(all.left[0], 0.0f);   // no dry part, and no reflection yet
    double worst = 0;
    for (size_t n = 0; n < in.left.size(); ++n) {
        const double x = in.left[n];
        worst = std::max(worst, std::fabs(half.left[n] - all.left[n] - x));            // dry 1 - 0
        worst = std::max(worst, std::fabs(most.left[n] - all.left[n] - 0.5 * x));      // dry 0.5
        worst = std::max(worst, std::fabs((quarter.left[n] - x) - 0.5 * (half.left[n] - x)));  // wet 0.5
    }
    EXPECT_LT(worst, 2e-6);
    EXPECT_GT(kit::Rms(all.left, 10000), 0.01);
}

double Slope(const std::vector<double>& t, const std::vector<double>& y)
{
    double mt = 0, my = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        mt += t[i];
        my += y[i];
    }
    mt /= double(t.size());
    my /= double(t.size());
    double num = 0, den = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        num += (t[i] - mt) * (y[i] - my);
        den += (t[i] - mt) * (t[i] - mt);
    }
    return num / den;
}

// The tail's decay below 400 Hz against the combs: each comb of L samples
// loses 20 log10(feedback) dB per pass, the eight together decay as the sum
// of their exponentials. Full decay stays stable in every room, and a longer
// "Decay" never shortens the tail.
TEST(Reverb, TailDecaysAtTheCombRateInEveryRoom)
{
    const double rate = 44100;
    for (int mode = kSmallRoom; mode <= kTunnel; ++mode) {
        double previous = -1e9;
        for (double decay : {0.0, 50.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << "room " << mode << ", decay " << decay);
            auto r = Make(rate);
            Configure(*r, 100, decay, 0, mode);
            const double feedback = r->leftCombs[0].feedback;
            ASSERT_LT(feedback, 1.0);
            std::vector<double> combRates;   // dB per second
            for (const auto& c : r->leftCombs)
                combRates.push_back(20 * std::log10(feedback) * rate / c.lineSize);

            const auto burst = kit::Burst(size_t(5 * rate), size_t(0.1 * rate), 0.5);
            auto out = kit::Run(*r, {burst, burst}, 256).out.left;
            ASSERT_TRUE(kit::AllFinite(out));
            CBiquadFilter lowPass[2];
            for (auto& f : lowPass) {
                f.SetSampleRate(float(rate));
                f.DesignLowPass(400, true);
            }
            for (float& y : out)
                y = lowPass[1].ProcessSample(lowPass[0].ProcessSample(y));

            // From 0.5 s over 80 dB of the slowest comb, at most 4 s.
            const double end = std::min(4.0, 0.5 + 80 / std::fabs(combRates.back()));
            std::vector<double> t, measured, model;
            for (double s = 0.5; s + 0.1 <= end; s += 0.1) {
                t.push_back(s + 0.05);
                measured.push_back(kit::ToDb(kit::Rms(out, size_t(s * rate), size_t(0.1 * rate))));
                double energy = 0;
                for (double cr : combRates)
                    energy += std::pow(10.0, cr * (s + 0.05) / 10);
                model.push_back(10 * std::log10(energy));
            }
            const double slope = Slope(t, measured), expected = Slope(t, model);
            EXPECT_LT(slope, 0.0);
            EXPECT_NEAR(slope / expected, 1.0, 0.06) << slope << " dB/s against " << expected;
            EXPECT_GE(slope, previous - 0.05 * std::fabs(previous));
            previous = slope;
        }
    }
}

// |H| of a section at z = e^{jw} from its coefficients.
double GainDb(const CBiquadFilter& f, double freq, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * freq / rate);
    const auto h = double(f.g) * (1.0 + double(f.b1) * z1 + double(f.b2) * z1 * z1) /
                   (1.0 + double(f.a1) * z1 + double(f.a2) * z1 * z1);
    return 20 * std::log10(std::abs(h));
}

// "Color" moves every shelf's high-frequency gain by up to 9 dB either way.
TEST(Reverb, ColorTiltsEveryShelfByNineDb)
{
    const double rate = 44100;
    struct Room { int mode; double reflectionDb, tailDb; };
    for (const Room& room : {Room{kSmallRoom, -7.1, -8.1}, Room{kBigRoom, -8.1, 0.0}, Room{kSpring, -12, -12}}) {
        for (double color : {-100.0, 0.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << "room " << room.mode << ", color " << color);
            auto r = Make(rate);
            Configure(*r, 50, 50, color, room.mode);
            const double tilt = color * 9 / 100;
            for (const CBiquadFilter* f : {&r->leftReflectionShelf, &r->rightReflectionShelf}) {
                EXPECT_NEAR(GainDb(*f, rate / 2, rate), room.reflectionDb + tilt, 1e-3);
                EXPECT_NEAR(GainDb(*f, 0, rate), 0.0, 1e-3);
            }
            for (const CBiquadFilter* f : {&r->leftTailShelf, &r->rightTailShelf}) {
                EXPECT_NEAR(GainDb(*f, rate / 2, rate), room.tailDb + tilt, 1e-3);
                EXPECT_NEAR(GainDb(*f, 0, rate), 0.0, 1e-3);
            }
        }
    }
}

// Well above the shelves the whole wet sound moves by the tilt.
TEST(Reverb, ColorShiftsTheWetHighsByNineDb)
{
    const double rate = 96000, f = 30000;
    auto level = [&](double color) {
        auto r = Make(rate);
        Configure(*r, 100, 50, color, kSmallRoom);
        auto x = kit::Sine(f, rate, size_t(2 * rate), 0.5);
        auto y = kit::Run(*r, {x, x}, 256).out.left;
        return kit::MeasureTone(y, f, rate, size_t(rate), size_t(rate)).amplitude;
    };
    const double flat = level(0);
    EXPECT_NEAR(kit::ToDb(level(100) / flat), 9.0, 0.3);
    EXPECT_NEAR(kit::ToDb(level(-100) / flat), -9.0, 0.3);
}

// After any music, a reset and a full recomputation (as after a bad block or
// a new sample rate) leave exactly a fresh reverb: the taps, which truncate
// their distance from the write index, included.
TEST(Reverb, FullRecomputationStartsLikeAFreshReverb)
{
    const kit::Stereo before{kit::Noise(11111, 0.5, 3), kit::Noise(11111, 0.5, 4)};
    const kit::Stereo music{kit::Noise(44100, 0.5, 5), kit::Noise(44100, 0.5, 6)};
    for (int preset : {0, 2, 4, 5, 8}) {
        SCOPED_TRACE(preset);
        auto fresh = Make(44100), used = Make(44100);
        fresh->LoadPreset(preset);
        used->LoadPreset(preset);
        kit::Run(*used, before, 256);
        used->Reset();
        used->fullUpdateNeeded = true;
        const auto expected = kit::Run(*fresh, music, 256).out;
        const auto got = kit::Run(*used, music, 256).out;
        EXPECT_EQ(got.left, expected.left);
        EXPECT_EQ(got.right, expected.right);
    }
}

TEST(Reverb, SwitchingOffClearsTheRoom)
{
    auto r = Make(44100);
    Configure(*r, 100, 100, 0, kLongHall);
    kit::Run(*r, {kit::Noise(20000, 0.5, 3), kit::Noise(20000, 0.5, 4)}, 256);
    r->SetParameter(kFootswitchKey, 1.0f);
    kit::Run(*r, {kit::Noise(64, 0.5, 5), kit::Noise(64, 0.5, 6)}, 64);
    r->SetParameter(kFootswitchKey, 0.0f);
    auto out = kit::Run(*r, {kit::Silence(20000), kit::Silence(20000)}, 256);
    EXPECT_EQ(kit::PeakAbs(out.out.left), 0.0f);
    EXPECT_EQ(kit::PeakAbs(out.out.right), 0.0f);
}

// At 22050 Hz the Long Hall's tail shelf (11678 Hz) lies above half the rate:
// the shelves keep the frequency they had.
TEST(Reverb, ShelfAboveHalfTheRateKeepsItsFrequency)
{
    auto r = Make(22050);
    Configure(*r, 50, 50, 0, kSmallRoom);
    Configure(*r, 50, 50, 0, kLongHall);
    EXPECT_EQ(r->leftTailShelf.frequency, 3140.0f);
    EXPECT_EQ(r->leftReflectionShelf.frequency, 10984.0f);
    auto out = kit::Run(*r, {kit::Noise(22050, 0.5, 7), kit::Noise(22050, 0.5, 8)}, 256);
    EXPECT_TRUE(kit::AllFinite(out.out.left));
    EXPECT_TRUE(kit::AllFinite(out.out.right));
}

// Lines too large to have (an absurd sample rate) count as a failed
// allocation: the reverb keeps the lines it has, or passes its input through
// when it never had any.
TEST(Reverb, FailedAllocationKeepsTheLinesOrPassesThrough)
{
    const kit::Stereo in{kit::Noise(8000, 0.5, 9), kit::Noise(8000, 0.5, 10)};
    // At 1e20 Hz even the lengths leave the 32-bit range.
    for (double rate : {1e12, 1e20}) {
        auto fresh = Make(rate);
        auto passed = kit::Run(*fresh, in, 256);
        EXPECT_EQ(passed.out.left, in.left) << rate;
        EXPECT_EQ(passed.out.right, in.right) << rate;
    }

    auto r = Make(44100);
    kit::Run(*r, {kit::Silence(1), kit::Silence(1)}, 1);
    float* const line = r->lines[CBRVReverbDSP::kPreDelayLine];
    r->SetSampleRate(1e12);
    auto out = kit::Run(*r, in, 256);
    EXPECT_EQ(r->lines[CBRVReverbDSP::kPreDelayLine], line);
    EXPECT_EQ(r->lineSize, 22051);
    EXPECT_TRUE(kit::AllFinite(out.out.left));
    EXPECT_TRUE(kit::AllFinite(out.out.right));
    EXPECT_NE(out.out.left, in.left);
}

} // namespace

// The reverb runs a block in chunks split where any line wraps: how a signal
// is cut into blocks must not change a bit of the output. One frame per call
// is the reference. At 2000 Hz the combs are shorter than a chunk; at "Decay"
// 0 the Small Room reads its tail from the frame just written.
TEST(Reverb, OutputDoesNotDependOnTheBlocks)
{
    struct Case { double rate; double decay; int mode; };
    const Case cases[] = {{44100, 0, kSmallRoom}, {44100, 100, kVerb}, {48000, 61, kTunnel}, {2000, 100, kHall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, mode " << c.mode);
        const size_t frames = size_t(c.rate * 0.4) + 2000;
        const kit::Stereo in{kit::Noise(frames, 0.5, 3), kit::Noise(frames, 0.5, 4)};
        auto reference = Make(c.rate);
        Configure(*reference, 60, c.decay, 30, c.mode);
        const kit::Stereo expected = kit::Run(*reference, in, 1).out;
        for (int block : {7, 61, 256, 1000}) {
            SCOPED_TRACE(block);
            auto r = Make(c.rate);
            Configure(*r, 60, c.decay, 30, c.mode);
            const kit::Stereo out = kit::Run(*r, in, block).out;
            ASSERT_EQ(0, std::memcmp(out.left.data(), expected.left.data(), frames * sizeof(float)));
            ASSERT_EQ(0, std::memcmp(out.right.data(), expected.right.data(), frames * sizeof(float)));
        }
    }
}
