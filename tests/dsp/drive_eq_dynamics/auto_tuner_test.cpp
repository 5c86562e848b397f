#include "dsp/drive_eq_dynamics/AutoTunerDSP.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// A tone of `harmonics` partials of equal amplitude, on both channels.
kit::Stereo Tone(double freq, double rate, double seconds, int harmonics = 1, double amplitude = 0.4)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<float> x(frames, 0.0f);
    for (int h = 1; h <= harmonics; ++h) {
        auto partial = kit::Sine(freq * h, rate, frames, amplitude / harmonics, 0.3 * h);
        for (size_t i = 0; i < frames; ++i)
            x[i] += partial[i];
    }
    return {x, x};
}

// Deviation of f from the equal-tempered note `index` (0 = C0) under a4, in
// fiftieths of the step to the neighbouring note on that side.
double ExpectedDeviation(double f, int index, double a4)
{
    auto note = [&](int i) { return a4 * std::pow(2.0, (i - 57) / 12.0); };
    const double fn = note(index);
    return f >= fn ? 50 * (f - fn) / (note(index + 1) - fn) : 50 * (f - fn) / (fn - note(index - 1));
}

struct PitchCase {
    const char* name;
    double freq;
    double a4;
    double rate;
    int harmonics;
    int block;
    const char* note;
    int index;   // of the expected note, 0 = C0
};

class TunerPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(TunerPitch, ReadsTheEqualTemperedNoteWithinOneCent)
{
    const PitchCase c = GetParam();
    CBRVAutoTunerDSP tuner(c.rate, c.block);
    kit::SetReal(tuner, 0, c.a4);
    // About 100 analyses, so the slow smoothing has settled.
    kit::Run(tuner, Tone(c.freq, c.rate, 100 * 4096 / c.rate, c.harmonics), c.block);

    const TunerReading r = tuner.GetReading();
    EXPECT_STREQ(r.note, c.note);
    EXPECT_NEAR(1200 * std::log2(r.frequency / c.freq), 0.0, 1.0) << r.frequency;
    // One cent is half a deviation unit.
    EXPECT_NEAR(r.deviation, ExpectedDeviation(c.freq, c.index, c.a4), 0.5);
    EXPECT_NEAR(tuner.GetParameter(ParamKey(1))->GetValue(), r.frequency, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, TunerPitch,
    ::testing::Values(
        PitchCase{"A440", 440, 440, 44100, 1, 256, "A 4", 57},
        PitchCase{"A440_plus10cents", 440 * 1.005792941, 440, 44100, 1, 300, "A 4", 57},
        PitchCase{"A440_under_A442", 440, 442, 44100, 1, 512, "A 4", 57},
        PitchCase{"A440_over_A432_at_48k", 440, 432, 48000, 1, 1000, "A 4", 57},
        PitchCase{"E2", 82.41, 440, 44100, 1, 64, "E 2", 28},
        // Several partials: the mean of the peak spacings.
        PitchCase{"A2_harmonics", 110, 440, 44100, 4, 333, "A 2", 33},
        PitchCase{"Csharp4_flat", 277.18 * 0.99, 440, 48000, 3, 128, "C 4#", 49},
        PitchCase{"B6_at_96k", 1975.53, 440, 96000, 1, 4096, "B 6", 83},
        // 2200 Hz lies above half this rate: the analysis range is capped.
        PitchCase{"A440_at_4k", 440, 440, 4000, 1, 256, "A 4", 57}),
    [](const ::testing::TestParamInfo<PitchCase>& info) { return std::string(info.param.name); });

TEST(AutoTuner, OutputEqualsInputWhileOn)
{
    CBRVAutoTunerDSP tuner(44100, 256);
    kit::Stereo in{kit::Noise(10000, 0.9, 1), kit::Sine(440, 44100, 10000, 0.5)};
    auto r = kit::Run(tuner, in, 256);
    EXPECT_EQ(r.out.left, in.left);
    EXPECT_EQ(r.out.right, in.right);
}

TEST(AutoTuner, SilenceReportsNothing)
{
    CBRVAutoTunerDSP tuner(44100, 256);
    kit::Run(tuner, {kit::Silence(44100 * 3), kit::Silence(44100 * 3)}, 256);
    const TunerReading r = tuner.GetReading();
    EXPECT_STREQ(r.note, "");
    EXPECT_EQ(r.frequency, 0.0f);
    EXPECT_EQ(r.deviation, 0.0f);
}

TEST(AutoTuner, FirstAnalysisAfter4096SamplesAcrossBlocks)
{
    CBRVAutoTunerDSP tuner(44100, 4096);
    const kit::Stereo tone = Tone(440, 44100, 1);
    kit::Stereo first{{tone.left.begin(), tone.left.begin() + 4095}, {tone.right.begin(), tone.right.begin() + 4095}};
    kit::Run(tuner, first, 1000);
    EXPECT_EQ(tuner.GetDetectedFrequency(), 0.0f);
    kit::Run(tuner, {{tone.left[4095]}, {tone.right[4095]}}, 1);
    EXPECT_GT(tuner.GetDetectedFrequency(), 0.0f);
}

TEST(AutoTuner, FullUpdateStartsTheDetectorAfresh)
{
    const kit::Stereo tone = Tone(196, 44100, 5, 2);
    const kit::Stereo next = Tone(330, 44100, 4096.0 / 44100, 2);

    CBRVAutoTunerDSP used(44100, 256);
    kit::Run(used, tone, 256);
    ASSERT_STREQ(used.GetReading().note, "G 3");
    used.SetSampleRate(44100);
    kit::Run(used, {kit::Silence(1), kit::Silence(1)}, 1);
    EXPECT_STREQ(used.GetReading().note, "");
    EXPECT_EQ(used.GetDetectedFrequency(), 0.0f);
    EXPECT_EQ(used.GetDeviation(), 0.0f);

    // Its next detection is used alone, as by a tuner that never heard the first tone.
    CBRVAutoTunerDSP fresh(44100, 256);
    kit::Run(fresh, {kit::Silence(1), kit::Silence(1)}, 1);
    kit::Run(used, next, 256);
    kit::Run(fresh, next, 256);
    ASSERT_GT(fresh.GetDetectedFrequency(), 0.0f);
    EXPECT_EQ(used.GetDetectedFrequency(), fresh.GetDetectedFrequency());
    EXPECT_EQ(used.GetDeviation(), fresh.GetDeviation());
}

// A block holding NaN that completes an analysis: neither the panel nor the
// host's "Tone Frequency" shows the result, and the next detection is the
// one of a tuner that never heard it.
TEST(AutoTuner, ABadBlockIsNeitherShownNorKept)
{
    const kit::Stereo tone = Tone(196, 44100, 1, 2);
    const kit::Stereo next = Tone(330, 44100, 4096.0 / 44100, 2);
    kit::Stereo bad = Tone(196, 44100, 4096.0 / 44100, 2);
    bad.left[4000] = NAN;

    CBRVAutoTunerDSP used(44100, 256);
    kit::Run(used, tone, 256);
    kit::Run(used, {kit::Silence(4096 - 44100 % 4096), kit::Silence(4096 - 44100 % 4096)}, 256);
    kit::Run(used, bad, 4096);
    EXPECT_TRUE(std::isfinite(used.GetDetectedFrequency()));
    EXPECT_TRUE(std::isfinite(used.GetDeviation()));
    EXPECT_TRUE(std::isfinite(used.GetParameter(ParamKey(1))->GetValue()));

    CBRVAutoTunerDSP fresh(44100, 256);
    kit::Run(used, next, 256);
    kit::Run(fresh, next, 256);
    ASSERT_GT(fresh.GetDetectedFrequency(), 0.0f);
    EXPECT_EQ(used.GetDetectedFrequency(), fresh.GetDetectedFrequency());
    EXPECT_EQ(used.GetDeviation(), fresh.GetDeviation());
    EXPECT_STREQ(used.GetReading().note, fresh.GetReading().note);
}

TEST(AutoTuner, ReadingsKeepWhileBypassed)
{
    CBRVAutoTunerDSP tuner(44100, 256);
    kit::Run(tuner, Tone(440, 44100, 6), 256);
    const TunerReading before = tuner.GetReading();
    tuner.SetParameter(kFootswitchKey, 1.0f);
    kit::Run(tuner, Tone(300, 44100, 2), 256);
    const TunerReading after = tuner.GetReading();
    EXPECT_STREQ(after.note, before.note);
    EXPECT_EQ(after.frequency, before.frequency);
    EXPECT_EQ(after.deviation, before.deviation);
}

// The panel reads while the audio thread publishes: every snapshot it sees
// must be one the tuner published, its note agreeing with its frequency.
TEST(AutoTuner, PanelReadsWholeSnapshotsWhileAudioRuns)
{
    CBRVAutoTunerDSP tuner(44100, 64);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread panel([&] {
        while (!done.load()) {
            const TunerReading r = tuner.GetReading();
            reads.fetch_add(1);
            const bool empty = r.note[0] == 0;
            // A published reading names a note exactly when its frequency is
            // at least half a semitone above C0's neighbour below.
            const bool named = r.frequency > 15.9f;
            if (empty == named || std::strlen(r.note) > 4)
                torn.fetch_add(1);
        }
    });
    // Alternating tones and silences with full updates keep the published
    // values moving between empty and named readings.
    for (int round = 0; round < 6; ++round) {
        kit::Run(tuner, Tone(round % 2 ? 110 : 880, 44100, 1.5), 64);
        tuner.SetSampleRate(44100);
        kit::Run(tuner, {kit::Silence(64), kit::Silence(64)}, 64);
    }
    done = true;
    panel.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

TEST(BandPassPrefilter, PassesTheBandAndIsThreeDecibelsDownAtItsEdges)
{
    const int rate = 44100, length = 44100;
    // Bilinear map with s = 4 (z - 1)/(z + 1): analogue frequency W = 4 tan(pi f / fs).
    auto warp = [&](double f) { return 4 * std::tan(M_PI * f / rate); };
    const double w1 = warp(50), w2 = warp(2200);
    auto analogueDb = [&](double f) {
        const double w = warp(f), bw = w2 - w1;
        return 20 * std::log10(bw * w / std::hypot(w1 * w2 - w * w, bw * w));
    };
    const double centre = std::atan(std::sqrt(w1 * w2) / 4) * rate / M_PI;
    struct {
        double freq, gainDb;
    } cases[] = {{50, -3.0103}, {2200, -3.0103}, {centre, 0.0}, {10, analogueDb(10)}, {8000, analogueDb(8000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freq);
        CBandPassPrefilter filter(rate, length, 50, 2200);
        std::vector<float> x = kit::Sine(c.freq, rate, size_t(length), 0.5);
        filter.Run(x.data());
        const double gain = kit::MeasureTone(x, c.freq, rate, length / 2, length / 2).amplitude / 0.5;
        EXPECT_NEAR(kit::ToDb(gain), c.gainDb, 0.05);
    }
}

} // namespace
