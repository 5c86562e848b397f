/*
 * Reduces the level of both channels by one shared gain whenever their peak envelope exceeds the
 * threshold. UpdateParameters turns the knobs into per-sample coefficients, and Process runs
 * envelope, target gain, smoothing and optional make-up gain for each sample. Envelope and
 * smoothed gain carry over between blocks until a reset. The parameters must be defined before the
 * first update, which reads them.
 */
#include "dsp/drive_eq_dynamics/CompressorDSP.h"
#include "core/PedalTables.h"
#include "core/RateLimits.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kThreshold, kAttack, kRelease, kRatio, kAutoGain };

const char* const kOffOn[] = {"Off", "On", nullptr};

const ParameterSpec kParameters[] = {
    {"Threshold Level", "dB", -60, 0, 0.5, -6, kParamLinear},
    {"Attack Time", "ms", 0, 200, 1, 20, kParamLinear},
    {"Release Time", "ms", 20, 4000, 1, 600, kParamLinear},
    {"Ratio", "", 1, 50, 1, 8, kParamLinear},
    {"Auto Gain", "", 0, 1, 1, 1, kParamList, kOffOn},
};

const FactoryPreset kPresets[] = {
    {"Default", {-6, 20, 600, 8, 1}},
    {"Hard 1", {-10, 2, 2000, 10, 0}},
    {"Hard 2", {-17, 10, 410, 50, 0}},
    {"Hi Attack", {-15, 120, 3200, 2, 0}},
    {"Hi Sustain", {-20, 2, 560, 10, 0}},
    {"2:1 Compressor", {-12, 20, 150, 2, 0}},
};

// The 5 and 6 are the lengths of kParameters and kPresets and must change with them.
const PedalTables kTables = {"YK - Compressor", "YK", FourCC("yku1"), kParameters, 5, kPresets, 6};

// Detector floor: keeps the envelope clear of the subnormal range.
constexpr float kFloor = 0.0000001f;
// Smaller moves of the target gain keep the coefficient chosen last.
constexpr double kTargetHysteresis = 0.000001;

} // namespace

CBRVCompressorDSP::CBRVCompressorDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    threshold = 0;
    UpdateParameters(true);
}

CBRVCompressorDSP::~CBRVCompressorDSP()
{
    Reset();
}

void CBRVCompressorDSP::Reset()
{
    envelope = 0;
    // No gain is 0, so the first sample after a reset normally sees a rising target and starts
    // with riseCoeff.
    previousTarget = 0;
    smoothedGain = 1;
}

void CBRVCompressorDSP::UpdateParameters(bool full)
{
    const float thresholdDb = float(GetParameter(ParamKey(kThreshold))->GetValue());
    const float attack = float(GetParameter(ParamKey(kAttack))->GetValue());
    const float release = float(GetParameter(ParamKey(kRelease))->GetValue());
    const CParameter* ratioParam = GetParameter(ParamKey(kRatio));
    const float ratio = float(ratioParam->GetValue());
    const float autoGainValue = float(GetParameter(ParamKey(kAutoGain))->GetValue());

    if (full) {
        overThreshold = false;
        Reset();
        fullUpdateNeeded = false;
    }
    threshold = float(std::pow(10.0, double(float(thresholdDb / 20.0))));
    reciprocalThreshold = float(1.0 / threshold);

    // With times in ms, h / time makes the set time last 2.2 time constants: 20 ms at 44100 Hz
    // gives a step of about 0.0025.
    const double h = 2200.0 / sampleRate;
    // Attack can be 0; the floor of 0.5 ms prevents a division by zero.
    const float a = std::max(attack, 0.5f);
    // The gain always rises with the shorter of the two times.
    riseCoeff = float(brv::StepAtMostWhole(h / std::min(a, release)));
    fallCoeff = float(brv::StepAtMostWhole(h / std::max(a, release)));
    // Depends on release alone, so swapping the two times changes the envelope although the gain
    // coefficients stay the same.
    decay = float(1.0 - brv::StepAtMostWhole(h / release));
    smoothCoeff = riseCoeff;
    smoothComplement = float(1.0 - riseCoeff);

    // The ratio's maximum stands for an infinite ratio (limiting).
    float makeUpExponent;
    if (ratio == float(ratioParam->maximum)) {
        exponent = -1;
        makeUpExponent = float(-0.99 * (thresholdDb + 2.0) / 20.0);
    } else {
        // Ratio 2 gives -0.5: an envelope at 4 times the threshold gets gain 0.5 and ends at twice
        // the threshold, 12 dB over becoming 6.
        exponent = float(1.0 / ratio - 1.0);
        // At -6 dB and ratio 8 the make-up is 10^0.173, about 1.49. Above -2 dB the exponent turns
        // negative and the make-up lowers the level.
        makeUpExponent = float(-0.99 * (1.0 - 1.0 / ratio) * (thresholdDb + 2.0) / 20.0);
    }
    makeUp = float(std::pow(10.0, double(makeUpExponent)));
    autoGain = (autoGainValue != 0);
    parametersChanged = false;
}

void CBRVCompressorDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                                float* outputPeaks, int frames)
{
    // Recomputes before the footswitch test: a change made while switched
    // off takes effect at once.
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames, true)) {
        overThreshold = false;
        return;
    }
    MeasurePeaks(inputs, frames, inputPeaks);

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    bool above = false;
    for (int i = 0; i < frames; ++i) {
        const float l = inL[i], r = inR[i];
        const float al = std::fabs(l), ar = std::fabs(r);
        // A NaN fails these comparisons, so the detector sees the other channel or the floor and
        // the envelope is not spoiled.
        const float m = ar > al ? ar : al;
        if (m > threshold)
            above = true;
        const float x = m > kFloor ? m : kFloor;
        // Rises almost fully within one sample and decays slowly: with decay 0.9, an envelope of
        // 0.5 and a peak of 1 give 0.45 + 0.5 = 0.95.
        envelope = float(double(decay) * envelope + std::max(double(x) - envelope, 0.0));

        const float v = float(double(envelope) * reciprocalThreshold);
        const float g = v > 1 ? float(std::pow(double(v), double(exponent))) : 1.0f;
        const float d = float(double(g) - previousTarget);
        if (d > kTargetHysteresis || d < -kTargetHysteresis) {
            smoothCoeff = d > 0 ? riseCoeff : fallCoeff;
            smoothComplement = float(1.0 - smoothCoeff);
        }
        // Updated even after tiny moves, so a drift below the hysteresis per sample never switches
        // the coefficient, however far it adds up.
        previousTarget = g;
        smoothedGain = float(double(smoothComplement) * smoothedGain + double(smoothCoeff) * g);
        const float gain = autoGain ? float(double(smoothedGain) * makeUp) : smoothedGain;
        // Both inputs were read before this write, so processing in place works.
        outL[i] = float(double(l) * gain);
        outR[i] = float(double(r) * gain);
    }
    overThreshold = above;
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
