/*
 * Runs a stereo high-gain guitar preamp, one stage object per channel, in which a signal is shaped
 * by an input curve, thinned by a high-pass and then driven through three saturating steps in a
 * row. Parameter updates turn the controls into gains and a cutoff and hand them to both stages.
 * The setters skip a filter redesign when nothing changed, so repeated updates leave the running
 * filters alone.
 */
#include "dsp/amp/HiGainPreampGuitarDSP.h"
#include "dsp/amp/SilenceGuard.h"
#include "core/PedalTables.h"

#include <algorithm>

namespace {

enum { kGain, kLowCut, kOutput };

const ParameterSpec kParameters[] = {
    {"Gain", "%", 0, 100, 1, 75, kParamLinear},
    {"Low Cut", "Hz", 50, 1000, 1, 200, kParamLinear},
    {"Output", "%", 0, 100, 1, 50, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {75, 200, 50}},
    {"CA/CD", {53, 460, 50}},
    {"Dark Gain", {77, 50, 50}},
    {"Bright Gain", {77, 620, 50}},
    {"Ultra Gain", {100, 340, 50}},
};

// The counts 3 and 5 must match the rows of kParameters and kPresets.
const PedalTables kTables = {"NXW - Guitar HiGain Preamp", "NXW", FourCC("nxw1"), kParameters, 3, kPresets, 5};

constexpr float kOutputHighPass = 50;
// As plain gains these are about 7.08 and 10.
constexpr double kStage2Db = 17, kStage3Db = 20;

// A section step with the input and the output flushed; the states take the
// unflushed output.
float GuardedSection(const BiquadSection& s, SectionState& st, float x)
{
    // The section's gain goes on before the flush, so a product that lands in the subnormal range
    // does not enter the recursion.
    const float u = brv::FlushSubnormal(float(double(s.gain) * x));
    return brv::FlushSubnormal(ProcessScaledSection(s, st, u));
}

} // namespace

CHiGainPreampStage::CHiGainPreampStage()
{
    designUnscaledHighPassSection(DesignableFrequency(lowCutFrequency, sampleRate), sampleRate, &lowCutFilter);
    designUnscaledHighPassSection(DesignableFrequency(kOutputHighPass, sampleRate), sampleRate, &outputHighPass);
}

void CHiGainPreampStage::SetSampleRate(float fs)
{
    // UpdateParameters passes the rate on every call; without the equality test each control
    // change would clear the filter states and cut into the sound.
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    lowCutState = {};
    outputState = {};
    designUnscaledHighPassSection(DesignableFrequency(lowCutFrequency, sampleRate), sampleRate, &lowCutFilter);
    designUnscaledHighPassSection(DesignableFrequency(kOutputHighPass, sampleRate), sampleRate, &outputHighPass);
}

void CHiGainPreampStage::SetLowCut(float hz)
{
    // lastLowCut holds the raised value: 30 is stored as 50, and a later 50 then returns here.
    if (hz == lastLowCut)
        return;
    lowCutFrequency = lastLowCut = std::max(hz, kLowestLowCut);
    designUnscaledHighPassSection(DesignableFrequency(lowCutFrequency, sampleRate), sampleRate, &lowCutFilter);
}

void CHiGainPreampStage::Process(const float* in, float* out, int frames)
{
    // The third gain is negated once here; the other inversion is the -p fed to the low cut.
    const double g1 = stage1Gain, g2 = stage2Gain, g3 = -double(stage3Gain), level = outputGain;
    for (int n = 0; n < frames; ++n) {
        const float p = kInputCurve(brv::OffsetExactZero(in[n]));
        const float q = GuardedSection(lowCutFilter, lowCutState, -p);
        const float u = kFirstCurve(float(double(q) * g1));
        const float v = kSecondCurve(float(double(u) * g2));
        const float w = brv::FlushSubnormal(kFirstCurve(float(g3 * v)));
        const float r = GuardedSection(outputHighPass, outputState, w);
        out[n] = float(double(r) * level);
    }
}

CBRVHiGainPreampGuitarDSP::CBRVHiGainPreampGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVStagePedal(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    UpdateParameters(true);
}

void CBRVHiGainPreampGuitarDSP::UpdateParameters(bool full)
{
    const double gain = GetParameter(ParamKey(kGain))->GetValue();
    const double lowCutValue = GetParameter(ParamKey(kLowCut))->GetValue();
    const double output = GetParameter(ParamKey(kOutput))->GetValue();
    // Both stages must exist before the loop below dereferences them, which is why the constructor
    // asks for a full update.
    if (full)
        ReplaceStages();
    outputGain = DbToGain(float(PercentToDb(output, -40, 20)));
    // 1 at 0 %, 1000 at 100 %.
    stage1Gain = DbToGain(float(PercentToDb(gain, 0, 60)));
    stage2Gain = DbToGain(kStage2Db);
    stage3Gain = DbToGain(kStage3Db);
    lowCut = float(lowCutValue);
    for (CHiGainPreampStage* s : {leftStage.get(), rightStage.get()}) {
        s->SetSampleRate(float(sampleRate));
        s->SetStage1Gain(stage1Gain);
        s->SetStage2Gain(stage2Gain);
        s->SetStage3Gain(stage3Gain);
        s->SetLowCut(lowCut);
        s->SetOutputGain(outputGain);
    }
    parametersChanged = false;
}
