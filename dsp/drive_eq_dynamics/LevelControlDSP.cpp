#include "dsp/drive_eq_dynamics/LevelControlDSP.h"
#include "core/PedalTables.h"

#include <cmath>

namespace {

enum { kGain, kLeft, kRight, kStereoMode };

const char* const kModes[] = {"Normal", "Wide", nullptr};

const ParameterSpec kParameters[] = {
    {"Gain", "dB", -60, 12, 0.5, 0, kParamMinusInf},
    {"Left", "%", 0, 100, 1, 0, kParamLinear},
    {"Right", "%", 0, 100, 1, 100, kParamLinear},
    {"Stereo Mode", "", 0, 1, 1, 0, kParamList, kModes},
};

const FactoryPreset kPresets[] = {
    {"Default", {0, 0, 100, 0}},
    {"Gain It", {12, 0, 100, 0}},
    {"Wide Stereo", {0, 0, 100, 1}},
    {"Mono", {0, 50, 50, 0}},
    {"Both to L", {0, 0, 0, 0}},
    {"Both to R", {0, 100, 100, 0}},
};

const PedalTables kTables = {"SJ - Level Control", "SJ", FourCC("sju1"), kParameters, 4, kPresets, 6};

} // namespace

CBRVLevelControlDSP::CBRVLevelControlDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    UpdateParameters(false);
}

void CBRVLevelControlDSP::UpdateParameters(bool)
{
    const CParameter* gain = GetParameter(ParamKey(kGain));
    const float gainDb = float(gain->GetValue());
    const float left = float(GetParameter(ParamKey(kLeft))->GetValue());
    const float right = float(GetParameter(ParamKey(kRight))->GetValue());
    const float mode = float(GetParameter(ParamKey(kStereoMode))->GetValue());

    a = float(1.0 - left / 100.0);
    b = float(right / 100.0);
    wide = (mode != 0);
    g = gainDb > gain->minimum ? float(std::pow(10.0, double(float(gainDb / 20.0)))) : 0.0f;
    parametersChanged = false;
    fullUpdateNeeded = false;
}

void CBRVLevelControlDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                                  float* outputPeaks, int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames)) {
        PublishPeaks(inputPeaks, outputPeaks);
        return;
    }
    MeasurePeaks(inputs, frames, inputPeaks);

    // The products of two floats are exact in double, so the weights below
    // give the same products as multiplying share, gain and sample in turn.
    const double A = a, B = b, G = g;
    const double ll = (wide ? 1.5 * A - 0.5 : A) * G;
    const double rl = (wide ? 1.0 - 1.5 * B : 1.0 - B) * G;
    const double lr = (wide ? 1.0 - 1.5 * A : 1.0 - A) * G;
    const double rr = (wide ? 1.5 * B - 0.5 : B) * G;
    float* outL = outputs[0];
    float* outR = outputs[1];
    for (int i = 0; i < frames; ++i) {
        const double l = inputs[0][i], r = inputs[1][i];
        outL[i] = float(double(float(ll * l)) + double(float(rl * r)));
        outR[i] = float(double(float(lr * l)) + double(float(rr * r)));
    }
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
    PublishPeaks(inputPeaks, outputPeaks);
}

void CBRVLevelControlDSP::PublishPeaks(const float* inputPeaks, const float* outputPeaks)
{
    meterPeaks[0] = inputPeaks[0];
    meterPeaks[1] = inputPeaks[1];
    meterPeaks[2] = outputPeaks[0];
    meterPeaks[3] = outputPeaks[1];
    // Publishes the four values stored before it.
    meterPeaksReady = true;
}

bool CBRVLevelControlDSP::GetMeterPeaks(float peaks[4]) const
{
    if (!meterPeaksReady)
        return false;
    for (int i = 0; i < 4; ++i)
        peaks[i] = meterPeaks[i];
    return true;
}
