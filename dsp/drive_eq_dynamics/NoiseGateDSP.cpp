/*
 * Mutes a stereo signal while its level stays under a threshold. For each frame, one sample of the
 * pair is squared and smoothed into an envelope; comparing that with the squared threshold picks a
 * target gain, and the actual gain glides to it at the attack or release speed before scaling both
 * channels. While learning is on, the same squared samples feed MeasureStep, which finally writes
 * a new threshold and switches learning off. The parameters' derived values come from
 * UpdateParameters, which must run before the first block.
 */
#include "dsp/drive_eq_dynamics/NoiseGateDSP.h"
#include "core/PedalTables.h"
#include "core/RateLimits.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kThreshold, kAttack, kRelease, kLearn };

const char* const kLearnChoices[] = {"Measuring finished", "Measuring input level", nullptr};

const ParameterSpec kParameters[] = {
    {"Threshold Level", "dB", -100, 0, 0.5, -50, kParamLinear},
    {"Attack", "ms", 0, 200, 1, 5, kParamLinear},
    {"Release", "ms", 1, 2000, 1, 185, kParamLinear},
    {"Learn", "", 0, 1, 1, 0, kParamList, kLearnChoices},
};

const FactoryPreset kPresets[] = {
    {"Default", {-50, 5, 185, 0}},
    {"Very Fast", {-50, 5, 61, 0}},
    {"Fast", {-50, 5, 185, 0}},
    {"Standard", {-50, 50, 1000, 0}},
    {"Slow", {-36, 120, 1630, 0}},
    {"Very Slow", {-62, 170, 1880, 0}},
};

const PedalTables kTables = {"HU - Noise Gate", "HU", FourCC("huu1"), kParameters, 4, kPresets, 6};

// Floor of the detector power and the closed gain: keeps the envelope and the
// gain well above the subnormal range.
constexpr float kFloor = 0.0000001f;
constexpr float kClosedBelow = 0.001f;

} // namespace

CBRVNoiseGateDSP::CBRVNoiseGateDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    measureCount = 0;
    measuredPeak = 0;
    measuringInput = false;
    learnedValuesPending = false;
    UpdateParameters(true);
}

CBRVNoiseGateDSP::~CBRVNoiseGateDSP()
{
    Reset();
}

// Only restarts the count of a measurement. The envelope and gain are cleared by a full
// UpdateParameters, not here.
void CBRVNoiseGateDSP::Reset()
{
    measureCount = 0;
}

void CBRVNoiseGateDSP::UpdateParameters(bool full)
{
    const float threshold = float(GetParameter(ParamKey(kThreshold))->GetValue());
    const float attack = float(GetParameter(ParamKey(kAttack))->GetValue());
    const float release = float(GetParameter(ParamKey(kRelease))->GetValue());
    const float learn = float(GetParameter(ParamKey(kLearn))->GetValue());

    measuringInput = (learn != 0);
    if (full) {
        gateClosed = false;
        envelope = 0;
        // Zero equals neither possible target, so the first frame after a full update always
        // counts as a change and selects a coefficient.
        previousTarget = 0;
        gain = 0;
        // A running measurement keeps its peak, unless a bad block made it
        // infinite.
        if (!std::isfinite(measuredPeak))
            measuredPeak = 0;
        Reset();
        fullUpdateNeeded = false;
    }
    // Squaring the threshold once here spares a square root per frame: -50 dB becomes an amplitude
    // of about 0.00316 and a power of 0.00001.
    const float amplitude = float(std::pow(10.0, threshold / 20.0));
    squaredThreshold = float(double(amplitude) * amplitude);

    // Each coefficient is the part of the remaining distance covered per sample. At 48 kHz an
    // attack of 5 ms gives 0.0458 / 5 = 0.0092, which covers about 89 percent of the way in those
    // 5 ms. An attack of 0 counts as 0.5 ms, which avoids a division by zero.
    const double h = 2200.0 / sampleRate;
    const float ka = float(brv::StepAtMostWhole(h / std::max(attack, 0.5f)));
    const float kr = float(brv::StepAtMostWhole(h / release));
    // The detector follows the attack time both when the level rises and when it falls; the
    // release time affects the gain alone.
    detectorCoeff = ka;
    detectorComplement = float(1.0 - ka);
    openCoeff = ka;
    closeCoeff = kr;
    smoothCoeff = ka;
    smoothComplement = float(1.0 - ka);
    parametersChanged = false;
}

// One sample of a running measurement: the first sample-rate-many samples
// are measured, the next one ends it and writes the learned values.
void CBRVNoiseGateDSP::MeasureStep(float power)
{
    const int32_t n = measureCount++;
    if (double(n) < sampleRate) {
        // The caller never passes less than kFloor, so the peak stays above zero for the logarithm
        // below, and silence teaches -70 dB.
        const float s = float(std::sqrt(double(power)));
        if (s > measuredPeak)
            measuredPeak = s;
        return;
    }
    measureCount = 0;
    measuringInput = false;
    // An infinite peak (the input overflowed) teaches nothing.
    const float learned = float(20.0 * std::log10(double(measuredPeak)));
    if (std::isfinite(learned))
        GetParameter(ParamKey(kThreshold))->SetValue(double(learned));
    GetParameter(ParamKey(kLearn))->SetValue(0.0);
    // The rest of this block still runs on the old squaredThreshold; the flag requests the
    // recalculation. The pending flag follows once both parameters hold their new values.
    parametersChanged = true;
    learnedValuesPending = true;
    measuredPeak = 0;
}

void CBRVNoiseGateDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                               float* outputPeaks, int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    MeasurePeaks(inputs, frames, inputPeaks);

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    bool closed = gateClosed;
    for (int i = 0; i < frames; ++i) {
        const float l = inL[i], r = inR[i];
        // The larger signed sample, not the larger magnitude.
        const float m = l > r ? l : r;
        const float p = float(double(m) * m);
        // Written so that a NaN power fails the comparison and becomes the floor instead of
        // sticking in the envelope.
        const float x = p > kFloor ? p : kFloor;
        envelope = float(double(detectorComplement) * envelope + double(detectorCoeff) * x);
        if (measuringInput)
            MeasureStep(x);

        const float target = envelope >= squaredThreshold ? 1.0f : kFloor;
        const float d = target - previousTarget;
        // The target has just two values, so this exact test is true only when the gate turns
        // round, and the coefficients are switched only then.
        if (d != 0) {
            smoothCoeff = d > 0 ? openCoeff : closeCoeff;
            smoothComplement = float(1.0 - smoothCoeff);
            previousTarget = target;
        }
        gain = float(double(smoothComplement) * gain + double(smoothCoeff) * target);
        // The flag trails the target: at 48 kHz with a release of 185 ms, a fully open gate needs
        // about 0.58 s to fall below 0.001.
        closed = gain < kClosedBelow;
        outL[i] = float(double(l) * gain);
        outR[i] = float(double(r) * gain);
    }
    // Stored once per block, so the panel sees the state after the last frame and none of the
    // changes in between.
    gateClosed = closed;
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
