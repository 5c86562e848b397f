#include "dsp/drive_eq_dynamics/GraphicEQDSP.h"

#include "core/RateLimits.h"

#include <algorithm>
#include <cmath>

namespace {

// The bands were tuned with pi and 2 pi as floats.
const double kPi = 3.1415927410125732;
const double kTwoPi = 6.2831854820251465;
constexpr int kShelfBand = kGraphicEQBands - 1;
constexpr int kOutputPosition = kGraphicEQBands;
// Replaces exact-zero input samples, which keeps the cascade's state out of
// the subnormal range when the input falls silent.
constexpr float kSilenceOffset = 0.0000001f;

// The designs write b1/b0, b2/b0, a1, a2 and return b0, which the cascade
// applies once for all bands after the last one.

// A peak built on an allpass, its bandwidth f0 / (2 sqrt 2), about half an
// octave; the cut mirrors the boost of the same size.
double DesignPeak(float* c, double f0, float gainDb, double fs)
{
    const float V = float(std::pow(10.0, double(gainDb) / 20.0));
    const double H = (V - 1.0) * 0.5;
    const double t = std::tan(0.5 * f0 * 0.7071067776269051 * kPi / fs);
    const double k = gainDb < 0 ? (t - V) / (t + V) : (t - 1.0) / (t + 1.0);
    const float d = float(-std::cos(kTwoPi * f0 / fs) * (1.0 - k));
    const double b0 = 1.0 + (1.0 + k) * H;
    c[0] = float(d / b0);
    c[1] = float((-k - (1.0 + k) * H) / b0);
    c[2] = d;
    c[3] = float(-k);
    return b0;
}

// Second-order high shelf; a cut is the exact inverse of the boost.
double DesignShelf(float* c, double f0, float gainDb, double fs)
{
    const float V = float(std::pow(10.0, std::fabs(double(gainDb)) / 20.0));
    const double K = std::tan(kPi * f0 / fs);
    const double rootV = std::sqrt(2.0 * V) * K;
    const double root2 = std::sqrt(2.0) * K;
    const double N = V + rootV + K * K;
    const double D = 1.0 + root2 + K * K;
    const double boost[4] = {2.0 * (K * K - V) / N, (V - rootV + K * K) / N,
                             2.0 * (K * K - 1.0) / D, (1.0 - root2 + K * K) / D};
    const bool cut = gainDb < 0;
    c[0] = float(boost[cut ? 2 : 0]);
    c[1] = float(boost[cut ? 3 : 1]);
    c[2] = float(boost[cut ? 0 : 2]);
    c[3] = float(boost[cut ? 1 : 3]);
    return cut ? D / N : N / D;
}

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
        float* c = bandCoefficients[n];
        if (n == kShelfBand)
            total *= DesignShelf(c, f0, gain, fs);
        else
            total *= DesignPeak(c, brv::BelowRateLimit(f0, fs), gain, fs);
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
