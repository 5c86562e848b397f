#include "dsp/drive_eq_dynamics/ExpanderGateDSP.h"
#include "core/PedalTables.h"
#include "core/Numerics.h"
#include "dsp/drive_eq_dynamics/ExpanderCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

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
    if (HoldOnSilence(inputs, outputs, frames)) {
        EndProcess(outputs, inputPeaks, outputPeaks, frames);
        return;
    }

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

    // At 1:1 every target is exactly 1 (10 to the power of a signed zero),
    // so that block needs no logarithm or power.
    const bool acting = exponent == 0 ? RunBlock<true>(inputs, outputs, detector, frames)
                                      : RunBlock<false>(inputs, outputs, detector, frames);
    underThreshold = acting;
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}

namespace {

// Every sample +0 or -0. Four at a time: silence runs this over each block.
bool AllZero(const float* x, int frames)
{
    __m128i bits = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        bits = _mm_or_si128(bits, _mm_castps_si128(_mm_loadu_ps(x + i)));
    uint32_t tail = 0;
    for (; i < frames; ++i) {
        uint32_t b;
        std::memcpy(&b, x + i, sizeof b);
        tail |= b;
    }
    bits = _mm_or_si128(bits, _mm_cvtsi32_si128(int(tail)));
    bits = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xFFFF;
}

// x times a float gain, rounded to float: the product of two floats is exact
// in double, so one float multiply rounds it the same.
void Scale(const float* x, float* y, int frames, float gain)
{
    const __m128 g = _mm_set1_ps(gain);
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        _mm_storeu_ps(y + i, _mm_mul_ps(_mm_loadu_ps(x + i), g));
    for (; i < frames; ++i)
        y[i] = x[i] * gain;
}

bool IsPositiveNormal(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b - 0x00800000u < 0x7F000000u;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// A block of exact zeros on a state that one sample of zero leaves as it is
// (the envelope, the target and the smoothed gain each reproduce themselves
// bit for bit) leaves it so throughout: only the window position moves, and
// the outputs are the inputs times the held gain. Returns false, having
// changed nothing, unless that is so.
bool CBRVExpanderGateDSP::HoldOnSilence(float** inputs, float** outputs, int frames)
{
    const float u = std::max(std::fabs(0.0f) - envelope, 0.0f);
    const float env = float((1.0 - envelopeDecay) * envelope + double(envelopeRise) * u);
    if (!SameBits(env, envelope))
        return false;
    const bool acting = threshold > env;
    const float tgt = acting ? (exponent == 0 ? 1.0f : Target(env)) : 1.0f;
    if (!SameBits(tgt, target))
        return false;
    const float coeff = tgt >= target ? attackCoeff : releaseCoeff;
    if (!SameBits(coeff, smoothCoeff))
        return false;
    const float gain = brv::FlushSubnormal(float((1.0 - coeff) * smoothedGain + double(coeff) * target));
    if (!SameBits(gain, smoothedGain) || !AllZero(inputs[0], frames) || !AllZero(inputs[1], frames))
        return false;

    for (int c = 0; c < 2; ++c)
        Scale(inputs[c], outputs[c], frames, gain);
    previousTarget = tgt;
    windowCounter = int32_t((int64_t(windowCounter) + frames) % windowLength);
    windowChosen = windowCounter != 0;
    underThreshold = acting;
    return true;
}

// The gain below the threshold for an envelope under it. Digital silence can
// leave the envelope at exactly 0 (always so when the host flushes
// subnormals); the expander then acts as for the smallest envelope rather
// than opening.
float CBRVExpanderGateDSP::Target(float env) const
{
    if (env > 0) {
        const float logEnvelope = brv::Log10ToFloat(env);
        const float power = float(-double(exponent) * (double(logEnvelope) - logThreshold));
        return brv::Exp10ToNormalFloat(power);
    }
    return exponent == 0 ? 1.0f : 0.0f;
}

// The running state lives in locals through the block: the stores to the
// outputs could otherwise alias the members and force a reload each sample.
template <bool kOneToOne>
bool CBRVExpanderGateDSP::RunBlock(float** inputs, float** outputs, const float* detector, int frames)
{
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const double envelopeKeep = 1.0 - envelopeDecay;
    const double rise = envelopeRise;
    const float thresholdLevel = threshold;
    float env = envelope, tgt = target, previous = previousTarget, gain = smoothedGain, coeff = smoothCoeff;
    int32_t counter = windowCounter;
    bool chosen = windowChosen;
    bool acting = false;
    // Each step of the smoothed gain, as the current window chose it.
    auto step = [&](int i) {
        if (!chosen) {
            coeff = tgt >= previous ? attackCoeff : releaseCoeff;
            chosen = true;
        }
        if (++counter >= windowLength) {
            counter = 0;
            chosen = false;
        }
        outL[i] = float(double(inL[i]) * gain);
        outR[i] = float(double(inR[i]) * gain);
        gain = brv::FlushSubnormal(float((1.0 - coeff) * gain + double(coeff) * previous));
    };
    if constexpr (kOneToOne) {
        for (int i = 0; i < frames; ++i) {
            const float u = std::max(std::fabs(detector[i]) - env, 0.0f);
            previous = tgt;
            env = float(envelopeKeep * env + rise * u);
            acting |= thresholdLevel > env;
            tgt = 1;
            step(i);
        }
    } else {
        // In chunks: the envelope first, then the targets, which depend on
        // no other frame and so overlap, then the gain.
        constexpr int kChunk = 64;
        for (int start = 0; start < frames; start += kChunk) {
            const int n = std::min(kChunk, frames - start);
            float envelopes[kChunk], targets[kChunk];
            for (int i = 0; i < n; ++i) {
                const float u = std::max(std::fabs(detector[start + i]) - env, 0.0f);
                env = float(envelopeKeep * env + rise * u);
                envelopes[i] = env;
            }
            float logs[kChunk], powers[kChunk], gains[kChunk];
            brv::Log10OfNormals(envelopes, logs, n);
            for (int i = 0; i < n; ++i)
                powers[i] = float(-double(exponent) * (double(logs[i]) - logThreshold));
            brv::Exp10ToNormalFloats(powers, gains, n);
            for (int i = 0; i < n; ++i) {
                const bool below = thresholdLevel > envelopes[i];
                acting |= below;
                // The block's curve covers positive normal envelopes; Target the rest.
                targets[i] = !below ? 1.0f : IsPositiveNormal(envelopes[i]) ? gains[i] : Target(envelopes[i]);
            }
            for (int i = 0; i < n; ++i) {
                previous = tgt;
                tgt = targets[i];
                step(start + i);
            }
        }
    }
    envelope = env;
    previousTarget = previous;
    target = tgt;
    smoothedGain = gain;
    smoothCoeff = coeff;
    windowCounter = counter;
    windowChosen = chosen;
    return acting;
}
