/*
 * Runs a stereo guitar preamp as one stage object per channel, each passing its samples through
 * three saturating curves with filters and gains between them. A parameter update converts the
 * percentage controls to gains and pushes all settings into both stages, whose setters redesign
 * the filters where needed. Process then works from those stored gains, coefficients and filter
 * states. A new stage has zero gains, so it stays silent until an update has filled them in.
 */
#include "dsp/amp/CrunchPreampGuitarDSP.h"
#include "dsp/amp/AnalogPrototype.h"
#include "dsp/amp/SilenceGuard.h"
#include "core/PedalTables.h"

namespace {

// These indices follow the row order of kParameters, and the preset values follow it too.
enum { kGain, kMidBoost, kOutput };

const ParameterSpec kParameters[] = {
    {"Gain", "%", 0, 100, 1, 50, kParamLinear},
    {"Mid Boost", "dB", 0, 15, 0.1, 8, kParamLinear},
    {"Output", "%", 0, 100, 1, 66, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {50, 8, 66}},
    {"Clean", {0, 2, 66}},
    {"Low Drive", {33, 8, 50}},
    {"Mid Drive", {45, 8, 50}},
    {"High Drive", {80, 12, 40}},
};

// The 3 and 5 are the lengths of kParameters and kPresets, kept by hand, so a new row needs its
// count raised.
const PedalTables kTables = {"ZRW - Guitar Crunch Preamp", "ZRW", FourCC("zrw1"), kParameters, 3, kPresets, 5};

// What the pedal hands every stage on each update.
constexpr float kInputGain = 1.0f;
constexpr float kThirdStageGain = 18.0f;
constexpr float kMidFrequency = 2000;
constexpr float kMidQ = 0.2f;

// Shaping filter s (s + 4526.935265) / (s^2 + 6700.049385 s + 205769.7848).
const double kShapeNumerator[5] = {0, 4526.935265, 1, 0, 0};
const double kShapeDenominator[5] = {205769.7848, 6700.049385, 1, 0, 0};

} // namespace

CCrunchPreampStage::CCrunchPreampStage()
{
    DesignFilters();
}

void CCrunchPreampStage::DesignFilters()
{
    designPeakingSection(midBoost, DesignableFrequency(midFrequency, sampleRate), midQ, sampleRate, &midFilter);
    double b[5], a[5];
    BilinearTransform4(kShapeNumerator, kShapeDenominator, float(2.0 * double(sampleRate)), 1.0, b, a);
    // The section applies its gain apart from the other numerator terms, so b1 and b2 are divided
    // by b0.
    shapeFilter = {float(b[0]), float(b[1] / b[0]), float(b[2] / b[0]), float(a[1]), float(a[2])};
    designUnscaledHighPassSection(DesignableFrequency(100, sampleRate), sampleRate, &outputHighPass);
}

void CCrunchPreampStage::SetSampleRate(float fs)
{
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    DesignFilters();
}

void CCrunchPreampStage::SetMidBoost(float db)
{
    midBoost = db;
    DesignFilters();
}

void CCrunchPreampStage::SetMidFrequency(float hz)
{
    if (!(hz > 1.0f))
        return;
    midFrequency = hz;
    DesignFilters();
}

void CCrunchPreampStage::SetMidQ(float q)
{
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(q > 0))
        return;
    midQ = q;
    DesignFilters();
}

void CCrunchPreampStage::Process(const float* in, float* out, int frames)
{
    const double inGain = inputGain, d = drive, third = -double(thirdStageGain), level = outputGain;
    for (int n = 0; n < frames; ++n) {
        const float x = brv::OffsetExactZero(float(inGain * in[n]));
        const float p = brv::FlushSubnormal(kFirstCurve(x));
        const float q = ProcessSection(midFilter, midState, p);
        const float r = brv::FlushSubnormal(ProcessSection(shapeFilter, shapeState, q));
        // The sign flips here and again before the third curve, whose gain was negated above the
        // loop.
        const float u = kSecondCurve(float(-double(r) * d));
        const float v = brv::FlushSubnormal(kThirdCurve(float(third * u)));
        const float w = brv::FlushSubnormal(ProcessSection(outputHighPass, outputState, v));
        out[n] = float(double(w) * level);
    }
}

CBRVCrunchPreampGuitarDSP::CBRVCrunchPreampGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVStagePedal(sampleRate, maxBlockSize)
{
    // The parameters must exist before the update reads them, and the full update puts the stages
    // in place.
    DefinePedal(*this, kTables);
    UpdateParameters(true);
}

void CBRVCrunchPreampGuitarDSP::UpdateParameters(bool full)
{
    const double gain = GetParameter(ParamKey(kGain))->GetValue();
    const double boost = GetParameter(ParamKey(kMidBoost))->GetValue();
    const double output = GetParameter(ParamKey(kOutput))->GetValue();
    if (full)
        ReplaceStages();
    // By the same mapping as the drive, 0 % gives 0.01 (-40 dB) and 100 % gives 10 (20 dB).
    outputGain = DbToGain(float(PercentToDb(output, -40, 20)));
    // 7 at 0 %, about 221.4 at 100 %.
    drive = float(7.0 * double(DbToGain(float(PercentToDb(gain, 0, 30)))));
    midBoost = float(boost);
    for (CCrunchPreampStage* s : {leftStage.get(), rightStage.get()}) {
        s->SetSampleRate(float(sampleRate));
        s->SetInputGain(kInputGain);
        s->SetDrive(drive);
        s->SetThirdStageGain(kThirdStageGain);
        s->SetMidFrequency(kMidFrequency);
        s->SetMidQ(kMidQ);
        s->SetOutputGain(outputGain);
        s->SetMidBoost(midBoost);
    }
    parametersChanged = false;
}
