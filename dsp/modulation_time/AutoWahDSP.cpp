#include "dsp/modulation_time/AutoWahDSP.h"
#include "core/RateLimits.h"
#include "dsp/modulation_time/Modulation.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kSensitivity, kRate, kDepth, kCenter, kMode, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Sensitivity, Rate, Depth, Center, Mode, Sync coeff, Tap
} kPresets[] = {
    {"Default", {-16, 0.692f, 50, 50, 0, 0, 0}},
    {"Classic", {-50, 0.575f, 100, 40, 1, 0, 0}},
    {"Fast & Deep", {-100, 3.235f, 100, 50, 1, 0, 0}},
    {"Fast & High", {-60, 3.311f, 63, 59, 1, 0, 0}},
    {"Decay wah", {-33.3f, 3.311f, 80, 38, 0, 0, 0}},
};

// Fixed tuning of the circuit.
constexpr int kBandwidthDivisor = 52;   // centre / bandwidth, times 10
constexpr int kDryScale = 0;            // percent
constexpr int kWetScale = 170;          // percent
constexpr int kDepthScale = 24;         // sweep widening per percent of "Depth", in thousandths
constexpr int kEnvelopeTime = 460;
constexpr int kAttackTime = 720;
constexpr int kReleaseTime = 2700;
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr float kGateClosed = 1e-7f;
constexpr float kPowerFloor = 1e-7f;

} // namespace

CBRVAutoWahDSP::CBRVAutoWahDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "QH - Auto Wah";
    shortName = "QH";
    fourCharId = FourCC("qhu1");
    parameters[ParamKey(kSensitivity)] = new CParameter(this, "Sensitivity", "dB", -100, 0, 1, -16, kParamLinear);
    parameters[ParamKey(kRate)] = new CParameter(this, "Rate", "Hz", 0.05, 10, 0.05, 0.692, kParamLog);
    parameters[ParamKey(kDepth)] = new CParameter(this, "Depth", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kCenter)] = new CParameter(this, "Center", "%", 1, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kMode)] = new CParameter(this, "Mode", std::vector<std::string>{"A", "B"}, 0, 1, 1, 0, kParamList);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    lfo.SetShape(CLFO::kSinusoidal);
    UpdateParameters(true);
}

CBRVAutoWahDSP::~CBRVAutoWahDSP()
{
    Reset();
}

void CBRVAutoWahDSP::Reset()
{
    filter.Reset();
    envelope = 0;
    previousGate = 0;
    gateLevel = 0;
}

void CBRVAutoWahDSP::UpdateParameters(bool full)
{
    const float sensitivity = float(GetParameter(ParamKey(kSensitivity))->GetValue());
    const float rate = float(GetParameter(ParamKey(kRate))->GetValue());
    const float depth = float(GetParameter(ParamKey(kDepth))->GetValue());
    const float center = float(GetParameter(ParamKey(kCenter))->GetValue());
    const float mode = float(GetParameter(ParamKey(kMode))->GetValue());
    const int note = brv::NoteIndex(float(GetParameter(ParamKey(kSyncCoeff))->GetValue()));

    if (full) {
        wetGain = float(kWetScale / 100.0);
        dryGain = float(kDryScale / 100.0);
        bandwidthFactor = float(10.0 / kBandwidthDivisor * kPi / sampleRate);
        angleFactor = float(kTwoPi / sampleRate);
        // At rates of a few tens of hertz the smoothers' steps would pass 1
        // and their recursions diverge: they then follow at once.
        envelopeCoeff = float(brv::StepAtMostWhole(10000.0 / sampleRate / kEnvelopeTime));
        envelopeKeep = float(1.0 - envelopeCoeff);
        attackCoeff = float(brv::StepAtMostWhole(22000.0 / sampleRate / kAttackTime));
        releaseCoeff = float(brv::StepAtMostWhole(22000.0 / sampleRate / kReleaseTime));
        smoothCoeff = attackCoeff;
        smoothKeep = float(1.0 - smoothCoeff);
        // A new sample rate keeps the sweep where it is; only the filter and
        // the envelope start again.
        lfo.SetSampleRateKeepingPhase(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    const double amplitude = std::pow(10.0, double(sensitivity) / 20.0);
    threshold = float(amplitude * amplitude);
    modeB = (mode == 1);

    const double e = double(center) / 100.0 * 1.4 - 1.4;
    const double f0 = std::pow(10.0, e) * sampleRate / ((kDepthScale + 10) / 5.0);
    const double k = 1.0 + kDepthScale / 1000.0 * double(depth);
    sweepQuarter = float((f0 * k - f0 / k) * 0.25);
    sweepBase = float(f0 - sweepQuarter);

    brv::SetSweepRate(lfo, note, tempo, rate);
    parametersChanged = false;
}

void CBRVAutoWahDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);
    for (int i = 0; i < frames; ++i) {
        const float xl = in[0][i], xr = in[1][i];
        const float power = std::max(kPowerFloor, std::max(xl * xl, xr * xr));
        envelope = float(double(envelope) * envelopeKeep + double(power) * envelopeCoeff);

        const float gate = envelope > threshold ? 1.0f : kGateClosed;
        if (gate != previousGate) {
            smoothCoeff = gate > previousGate ? attackCoeff : releaseCoeff;
            smoothKeep = 1.0f - smoothCoeff;
            previousGate = gate;
        }
        gateLevel = float(double(smoothKeep) * gateLevel + double(gate) * smoothCoeff);

        const float m = lfo.value * (modeB ? gateLevel : 1.0f - gateLevel);
        const double f = double(sweepBase) + (1.0 + double(m)) * double(sweepQuarter);
        const double t = std::tan(double(bandwidthFactor) * f);
        const float c = float((t - 1.0) / (t + 1.0));
        const float d = float(-std::cos(double(angleFactor) * f) * (1.0 - double(c)));

        for (int ch = 0; ch < 2; ++ch) {
            const float w = filter.Run(ch, in[ch][i], c, d);
            const float x = in[ch][i] == 0.0f ? CWahFilter::kNudge : in[ch][i];
            out[ch][i] = float(double(w) * (double(c) + 1.0) * wetGain + double(x) * dryGain);
        }
        lfo.Tick();
    }
    EndProcess(out, inPeaks, outPeaks, frames);
}
