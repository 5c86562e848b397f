#include "dsp/drive_eq_dynamics/ExpanderGateDSP.h"
#include "core/PedalTables.h"
#include "core/Numerics.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kThreshold, kAttack, kRelease, kRatio };

const ParameterSpec kParameters[] = {
    {"Treshold Level", "dB", -60, 0, 0.5, 0, kParamLinear},
    {"Attack Time", "ms", 0, 200, 1, 20, kParamLinear},
    {"Release Time", "ms", 0, 4000, 1, 200, kParamLinear},
    {"Ratio", "", 0, 50, 1, 0, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {0, 20, 200, 0}},
    {"Half 2:1", {-6, 5, 400, 25}},
};

const PedalTables kTables = {"UJ - Expander Gate", "UJ", FourCC("uju1"), kParameters, 4, kPresets, 2};

// One-pole coefficient reaching about 90 % of a step in `seconds`; a time of
// 0 follows at once.
float Coefficient(double sampleRate, float seconds)
{
    if (seconds == 0)
        return 1.0f;
    return float(1.0 - std::exp(-2.2 / (sampleRate * seconds)));
}

} // namespace

CBRVExpanderGateDSP::CBRVExpanderGateDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    UpdateParameters(true);
}

void CBRVExpanderGateDSP::UpdateParameters(bool full)
{
    const CParameter* thresholdParam = GetParameter(ParamKey(kThreshold));
    const float thresholdDb = float(thresholdParam->GetValue());
    const float attack = float(GetParameter(ParamKey(kAttack))->GetValue());
    const float release = float(GetParameter(ParamKey(kRelease))->GetValue());
    const float thresholdNorm = float(thresholdParam->GetNormalized());
    const float ratioNorm = float(GetParameter(ParamKey(kRatio))->GetNormalized());

    if (full) {
        envelopeDecay = 0.01f;
        envelopeRise = 0.4f;
        envelope = 0.000001f;
        target = 0.000001f;
        previousTarget = 0;
        smoothedGain = 0;
        windowLength = 20;
        windowCounter = 0;
        windowChosen = false;
        underThreshold = false;
        Reset();
        fullUpdateNeeded = false;
    }
    // The bottom of the threshold range switches the expander off.
    threshold = thresholdNorm == 0 ? 0.0f : float(std::pow(10.0, double(float(thresholdDb / 20.0))));
    logThreshold = threshold > 0 ? float(std::log10(double(threshold))) : 0.0f;
    // Ratio as 1 / (1 - x) : 1; its top is a gate.
    oneMinusX = float(1.0 - ratioNorm);
    exponent = oneMinusX == 0 ? -10000.0f : float(1.0 - 1.0 / oneMinusX);
    attackCoeff = Coefficient(sampleRate, float(attack / 1000.0));
    releaseCoeff = Coefficient(sampleRate, float(release / 1000.0));
    smoothCoeff = attackCoeff;
    parametersChanged = false;
}

void CBRVExpanderGateDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                                  float* outputPeaks, int frames)
{
    // Recomputes before the footswitch test.
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames, true)) {
        underThreshold = false;
        return;
    }
    if (frames <= 0) {
        underThreshold = false;
        EndProcess(outputs, inputPeaks, outputPeaks, 0);
        return;
    }
    MeasurePeaks(inputs, frames, inputPeaks);

    // The detector follows the channel with the larger RMS in this block
    // (the left one when equal), read before any output is written.
    float sumL = 0, sumR = 0;
    for (int i = 0; i < frames; ++i) {
        sumL += inputs[0][i] * inputs[0][i];
        sumR += inputs[1][i] * inputs[1][i];
    }
    const float rmsL = std::sqrt(sumL / float(frames));
    const float rmsR = std::sqrt(sumR / float(frames));
    const float* detector = rmsL >= rmsR ? inputs[0] : inputs[1];

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    bool acting = false;
    for (int i = 0; i < frames; ++i) {
        const float l = inL[i], r = inR[i];
        const float s = detector[i];
        const float u = std::max(std::fabs(s) - envelope, 0.0f);
        previousTarget = target;
        envelope = float((1.0 - envelopeDecay) * envelope + double(envelopeRise) * u);

        // Digital silence can leave the envelope at exactly 0 (always so when
        // the host flushes subnormals); the expander then acts as for the
        // smallest envelope rather than opening.
        if (threshold > envelope) {
            acting = true;
            if (envelope > 0) {
                const float logEnvelope = float(std::log10(double(envelope)));
                const float power = float(-double(exponent) * (double(logEnvelope) - logThreshold));
                target = brv::FlushSubnormal(float(std::pow(10.0, double(power))));
            } else {
                target = exponent == 0 ? 1.0f : 0.0f;
            }
        } else {
            target = 1;
        }

        if (!windowChosen) {
            smoothCoeff = target >= previousTarget ? attackCoeff : releaseCoeff;
            windowChosen = true;
        }
        if (++windowCounter >= windowLength) {
            windowCounter = 0;
            windowChosen = false;
        }

        outL[i] = float(double(l) * smoothedGain);
        outR[i] = float(double(r) * smoothedGain);
        smoothedGain = brv::FlushSubnormal(
            float((1.0 - smoothCoeff) * smoothedGain + double(smoothCoeff) * previousTarget));
    }
    underThreshold = acting;
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
