#include "dsp/drive_eq_dynamics/GraphicEQDSP.h"

#include "core/BiquadFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Each peak's bandwidth is f0 / (2 sqrt 2), about half an octave.
const float kPeakQ = float(2.0 / 0.7071067776269051);
constexpr int kShelfBand = kGraphicEQBands - 1;
constexpr int kOutputPosition = kGraphicEQBands;
// Replaces exact-zero input samples, which keeps the cascade's state out of
// the subnormal range when the input falls silent.
constexpr float kSilenceOffset = 0.0000001f;

} // namespace

CBRVGraphicEQDSP::CBRVGraphicEQDSP(double sampleRate, int maxBlockSize,
                                   const GraphicEQTables& tables)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    std::copy(std::begin(tables.bandFrequencies), std::end(tables.bandFrequencies),
              bandFrequencies);
    DefinePedal(*this, tables.pedal);
    UpdateParameters(true);
}

void CBRVGraphicEQDSP::UpdateParameters(bool full)
{
    const float output = float(GetParameter(ParamKey(kOutputPosition))->GetValue());
    if (full) {
        Reset();
        fullUpdateNeeded = false;
    }

    const float fs = float(sampleRate);
    double total = std::pow(10.0, double(output) / 20.0);
    activeCount = 0;
    for (int n = 0; n < kGraphicEQBands; ++n) {
        const float gain = float(GetParameter(ParamKey(n))->GetValue());
        const float f0 = bandFrequencies[n];
        // A shelf corner at or above half the rate has no valid design: the
        // band is left flat there.
        if (gain == 0.0f || (n == kShelfBand && double(f0) >= double(fs) / 2.0)) {
            std::fill(std::begin(bandCoefficients[n]), std::end(bandCoefficients[n]), 0.0f);
            continue;
        }
        CBiquadFilter design;
        design.SetSampleRate(fs);
        if (n == kShelfBand)
            design.DesignHighShelf(f0, gain, true);
        else
            design.DesignPeak(f0, gain, kPeakQ);
        const BiquadCoefficients c = design.GetCoefficients();
        bandCoefficients[n][0] = c.b1;
        bandCoefficients[n][1] = c.b2;
        bandCoefficients[n][2] = c.a1;
        bandCoefficients[n][3] = c.a2;
        total *= double(c.b0);
        activeBands[activeCount++] = n;
    }
    totalGain = float(total);
    parametersChanged = false;
}

void CBRVGraphicEQDSP::Reset()
{
    for (auto& channel : channelState)
        for (auto& band : channel)
            band[0] = band[1] = 0.0f;
}

void CBRVGraphicEQDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                               float* outputPeaks, int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    MeasurePeaks(inputs, frames, inputPeaks);

    for (int c = 0; c < 2; ++c) {
        const float* in = inputs[c];
        float* out = outputs[c];
        for (int i = 0; i < frames; ++i) {
            float x = in[i];
            if (x == 0.0f)
                x = kSilenceOffset;
            for (int a = 0; a < activeCount; ++a) {
                const int n = activeBands[a];
                const float* k = bandCoefficients[n];
                float* s = channelState[c][n];
                const float y = s[0] + x;
                s[0] = k[0] * x + s[1] - k[2] * y;
                s[1] = k[1] * x - k[3] * y;
                x = y;
            }
            out[i] = totalGain * x;
        }
    }
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
