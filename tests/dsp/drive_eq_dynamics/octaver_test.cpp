/*
 * Checks the octaver's three paths: the clean signal, which passes through undelayed, and a lower
 * and an upper voice made by frame-based pitch shifters from the sum of both channels. Steady
 * tones are measured for pitch and level, while start-up, freezing, reset and a larger block are
 * checked through exact silence or exact equality with a second pedal. The shifters carry state
 * from block to block, so what a pedal has already been fed matters to each later result. The last
 * test drives Process directly for a very long render.
 */
#include "dsp/drive_eq_dynamics/OctaverDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { kClean, kLower, kUpper };

// Levels are percentages: a clean level of 50 gives 0.5 times the input. A run with blocks longer
// than `block` makes the pedal rebuild its shifters.
std::unique_ptr<CBRVOctaverDSP> Octaver(double clean, double lower, double upper, double rate = 44100,
                                        int block = 256)
{
    auto alg = std::make_unique<CBRVOctaverDSP>(rate, block);
    kit::SetReal(*alg, kClean, clean);
    kit::SetReal(*alg, kLower, lower);
    kit::SetReal(*alg, kUpper, upper);
    return alg;
}

// Share of the signal's power in [start, start + count) that lies in the
// sinusoid at `freq`, by correlation (a DFT at that one frequency).
double PowerShare(const std::vector<float>& x, double freq, double rate, size_t start, size_t count)
{
    // A sinusoid of amplitude a has mean square a * a / 2; amplitude 0.5 alone gives 0.125 / 0.125
    // = 1. Complete silence gives 0 / 0, a NaN that fails either comparison in the voice test.
    const double a = kit::MeasureTone(x, freq, rate, start, count).amplitude;
    const double rms = kit::Rms(x, start, count);
    return a * a / 2 / (rms * rms);
}

struct VoiceCase {
    double freq;
    int voice;      // kLower or kUpper
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of VoiceCase.
void PrintTo(const VoiceCase& c, std::ostream* os)
{
    *os << (c.voice == kLower ? "lower voice of " : "upper voice of ") << c.freq << " Hz";
}

class OctaveVoices : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(OctaveVoices, SitAtHalfAndTwiceTheInputPitch)
{
    const VoiceCase c = GetParam();
    const double rate = 44100;
    // Only the voice under test is turned up; the clean signal or the other voice would take part
    // of the power and lower the share.
    auto alg = Octaver(0, c.voice == kLower ? 100 : 0, c.voice == kUpper ? 100 : 0);
    const auto out = kit::RunMono(*alg, kit::Sine(c.freq, rate, size_t(3 * rate), 0.25), 256);
    const double target = c.voice == kLower ? c.freq / 2 : c.freq * 2;
    // The first second is left out so that the start-up silence and settling do not count.
    const size_t start = size_t(rate), count = size_t(2 * rate);
    EXPECT_GT(PowerShare(out, target, rate, start, count), 0.9);
    EXPECT_LT(PowerShare(out, c.freq, rate, start, count), 0.01);
    // The voice neither vanishes nor swells: within 6 dB of the mono sum's tone.
    EXPECT_NEAR(kit::ToDb(kit::MeasureTone(out, target, rate, start, count).amplitude / 0.5), 0.0, 6.0);
}

INSTANTIATE_TEST_SUITE_P(SteadyTones, OctaveVoices,
                         ::testing::Values(VoiceCase{82.41, kLower}, VoiceCase{196, kLower},
                                           VoiceCase{330, kLower}, VoiceCase{440, kLower},
                                           VoiceCase{82.41, kUpper}, VoiceCase{220, kUpper},
                                           VoiceCase{330, kUpper}, VoiceCase{440, kUpper}),
                         [](const ::testing::TestParamInfo<VoiceCase>& info) {
                             // Test names allow no dot, so the frequency is cut to an integer:
                             // 82.41 becomes Lower_82. Two cases of one voice with the same whole
                             // hertz would clash.
                             return std::string(info.param.voice == kLower ? "Lower" : "Upper") + "_" +
                                    std::to_string(int(info.param.freq));
                         });

TEST(Octaver, CleanOnlyPassesTheInputUndelayed)
{
    // Exact equality demands a gain of exactly 1 and no delay to match the voices' latency. The
    // unlike channels also show that the clean path is not summed to mono.
    auto alg = Octaver(100, 0, 0);
    kit::Stereo in{kit::Noise(5000, 0.8, 2), kit::Sine(300, 44100, 5000, 0.6)};
    auto r = kit::Run(*alg, in, 256);
    EXPECT_EQ(r.out.left, in.left);
    EXPECT_EQ(r.out.right, in.right);
}

TEST(Octaver, AntiPhaseInputsCancelInTheVoices)
{
    // x + (-x) is exactly 0 in float, so voices at full level add nothing and only the halved
    // clean signal of each channel remains.
    auto alg = Octaver(50, 100, 100);
    const auto x = kit::Noise(20000, 0.8, 9);
    std::vector<float> minus(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        minus[i] = -x[i];
    auto r = kit::Run(*alg, {x, minus}, 256);
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(r.out.left[i], float(0.5 * x[i])) << i;
        ASSERT_EQ(r.out.right[i], float(0.5 * minus[i])) << i;
    }
}

// The voices start exactly silent for one hop plus one sample (the first
// frame is synthesised after one hop, and the window's first value is 0); the
// frame size follows the sample rate.
TEST(Octaver, VoicesStartAfterOneHopAtEveryFrameSize)
{
    const struct {
        double rate;
        int frame;
    } cases[] = {{8000, 256}, {32000, 2048}, {44100, 2048}, {48000, 2048}, {96000, 4096}, {192000, 8192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(CPitchShifter::FrameSize(int(c.rate)), c.frame);
        auto alg = Octaver(0, 100, 100, c.rate);
        const auto out = kit::RunMono(*alg, kit::Noise(size_t(c.frame), 0.5, 4), 256);
        // For a frame of 2048 the hop is 2048 / 6 = 341, so samples 0 to 341 are silent and sample
        // 342 is the first to sound.
        const size_t silent = size_t(c.frame / 6 + 1);
        EXPECT_EQ(kit::PeakAbs(out, 0, silent), 0.0f);
        EXPECT_NE(out[silent], 0.0f);
    }
}

TEST(Octaver, LargerBlockRebuildsTheShifters)
{
    auto alg = Octaver(0, 100, 100);
    // Fills the shifters with sound first; the 342 silent samples after the larger block then
    // prove a fresh start, as old state would still be ringing.
    kit::RunMono(*alg, kit::Sine(220, 44100, 44100, 0.5), 256);
    const auto out = kit::RunMono(*alg, kit::Sine(220, 44100, 1024, 0.5), 1024);
    EXPECT_EQ(alg->maxBlockSize, 1024);
    EXPECT_EQ(kit::PeakAbs(out, 0, 342), 0.0f);
    EXPECT_GT(kit::PeakAbs(out, 342), 0.0f);
}

// A voice at level 0 is frozen: afterwards it continues as if the frozen
// stretch had never reached it.
TEST(Octaver, VoiceAtZeroFreezesAndResumes)
{
    // At a hop of 341, 20000 samples end 222 into a hop and 7000 are no whole number of hops. A
    // voice that kept counting while frozen would therefore resume out of step.
    const auto before = kit::Sine(196, 44100, 20000, 0.5);
    const auto during = kit::Noise(7000, 0.5, 5);
    const auto after = kit::Sine(330, 44100, 20000, 0.5);

    auto frozen = Octaver(0, 100, 0);
    kit::RunMono(*frozen, before, 256);
    kit::SetReal(*frozen, kLower, 0);
    EXPECT_EQ(kit::PeakAbs(kit::RunMono(*frozen, during, 256)), 0.0f);
    kit::SetReal(*frozen, kLower, 100);
    const auto resumed = kit::RunMono(*frozen, after, 256);

    auto reference = Octaver(0, 100, 0);
    kit::RunMono(*reference, before, 256);
    EXPECT_EQ(resumed, kit::RunMono(*reference, after, 256));
}

TEST(Octaver, ResetClearsTheShiftersAtTheNextBlock)
{
    const auto tone = kit::Sine(440, 44100, 20000, 0.5);
    auto used = Octaver(30, 100, 100);
    kit::RunMono(*used, kit::Noise(30000, 0.5, 6), 256);
    // The equality below also requires Reset to keep the levels and to restart the hop count,
    // since 30000 samples stop partway through a hop.
    used->Reset();
    auto fresh = Octaver(30, 100, 100);
    EXPECT_EQ(kit::RunMono(*used, tone, 256), kit::RunMono(*fresh, tone, 256));
}

// Ten minutes of two steady tones: the voices keep their pitch and level to
// the end (summed synthesis phases that grow without bound lose their
// fraction in single precision, and with it the pitch).
TEST(Octaver, TenMinuteRenderStaysStable)
{
    // The four voices fall on 330, 1320, 505 and 2020 Hz, all distinct, so each can be measured
    // alone.
    const double rate = 44100, tones[2] = {660, 1010};
    auto alg = Octaver(0, 100, 100);
    const int block = 512;
    const size_t total = size_t(600 * rate), window = size_t(2 * rate);
    // Both tones repeat every second exactly.
    std::vector<float> second = kit::Sine(tones[0], rate, size_t(rate), 0.2);
    const std::vector<float> other = kit::Sine(tones[1], rate, size_t(rate), 0.2);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] += other[i];
    std::vector<float> in(block), outL(block), outR(block), early, late;
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    float inPk[2], outPk[2];
    // Calls Process directly and keeps only two stretches of output instead of the whole ten
    // minutes.
    for (size_t pos = 0; pos < total; pos += block) {
        for (int i = 0; i < block; ++i)
            in[size_t(i)] = second[(pos + size_t(i)) % second.size()];
        alg->Process(ins, outs, inPk, outPk, block);
        ASSERT_TRUE(kit::AllFinite(outL)) << pos;
        if (pos >= size_t(rate) && early.size() < window)
            early.insert(early.end(), outL.begin(), outL.end());
        // The extra block in the bound makes the tail long enough: it gathers 173 blocks, 88576
        // samples, where 172 would give 88064, short of the 88200 in the window.
        if (pos >= total - window - block)
            late.insert(late.end(), outL.begin(), outL.end());
    }
    for (double tone : tones)
        for (double voice : {tone / 2, tone * 2}) {
            SCOPED_TRACE(voice);
            // A voice that has drifted in pitch largely drops out of a 2 s correlation at its
            // nominal frequency, so this level check guards the pitch too.
            const double a0 = kit::MeasureTone(early, voice, rate, 0, window).amplitude;
            const double a1 = kit::MeasureTone(late, voice, rate, 0, window).amplitude;
            EXPECT_NEAR(kit::ToDb(a1 / a0), 0.0, 0.5);
        }
    // The total level also catches noise or stray tones that the four single frequencies miss.
    EXPECT_NEAR(kit::ToDb(kit::Rms(late) / kit::Rms(early)), 0.0, 0.5);
}

} // namespace
