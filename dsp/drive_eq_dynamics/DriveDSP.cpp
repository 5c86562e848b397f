#include "dsp/drive_eq_dynamics/DriveDSP.h"

#include "core/RateLimits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFeedback = 0.82f;

inline float Clip(float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); }

// Second-order Butterworth low-pass by the bilinear transform, its gain
// K^2 / N applied at the stage's output like the equaliser bands'. At low
// rates the 3-6 kHz corner is held below the rate's limit, where the
// design stays stable.
void DesignTone(DriveEQFilter& stage, double corner, float sampleRate)
{
    const double fs = sampleRate;
    const double K = std::tan(3.14159265 * brv::BelowRateLimit(corner, fs) / fs);
    const double root2 = std::sqrt(2.0) * K;
    const double N = 1.0 + root2 + K * K;
    stage.b1 = 2.0f;
    stage.b2 = 1.0f;
    stage.a1 = float(2.0 * (K * K - 1.0) / N);
    stage.a2 = float((1.0 - root2 + K * K) / N);
    stage.b0 = float(K * K / N);
}

} // namespace

double DriveGainLaw::Gain(double percent) const
{
    return std::pow(10.0, (slope * percent + offset) / 200.0);
}

CBRVDriveDSP::CBRVDriveDSP(double sampleRate, int maxBlockSize, const DrivePedalTables& tables)
    : CBRVParRelations(sampleRate, maxBlockSize), voicing(tables.voicing)
{
    DefinePedal(*this, tables.pedal);
    UpdateParameters(true);
}

void CBRVDriveDSP::UpdateParameters(bool full)
{
    const double first = GetParameter(ParamKey(0))->GetValue();
    const double color = GetParameter(ParamKey(1))->GetValue();
    const double drive = GetParameter(ParamKey(2))->GetValue();
    const float fs = float(sampleRate);

    if (full) {
        const DriveEQCurve& cab = kDriveEQCurves[voicing.cabinetCurve];
        const DriveEQCurve& pre = kDriveEQCurves[kDrivePreEQCurve];
        for (int c = 0; c < 2; ++c) {
            for (int b = 0; b < kDriveEQBandsPerCurve; ++b) {
                designDriveEQBand(cab.bands[b], cabinet[c][b], fs);
                designDriveEQBand(pre.bands[b], preEQ[c][b], fs);
            }
        }
    }

    driveGain = float(voicing.drive.Gain(drive));
    if (voicing.mixesCleanSignal) {
        // The first half of "Mix" raises the distorted signal to full level,
        // the second half lowers the clean one.
        wetGain = float(voicing.wetScale * voicing.output.Gain(std::min(first, 50.0)));
        dryGain = float(voicing.dryScale * voicing.output.Gain(std::min(100.0 - first, 50.0)));
    } else {
        wetGain = float(voicing.output.Gain(first));
        dryGain = 0.0f;
    }

    for (auto& channel : tone)
        for (auto& stage : channel)
            DesignTone(stage, 3000.0 + 30.0 * color, fs);

    // The loop delay is one sample at 32 kHz, interpolated between the two
    // nearest ring slots, and held within the three-slot ring.
    const double r = std::min(std::max(double(fs) / 32000.0, 1.0), 3.0);
    delaySamples = int(r);
    farWeight = float(r - delaySamples);
    nearWeight = float(1.0 - (r - delaySamples));
    for (int c = 0; c < 2; ++c)
        readPosition[c] = (writePosition[c] - delaySamples + kRingSize) % kRingSize;

    if (full) {
        Reset();
        fullUpdateNeeded = false;
    }
    parametersChanged = false;
}

void CBRVDriveDSP::Reset()
{
    for (int c = 0; c < 2; ++c) {
        writePosition[c] = 0;
        readPosition[c] = (kRingSize - delaySamples) % kRingSize;
        std::fill(std::begin(ring[c]), std::end(ring[c]), 0.0f);
        for (auto& stage : tone[c])
            stage.Reset();
        for (int b = 0; b < kDriveEQBandsPerCurve; ++b) {
            preEQ[c][b].Reset();
            cabinet[c][b].Reset();
        }
    }
}

void CBRVDriveDSP::Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                           int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    MeasurePeaks(inputs, frames, inputPeaks);

    const bool clipFirst = voicing.clipBeforeFeedback;
    for (int c = 0; c < 2; ++c) {
        const float* in = inputs[c];
        float* out = outputs[c];
        float* loop = ring[c];
        int rd = readPosition[c];
        int wr = writePosition[c];
        for (int i = 0; i < frames; ++i) {
            const float x = in[i];
            float v = driveGain * x;
            for (auto& band : preEQ[c])
                v = band.Process(v);
            const int older = rd == 0 ? kRingSize - 1 : rd - 1;
            // The sample, then the nearer and the farther tap, added in turn.
            const double fed = double(clipFirst ? Clip(v) : v) + double(nearWeight) * loop[rd] +
                               double(farWeight) * loop[older];
            v = clipFirst ? float(fed) : Clip(float(fed));
            for (auto& stage : tone[c])
                v = stage.Process(v);
            loop[wr] = kFeedback * v;
            wr = wr == kRingSize - 1 ? 0 : wr + 1;
            rd = rd == kRingSize - 1 ? 0 : rd + 1;
            // The guitar pedals have no clean part (dryGain 0).
            float o = float(double(wetGain) * v + double(dryGain) * x);
            for (auto& band : cabinet[c])
                o = band.Process(o);
            out[i] = o;
        }
        readPosition[c] = rd;
        writePosition[c] = wr;
    }
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
