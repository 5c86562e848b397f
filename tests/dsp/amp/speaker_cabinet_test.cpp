/*
 * Compares the guitar and bass cabinets with a second description of some of their models, then
 * checks what their setters and Process do to stored state. A reference model is a list of
 * analogue factors; the product of their responses is compared in decibels with the response of
 * the coefficients the cabinet has built, and for three cases with a sine measured through
 * Process. The remaining tests look straight into the public sections, states, level and volume,
 * mostly by exact or byte comparison. A new cabinet has volume 0, so a test that needs output sets
 * a volume before it calls Process.
 */
#include "dsp/amp/SpeakerCabinetBass.h"
#include "dsp/amp/SpeakerCabinetGuitar.h"
#include "tests/dsp/amp/section_response.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using amptest::Complex;
using amptest::Db;
using amptest::SectionResponse;

// ---- an independent description of a few models ------------------------------
// Each model as the product of its analogue factors, written out separately
// from the cabinets' own tables.
enum FactorKind { kPeak, kLowPass2, kHighPass2, kLowPass3, kHighPass3, kHighPass1NoGain, kResonantHp };

// One analogue factor of a chain. Unused fields stay 0, so a filter without gain or quality needs
// just its kind and frequency, as in {kLowPass3, 5100}.
struct Factor {
    FactorKind kind;
    double frequency;
    double gainDb = 0;
    double q = 0;   // peaks: quality; resonant high-pass: damping
};

// The arguments come gain first but the struct stores the frequency first: Peak(10, 160, 8) is 10
// dB at 160 Hz with quality 8, stored as {kPeak, 160, 10, 8}. Swapping the two compiles without
// complaint because both are doubles.
Factor Peak(double gainDb, double f, double q) { return {kPeak, f, gainDb, q}; }
Factor Lp2(double f) { return {kLowPass2, f}; }
Factor Hp2(double f) { return {kHighPass2, f}; }

// Frequencies are in Hz, and fs matters even for these analogue prototypes because it sets the
// tangent mapping from f to the normalised s. Every kind needs its own case, since one that is
// missing falls through to a flat response of 1.
Complex FactorResponse(const Factor& x, double f, double fs)
{
    switch (x.kind) {
    case kPeak: return amptest::AnalogPeak(x.gainDb, x.frequency, x.q, f, fs);
    case kLowPass2: return amptest::AnalogButterworth(2, false, x.frequency, f, fs);
    case kHighPass2: return amptest::AnalogButterworth(2, true, x.frequency, f, fs);
    case kLowPass3: return amptest::AnalogButterworth(3, false, x.frequency, f, fs);
    case kHighPass3: return amptest::AnalogButterworth(3, true, x.frequency, f, fs);
    // For 125 Hz at 44100 Hz the factor is about 1.0089, or 0.077 dB. That exceeds the fixed 0.05
    // dB part of the tolerance in CheckAgainstReference, so it cannot be dropped as rounding.
    case kHighPass1NoGain:
        // s/(s+w) without its bilinear gain 1/(1 + tan(pi fh/fs)).
        return amptest::AnalogButterworth(1, true, x.frequency, f, fs) *
               (1 + std::tan(M_PI * x.frequency / fs));
    // The table holds half of the damping term: 0.26 there becomes 0.52 in the filter's feedback.
    case kResonantHp: return amptest::ChamberlinHighPass(x.frequency, 2 * x.q, f, fs);
    }
    return 1.0;
}

// Sections in series multiply, so the order of the factors does not matter here. An empty chain
// gives 1, not 0, which is why callers must treat a missing horn separately.
Complex ChainResponse(const std::vector<Factor>& chain, double f, double fs)
{
    Complex h = 1.0;
    for (const Factor& x : chain)
        h *= FactorResponse(x, f, fs);
    return h;
}

// The model number is what SetModel takes, and level is a linear factor, not decibels. The bass
// flag picks the cabinet class in the loop over all references; an empty horn list means that the
// speaker path is the whole output.
struct ReferenceModel {
    const char* label;
    bool bass;
    unsigned model;
    double level;
    std::vector<Factor> speaker;
    std::vector<Factor> horn;   // bass models with a horn
};

// Built once on the first call and shared by the tests. The sine test picks entries by position,
// so inserting or reordering models here changes what it measures and can pair a bass model with
// the guitar class.
const std::vector<ReferenceModel>& References()
{
    static const std::vector<ReferenceModel> models = {
        {"Combo 8 Near", false, 0, 1,
         {Hp2(300), Lp2(5000), Peak(10, 160, 8), Peak(-4.1, 405, 4), Peak(-4, 1000, 2),
          Peak(-20, 1650, 50), Peak(-6, 2400, 8), Peak(-20, 3400, 17), Peak(5, 5000, 10),
          Peak(-7, 8400, 9), Peak(-2.5, 1900, 5), Peak(-13, 14000, 6), Peak(-6, 8400, 16)},
         {}},
        {"Combo 8 Far", false, 1, 0.45,
         {{kResonantHp, 270, 0, 0.26}, Lp2(5000), Peak(-12, 90, 10), Peak(-10, 400, 4),
          Peak(4, 650, 14), Peak(4, 900, 14), Peak(-6, 2000, 7), Peak(-9, 3600, 7), Peak(11, 5300, 6),
          Peak(10, 10000, 15), Peak(3, 1200, 25), Peak(3, 1550, 25), Peak(-6, 8400, 16)},
         {}},
        {"Combo 12V Near", false, 4, 1,
         {{kLowPass3, 5100}, {kHighPass1NoGain, 125}, Peak(-5, 175, 3), Peak(-5, 580, 4),
          Peak(2.5, 1000, 19), Peak(-9, 1230, 6), Peak(-10, 1750, 10), Peak(-7, 2800, 14),
          Peak(-20, 3800, 38), Peak(-33, 6700, 37), Peak(-12, 8000, 14), Peak(-5, 2020, 16),
          Peak(-5, 2400, 22), Peak(-16, 9500, 6), Peak(-3, 770, 8), Peak(-6, 1400, 16),
          Peak(-15, 12000, 16), Peak(-11, 14000, 16), Peak(-3, 900, 16), Peak(-3, 1500, 21)},
         {}},
        {"Cabinet 412 Far", false, 11, 0.9480001,
         {{kLowPass3, 3800}, {kHighPass3, 100}, Peak(-31, 79, 70), Peak(12, 125, 8),
          Peak(-4, 275, 5), Peak(-4.5, 600, 6.5), Peak(6, 680, 11), Peak(-21, 1005, 47),
          Peak(-33, 1250, 70), Peak(-23, 1450, 40), Peak(-13, 1880, 25), Peak(-4, 2600, 20),
          Peak(-15, 3050, 35), Peak(-10, 4200, 33), Peak(-17, 4800, 30), Peak(7, 5400, 30),
          Peak(-27, 6500, 58), Peak(-17, 8500, 35), Peak(-5, 9500, 8)},
         {}},
        {"210 On Axis + Horn", true, 1, 1,
         {Hp2(60), Lp2(4700), Hp2(70), Lp2(5300), Peak(-3, 240, 2), Peak(-9, 460, 14),
          Peak(-8, 630, 9), Peak(-8, 800, 12), Peak(-9, 1000, 9), Peak(-4, 1500, 8),
          Peak(-9, 2200, 25), Peak(-13, 3220, 23), Peak(-9.5, 3800, 6), Peak(5.5, 4600, 14),
          Peak(-8, 5450, 34), Peak(-32, 6800, 32), Peak(-16, 8500, 14), Peak(-11, 6100, 54),
          Peak(-8, 11500, 5), Peak(3, 2500, 13)},
         {Hp2(1700), Lp2(10000), Hp2(1600), Peak(4, 1500, 5), Peak(-6.5, 2550, 7),
          Peak(-7, 3150, 18), Peak(-9, 7000, 3), Peak(-18, 10300, 55), Peak(-10, 12100, 15),
          Peak(-15, 15500, 13), Peak(-14, 18000, 14)}},
        {"210 Far", true, 4, 1,
         {Hp2(60), Lp2(4500), Hp2(50), Lp2(4900), Peak(-5.5, 80, 9), Peak(-5.5, 300, 2),
          Peak(-7, 460, 18), Peak(-4, 660, 9), Peak(-10, 1050, 19), Peak(-5, 1570, 10),
          Peak(-18, 2200, 25), Peak(-14, 3200, 26), Peak(-15.5, 4100, 14), Peak(-31, 5700, 38),
          Peak(-24, 7300, 26), Peak(-6, 2600, 11), Peak(-17, 8600, 43), Peak(-9, 11300, 25),
          Peak(-7, 3500, 28), Peak(-8, 840, 15)},
         {}},
    };
    return models;
}

Complex ReferenceResponse(const ReferenceModel& m, double f, double fs)
{
    const Complex speaker = m.level * ChainResponse(m.speaker, f, fs);
    // Without this return an empty horn chain would count as a response of 1 and scale the speaker
    // by 1 + 1.4 = 2.4, about 7.6 dB too loud.
    if (m.horn.empty())
        return speaker;
    // The horn is fed from the speaker's output and added to it, so the speaker response is a
    // common factor of both paths. Complex values are summed, which keeps the phase between the
    // paths; adding magnitudes would give a different result.
    return speaker * (1.0 + 1.4 * ChainResponse(m.horn, f, fs));
}

// The cascade a cabinet has built, evaluated from its stored coefficients.
template <class Cabinet>
Complex CabinetResponse(const Cabinet& c, int first, int count, double f)
{
    Complex h = 1.0;
    // Evaluates at the rate the cabinet itself holds, so a rate that SetSampleRate did not take
    // would show up as a mismatch with the reference.
    for (int i = first; i < first + count; ++i)
        h *= SectionResponse(c.sections[i], f, c.sampleRate);
    return h;
}

Complex BuiltResponse(const CSpeakerCabinetGuitar& c, double f)
{
    // Volume is left out, so a new cabinet with volume 0 can still be compared. The whole capacity
    // is multiplied in; slots a model does not use hold the identity and contribute a factor of 1.
    return double(c.level) * CabinetResponse(c, 0, c.kCapacity, f);
}

Complex BuiltResponse(const CSpeakerCabinetBass& c, double f)
{
    // Slots 0 to 19 are the speaker chain and slots 20 to 30 the horn chain. The horn range is
    // read only when hornSections is not 0.
    const Complex speaker = double(c.level) * CabinetResponse(c, 0, 20, f);
    if (c.hornSections == 0)
        return speaker;
    return speaker * (1.0 + double(c.hornGain) * CabinetResponse(c, 20, 11, f));
}

// Builds one model at one rate and compares it with its reference at each test frequency. The
// Cabinet type must agree with m.bass, as the same number names different models in the two
// classes.
template <class Cabinet>
void CheckAgainstReference(const ReferenceModel& m, double fs)
{
    Cabinet c;
    c.SetSampleRate(float(fs));
    c.SetModel(m.model);
    // An out-of-range model is refused silently and leaves the old one in place, so this stops the
    // helper before it compares the wrong design.
    ASSERT_EQ(c.model, m.model);
    // A spread of frequencies and every peak's centre, where a wrong gain,
    // frequency or quality shows most.
    std::vector<double> freqs = {90, 200, 450, 1100, 2300, 4400, 7000, 12000};
    for (const auto* chain : {&m.speaker, &m.horn})
        for (const Factor& x : *chain)
            if (x.kind == kPeak)
                freqs.push_back(x.frequency);
    for (double f : freqs) {
        const double expected = Db(ReferenceResponse(m, f, fs));
        // The allowance grows with the depth of the response: 0.05 dB around 0 dB, but 0.08 dB
        // where -30 dB is expected, since small coefficient errors weigh more in a deep notch.
        EXPECT_NEAR(Db(BuiltResponse(c, f)), expected, 0.05 + 1e-3 * std::fabs(expected))
            << m.label << " at " << f << " Hz, " << fs << " Hz";
    }
}

TEST(SpeakerCabinet, ModelsMatchAnIndependentEvaluationOfTheirCascades)
{
    for (const ReferenceModel& m : References()) {
        // The highest frequency in the tables is 18000 Hz, below half of both rates. A new entry
        // at or above 22050 Hz would break the tangent mapping at 44100 Hz.
        for (double fs : {44100.0, 96000.0}) {
            if (m.bass)
                CheckAgainstReference<CSpeakerCabinetBass>(m, fs);
            else
                CheckAgainstReference<CSpeakerCabinetGuitar>(m, fs);
        }
    }
}

// A sine through Process lands on the evaluated response.
template <class Cabinet>
void CheckSine(const ReferenceModel& m, double freq, double fs)
{
    Cabinet c;
    c.SetSampleRate(float(fs));
    c.SetModel(m.model);
    c.SetVolume(1);
    // Half a second is skipped so that the start-up transient has died down, then 200 periods are
    // measured. At 1000 Hz and 48000 Hz that is 24000 samples followed by 48 * 200 = 9600.
    const size_t settle = size_t(fs / 2), count = size_t(std::llround(fs / freq * 200));
    auto x = kit::Sine(freq, fs, settle + count, 0.25);
    std::vector<float> y(x.size());
    c.Process(x.data(), y.data(), int(x.size()));
    const double measured = kit::MeasureTone(y, freq, fs, settle, count).amplitude / 0.25;
    EXPECT_NEAR(kit::ToDb(measured), Db(ReferenceResponse(m, freq, fs)), 0.05)
        << m.label << " at " << freq << " Hz";
}

TEST(SpeakerCabinet, SineMeasurementAgreesWithTheResponse)
{
    // The three entries cover third-order band filters, the resonant high-pass and a horn path, in
    // that order. The template argument has to be kept in step with each entry by hand.
    CheckSine<CSpeakerCabinetGuitar>(References()[3], 1000, 48000);
    CheckSine<CSpeakerCabinetGuitar>(References()[1], 3000, 44100);
    CheckSine<CSpeakerCabinetBass>(References()[4], 2500, 44100);
}

// ---- life cycle --------------------------------------------------------------
bool SameSections(const BiquadSection* a, const BiquadSection* b, int count)
{
    // Compares bytes, not values, so coefficients that differ only in the last bit or in the sign
    // of a zero count as different.
    return std::memcmp(a, b, sizeof(BiquadSection) * size_t(count)) == 0;
}

template <class Cabinet>
bool StateIsZero(const Cabinet& c)
{
    // Looks at every state slot, including those the current model does not use. A NaN counts as
    // not zero, because it compares unequal to 0.
    for (const SectionState& s : c.states)
        if (s.z1 != 0 || s.z2 != 0)
            return false;
    return true;
}

template <class Cabinet>
void Feed(Cabinet& c, size_t frames = 2000, uint32_t seed = 3)
{
    // Processes in place and drops the output; callers want only the filter states that the noise
    // leaves behind.
    auto x = kit::Noise(frames, 0.5, seed);
    c.Process(x.data(), x.data(), int(x.size()));
}

TEST(SpeakerCabinet, NewGuitarCabinetKeepsTheLevelItsModelStores)
{
    CSpeakerCabinetGuitar fresh;
    EXPECT_EQ(fresh.model, 1u);
    EXPECT_EQ(fresh.sampleRate, 48000.0f);
    EXPECT_EQ(fresh.volume, 0.0f);
    EXPECT_EQ(fresh.sectionCount, 20);
    EXPECT_TRUE(StateIsZero(fresh));
    // The same level and design as model 1 reached from another model or
    // designed again at another rate, so loudness does not depend on the rate.
    CSpeakerCabinetGuitar reselected;
    // Model 1 is already selected in a new cabinet and selecting it again is refused, so the
    // detour through model 0 is needed to make SetModel(1) design anything.
    reselected.SetModel(0);
    reselected.SetModel(1);
    EXPECT_EQ(fresh.level, 0.45f);
    EXPECT_EQ(reselected.level, fresh.level);
    EXPECT_TRUE(SameSections(fresh.sections, reselected.sections, 20));
    CSpeakerCabinetGuitar at44;
    at44.SetSampleRate(44100);
    EXPECT_EQ(at44.level, fresh.level);
    // Coefficients for two rates cannot match bit for bit, so the designs are compared by their
    // response at 1000 Hz.
    EXPECT_NEAR(Db(BuiltResponse(at44, 1000)), Db(BuiltResponse(fresh, 1000)), 0.05);

    // Silent until a volume is set.
    auto x = kit::Noise(500, 0.5);
    // The buffer starts at 1 so that a Process that returned without writing would fail the check
    // for silence.
    std::vector<float> y(x.size(), 1.0f);
    fresh.Process(x.data(), y.data(), int(x.size()));
    EXPECT_EQ(kit::PeakAbs(y), 0.0f);
}

TEST(SpeakerCabinet, NewBassCabinetHoldsTheOnAxisHornModel)
{
    CSpeakerCabinetBass c;
    EXPECT_EQ(c.model, 1u);
    EXPECT_EQ(c.sampleRate, 48000.0f);
    EXPECT_EQ(c.level, 1.0f);
    EXPECT_EQ(c.hornGain, 1.4f);
    EXPECT_EQ(c.hornSections, 11);
    EXPECT_EQ(c.volume, 0.0f);
    EXPECT_TRUE(StateIsZero(c));
}

// otherModel must be valid and different from model 1, which a new cabinet holds; otherwise the
// last SetModel would be refused and the state would not be cleared.
template <class Cabinet>
void CheckSetterGuards(unsigned otherModel)
{
    Cabinet c;
    c.SetVolume(1);
    Feed(c);
    // The later checks that the state is kept or cleared would prove nothing if it were zero to
    // begin with.
    ASSERT_FALSE(StateIsZero(c));
    const Cabinet before = c;
    c.SetModel(c.model);
    c.SetModel(Cabinet::kFlatModel + 1);
    c.SetModel(1000);
    // 48000 is the rate already in use, so this is the repeated value; the next two calls are the
    // invalid ones.
    c.SetSampleRate(48000);
    c.SetSampleRate(0);
    c.SetSampleRate(-44100);
    EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0) << "a refused setter changed the cabinet";

    // A new rate redesigns and keeps the state; a new model clears it.
    c.SetSampleRate(44100);
    EXPECT_EQ(c.sampleRate, 44100.0f);
    EXPECT_FALSE(SameSections(c.sections, before.sections, Cabinet::kCapacity));
    EXPECT_EQ(std::memcmp(c.states, before.states, sizeof c.states), 0);
    c.SetModel(otherModel);
    EXPECT_EQ(c.model, otherModel);
    EXPECT_TRUE(StateIsZero(c));
}

TEST(SpeakerCabinet, RefusedSettersChangeNothingAndModelChangesClearState)
{
    CheckSetterGuards<CSpeakerCabinetGuitar>(9);
    CheckSetterGuards<CSpeakerCabinetBass>(4);
}

// The flat model stores no level of its own, so the 0.35 of model 3 stays in force. An input of
// 0.5 becomes 0.175 after the level and 0.35 after a volume of 2.
TEST(SpeakerCabinet, FlatGuitarModelScalesByTheLevelLeftBefore)
{
    CSpeakerCabinetGuitar c;
    c.SetModel(3);
    c.SetModel(CSpeakerCabinetGuitar::kFlatModel);
    c.SetVolume(2);
    EXPECT_EQ(c.level, 0.35f);
    std::vector<float> x = {0.5f, -0.25f, 0.0f, -0.0f, 1.0f};
    std::vector<float> y(x.size());
    c.Process(x.data(), y.data(), int(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        // Zeros of both signs compare equal to 0 and are replaced by the silence offset before the
        // level is applied, so they come out near 7e-9.
        const float in = x[i] == 0 ? 1e-8f : x[i];
        // The inner cast rounds to float between level and volume, as the cabinet does. Without it
        // the exact comparison could miss by one bit.
        EXPECT_EQ(y[i], float(2.0 * float(0.35f * double(in)))) << i;
    }
}

TEST(SpeakerCabinet, FlatBassModelRunsNoHorn)
{
    CSpeakerCabinetBass c;   // model 1, with horn
    c.SetModel(CSpeakerCabinetBass::kFlatModel);
    EXPECT_EQ(c.hornSections, 0);
    c.SetVolume(1);
    auto x = kit::Noise(500, 0.5);
    std::vector<float> y(x.size());
    c.Process(x.data(), y.data(), int(x.size()));
    // Exact equality needs a level of 1, a volume of 1 and no horn signal added. It starts from
    // the horn model so that a horn left running would show.
    EXPECT_EQ(y, x);
}

TEST(SpeakerCabinet, GuitarModelsUseTheirSlots)
{
    // Models 0 and 1 have 11 peaks: slots 13 to 19 stay the identity.
    for (unsigned m : {0u, 1u}) {
        CSpeakerCabinetGuitar c;
        c.SetModel(m);
        const BiquadSection identity;
        EXPECT_TRUE(SameSections(c.sections + 13, std::vector<BiquadSection>(7, identity).data(), 7));
        // Slot 12 is the last one in use: two band sections and 11 peaks fill slots 0 to 12.
        EXPECT_FALSE(SameSections(c.sections + 12, &identity, 1));
    }
    // Models 9 and 10 share their band sections (S0, S18, S19), not their peaks.
    CSpeakerCabinetGuitar a, b;
    a.SetModel(9);
    b.SetModel(10);
    for (int slot : {0, 18, 19})
        EXPECT_TRUE(SameSections(a.sections + slot, b.sections + slot, 1)) << slot;
    // Covers slots 1 to 17 as one run of bytes, so a single differing peak is enough to pass.
    EXPECT_FALSE(SameSections(a.sections + 1, b.sections + 1, 17));
}

// An even model number is the plain cabinet and the next odd number the same speaker with a horn,
// which makes the pairs 0 and 1, 2 and 3, 4 and 5.
TEST(SpeakerCabinet, BassHornTwinsShareTheirSpeakerChain)
{
    for (unsigned plain : {0u, 2u, 4u}) {
        CSpeakerCabinetBass a, b;
        a.SetModel(plain);
        b.SetModel(plain + 1);
        EXPECT_TRUE(SameSections(a.sections, b.sections, 20)) << plain;
        EXPECT_EQ(a.hornSections, 0);
        EXPECT_EQ(b.hornSections, 11);
    }
    // Off the horn model: the state is cleared and the horn stops at once.
    CSpeakerCabinetBass c;
    c.SetVolume(1);
    Feed(c);
    c.SetModel(0);
    EXPECT_TRUE(StateIsZero(c));
    CSpeakerCabinetBass plain;
    plain.SetModel(0);
    plain.SetVolume(1);
    auto x = kit::Noise(1000, 0.5, 9);
    std::vector<float> y1(x.size()), y2(x.size());
    c.Process(x.data(), y1.data(), int(x.size()));
    plain.Process(x.data(), y2.data(), int(x.size()));
    // The used cabinet must match a new one exactly, so any state or horn signal left over from
    // model 1 would show here.
    EXPECT_EQ(y1, y2);
}

TEST(SpeakerCabinet, SilenceAfterSignalSettlesWithoutSubnormals)
{
    // Generic because it serves both cabinet classes, which are used here only through member
    // names they have in common.
    auto check = [](auto& c, unsigned model) {
        c.SetSampleRate(44100);
        c.SetModel(model);
        c.SetVolume(1);
        auto x = kit::Burst(44100 * 3, 4410, 1.0);
        c.Process(x.data(), x.data(), int(x.size()));
        // The last tenth of a second need not be exactly zero, as silent input is offset to 1e-8
        // and still runs through the filters; the limit sits well above that.
        EXPECT_LT(kit::PeakAbs(x, x.size() - 4410), 1e-6f) << "model " << model;
        for (const SectionState& s : c.states) {
            // isnormal is false for zero as well as for subnormals, infinities and NaN, so zero is
            // admitted separately and the rest fail.
            EXPECT_TRUE(s.z1 == 0 || std::isnormal(s.z1)) << "model " << model;
            EXPECT_TRUE(s.z2 == 0 || std::isnormal(s.z2)) << "model " << model;
        }
    };
    for (unsigned m = 0; m < CSpeakerCabinetGuitar::kModelCount; ++m) {
        CSpeakerCabinetGuitar c;
        check(c, m);
    }
    for (unsigned m = 0; m < CSpeakerCabinetBass::kModelCount; ++m) {
        CSpeakerCabinetBass c;
        check(c, m);
    }
}

TEST(SpeakerCabinet, ZeroFramesDoNothing)
{
    CSpeakerCabinetGuitar c;
    c.SetVolume(1);
    float sample = 0.5f;
    c.Process(&sample, &sample, 0);
    // A negative count must act like zero; taken as unsigned it would run far past the single
    // sample.
    c.Process(&sample, &sample, -3);
    EXPECT_EQ(sample, 0.5f);
    EXPECT_TRUE(StateIsZero(c));
}

} // namespace
