/*
 * Checks the clean preamp both as a whole processor and as a single stage. Processor tests set
 * knobs by index (0 gain, 1 bright, 2 output), call RunMono so that the values take effect, and
 * then read the stages or the output. Stage tests call the setters directly and look at the
 * filters' coefficients and their memory, s1 and s2. AsSection bridges the two filter types so
 * that SectionResponse can evaluate a CBiquadFilter.
 */
#include "dsp/amp/CleanPreampGuitarDSP.h"
#include "tests/dsp/amp/section_response.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using amptest::Complex;
using amptest::Db;

BiquadSection AsSection(const CBiquadFilter& f)
{
    const BiquadCoefficients c = f.GetCoefficients();
    return {c.b0, c.b1, c.b2, c.a1, c.a2};
}

bool HasSubnormal(const std::vector<float>& x)
{
    // The limit is the smallest normal float. Zero has to be excluded first, because it also lies
    // below the limit but is the value a flushed tail should end in.
    for (float v : x)
        if (v != 0 && std::fabs(v) < 1.17549435e-38f)
            return true;
    return false;
}

TEST(CleanPreamp, SilenceGivesExactZeros)
{
    CBRVCleanPreampGuitarDSP p(44100, 256);
    EXPECT_EQ(kit::PeakAbs(kit::RunMono(p, kit::Silence(4096))), 0.0f);
    // After a burst the filters flush their tails down to exact zeros.
    const auto out = kit::RunMono(p, kit::Burst(3 * 44100, 4410, 0.9));
    // Proves that the burst got through, so the zeros from two seconds on are a decayed tail and
    // not a muted output.
    EXPECT_GT(kit::PeakAbs(out, 0, 4410), 0.01f);
    EXPECT_EQ(kit::PeakAbs(out, 2 * 44100), 0.0f);
    EXPECT_FALSE(HasSubnormal(out));
}

TEST(CleanPreamp, KnobsSetDriveAndLevel)
{
    // Both knobs map to (knob * 0.6 - 40) dB, and drive has a further factor of 5. Gain 45 gives
    // -13 dB, so 5 * 0.22387 = 1.11936; output 70 gives +2 dB, so 1.25893.
    const struct { double gain, output; float drive, level; } cases[] = {
        {0, 0, 0.05f, 0.01f}, {100, 100, 50.0f, 10.0f}, {50, 70, 1.5811388f, 1.2589254f}, {45, 61, 1.1193606f, 0.67608297f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.output);
        CBRVCleanPreampGuitarDSP p(44100, 256);
        kit::SetReal(p, 0, c.gain);
        kit::SetReal(p, 2, c.output);
        kit::RunMono(p, {}, 256);
        EXPECT_NEAR(p.drive, c.drive, 2e-7 * c.drive);
        EXPECT_NEAR(p.outputGain, c.level, 2e-7 * c.level);
        EXPECT_EQ(p.leftStage->drive, p.drive);
        EXPECT_EQ(p.rightStage->outputGain, p.outputGain);
    }
}

// With "Bright" at 0 dB small signals see the three Butterworth high-passes,
// the curves' slopes and the inverted drive.
TEST(CleanPreamp, SmallSignalResponseFollowsTheChain)
{
    const double fs = 48000;
    for (double gain : {0.0, 45.0}) {
        CBRVCleanPreampGuitarDSP p(fs, 256);
        kit::SetReal(p, 0, gain);
        kit::SetReal(p, 1, 0);
        kit::SetReal(p, 2, 100);
        const double drive = 5 * std::pow(10.0, (gain * 0.6 - 40) / 20);
        for (double f : {100.0, 1000.0, 6000.0}) {
            SCOPED_TRACE(testing::Message() << "gain " << gain << ", " << f << " Hz");
            const Complex want = amptest::AnalogButterworth(2, true, 40, f, fs) * 0.2819329931 *
                                 amptest::AnalogButterworth(2, true, 40, f, fs) * -drive * 0.1555719892 *
                                 amptest::AnalogButterworth(2, true, 30, f, fs) * 10.0;
            const kit::Tone t = kit::Response(p, f, 0.3, 0.3, 1e-4);
            // Amplitude and phase are compared as one complex number, so a lost inversion of the
            // drive would fail even with the right magnitude.
            EXPECT_LT(amptest::RelativeError(std::polar(t.amplitude, t.phase), want), 1e-3);
        }
    }
}

TEST(CleanPreamp, BrightShelf)
{
    const double fs = 44100;
    CCleanPreampStage st;
    st.SetSampleRate(float(fs));
    st.SetBright(0);
    for (double f : {0.0, 100.0, 2000.0, 12000.0, fs / 2})
        EXPECT_NEAR(Db(amptest::SectionResponse(AsSection(st.brightShelf), f, fs)), 0.0, 1e-5) << f;
    // A high shelf leaves DC alone and reaches its full gain at Nyquist, so these two points pin
    // down both plateaus.
    st.SetBright(15);
    EXPECT_NEAR(Db(amptest::SectionResponse(AsSection(st.brightShelf), 0, fs)), 0.0, 1e-3);
    EXPECT_NEAR(Db(amptest::SectionResponse(AsSection(st.brightShelf), fs / 2, fs)), 15.0, 1e-3);
    EXPECT_EQ(st.brightShelf.frequency, 2000.0f);
}

// A "Bright" change redesigns the shelf alone and keeps its state; the other
// knobs redesign nothing.
TEST(CleanPreamp, OnlyBrightRedesignsAndStatesStay)
{
    CBRVCleanPreampGuitarDSP p(44100, 256);
    kit::RunMono(p, kit::Noise(1024, 0.5, 31));
    CCleanPreampStage& st = *p.leftStage;
    const float marker = 0.123f;
    // A redesign overwrites a2, so a surviving marker proves that the filter was left alone. The
    // runs that follow feed an empty signal: the knobs take effect but no sample moves the states,
    // which can then be compared exactly.
    for (CBiquadFilter* f : {&st.inputHighPass, &st.interStageHighPass, &st.outputHighPass, &st.brightShelf})
        f->a2 = marker;
    const float s1 = st.brightShelf.s1, s2 = st.brightShelf.s2;

    kit::SetReal(p, 0, 80);
    kit::SetReal(p, 2, 30);
    kit::RunMono(p, {}, 256);
    EXPECT_EQ(st.brightShelf.a2, marker);

    kit::SetReal(p, 1, 12);
    kit::RunMono(p, {}, 256);
    EXPECT_NE(st.brightShelf.a2, marker);
    EXPECT_EQ(st.bright, 12.0f);
    EXPECT_EQ(st.brightShelf.s1, s1);
    EXPECT_EQ(st.brightShelf.s2, s2);
    for (CBiquadFilter* f : {&st.inputHighPass, &st.interStageHighPass, &st.outputHighPass})
        EXPECT_EQ(f->a2, marker);
}

TEST(CleanPreamp, StageSampleRateClearsEveryFilter)
{
    CCleanPreampStage st;
    st.SetDrive(1);
    st.SetOutputGain(1);
    const auto in = kit::Noise(512, 0.5, 32);
    std::vector<float> out(in.size());
    st.Process(in.data(), out.data(), int(in.size()));
    // Rates of zero or below must be ignored entirely, leaving both the old rate and the filter
    // memory. The nonzero s1 also gives the later check for cleared states something to detect.
    for (float bad : {0.0f, -48000.0f}) {
        st.SetSampleRate(bad);
        EXPECT_EQ(st.sampleRate, 48000.0f);
        EXPECT_NE(st.outputHighPass.s1, 0.0f);
    }
    st.SetSampleRate(96000);
    for (CBiquadFilter* f : {&st.inputHighPass, &st.interStageHighPass, &st.outputHighPass, &st.brightShelf}) {
        EXPECT_EQ(f->sampleRate, 96000.0f);
        EXPECT_EQ(f->s1, 0.0f);
        EXPECT_EQ(f->s2, 0.0f);
    }
    // Shows that the filters were redesigned and not just relabelled: coefficients made for 40 Hz
    // at 48000 Hz would put the corner at 80 Hz when run at 96000 Hz.
    EXPECT_NEAR(Db(amptest::SectionResponse(AsSection(st.inputHighPass), 40, 96000)), -3.0103, 1e-3);
    EXPECT_NEAR(Db(amptest::SectionResponse(AsSection(st.outputHighPass), 30, 96000)), -3.0103, 1e-3);
}

} // namespace
