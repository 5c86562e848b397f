#include "dsp/modulation_time/PedalWahDSP.h"
#include "dsp/modulation_time/Modulation.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kPedal, kResonance, kRange };

const struct {
    const char* name;
    std::vector<float> values;  // Pedal, Resonance, Range
} kPresets[] = {
    {"Default", {50, 52, 300}},
    {"Sweet Mummy", {31, 10, 242}},
    {"Shy Baby", {1, 37, 330}},
    {"Angry Daddy", {1, 70, 440}},
    {"House Opposite", {1, 100, 200}},
};

constexpr double kPi = 3.141592654;
constexpr float kTwoPi = 6.2831855f;
constexpr float kToe = 2500;      // Hz the toe approaches
constexpr float kGain = 1.7f;

// Polynomial tangent (for 0 <= x <= pi/4) and cosine (for 0 <= x <= pi/2),
// in single precision: cheaper than library calls every sample.
float Tan(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (0.33333141f + x2 * (0.13339239f + x2 * (0.053374059f +
                x2 * (0.024565089f + x2 * (0.0029005250f + x2 * 0.0095168091f))))));
}

float Cos(float x)
{
    const float x2 = x * x;
    return 1.0f + x2 * (-0.5f + x2 * (0.041666642f + x2 * (-0.0013888397f +
                  x2 * (0.000024760900f - x2 * 0.00000026050000f))));
}

} // namespace

CBRVPedalWahDSP::CBRVPedalWahDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "ZX - Pedal Wah";
    shortName = "ZX";
    fourCharId = FourCC("zxu1");
    parameters[ParamKey(kPedal)] = new CParameter(this, "Pedal", "%", 1, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kResonance)] = new CParameter(this, "Resonance", "", 10, 100, 0.5, 52, kParamLinear);
    parameters[ParamKey(kRange)] = new CParameter(this, "Range", "Hz", 200, 440, 1, 300, kParamLinear);
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVPedalWahDSP::~CBRVPedalWahDSP()
{
    Reset();
}

void CBRVPedalWahDSP::Reset()
{
    filter.Reset();
}

void CBRVPedalWahDSP::UpdateParameters(bool full)
{
    const float resonance = float(GetParameter(ParamKey(kResonance))->GetValue());
    const float pedal = float(GetParameter(ParamKey(kPedal))->GetValue());
    const float range = float(GetParameter(ParamKey(kRange))->GetValue());

    if (full) {
        position = 0;
        angleFactor = float(double(kTwoPi) / sampleRate);
        Reset();
        fullUpdateNeeded = false;
    }
    // A stored resonance below 1 would divide by zero.
    resonanceDivisor = std::max(1, brv::TruncToIndex(resonance));
    bandwidthFactor = float(10.0 / resonanceDivisor * kPi / sampleRate);

    // A stored pedal beyond the travel would glide the centre without bound.
    target = std::min(0.99f, std::max(0.0f, float(double(pedal) / 100.0 - 0.01)));
    // The polynomials hold, and the filter stays stable, for a centre up to a
    // quarter of the rate (less for a stored resonance below the knob's range).
    // Only rates below about 10 kHz squeeze the sweep under that.
    const float highest = std::log(float(sampleRate * std::min(0.25, resonanceDivisor / 40.0)));
    logRange = std::min(std::log(std::max(1.0f, range)), highest);
    logSpan = std::min(std::log(kToe) - logRange, highest - logRange);
    recent[0].position = recent[1].position = NAN;
    Glide();
    parametersChanged = false;
}

void CBRVPedalWahDSP::Glide()
{
    // Reaches the target within one step, then alternates around it.
    position = target > position ? position + kGlideStep : position - kGlideStep;
    centreFrequency = std::exp(logRange + logSpan * position);
}

const CBRVPedalWahDSP::Section& CBRVPedalWahDSP::DesignSection(float at)
{
    Section& s = recent[nextSlot];
    nextSlot ^= 1;
    s.position = at;
    s.centre = std::exp(logRange + logSpan * at);
    const float t = Tan(bandwidthFactor * s.centre);
    const float k = Cos(angleFactor * s.centre);
    s.c = float((double(t) - 1.0) / (double(t) + 1.0));
    s.d = float((1.0 - double(s.c)) * -double(k));
    return s;
}

void CBRVPedalWahDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);
    // The filter's states are kept local, away from the stores to the outputs.
    CWahFilter f = filter;
    float at = position;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (int i = 0; i < frames; ++i) {
        at = target > at ? at + kGlideStep : at - kGlideStep;
        const Section& s = SectionAt(at);
        const float wL = f.Run(0, inL[i], s.c, s.d);
        const float wR = f.Run(1, inR[i], s.c, s.d);
        outL[i] = float(double(wL) * (double(s.c) + 1.0) * kGain);
        outR[i] = float(double(wR) * (double(s.c) + 1.0) * kGain);
    }
    if (frames > 0) {
        position = at;
        centreFrequency = SectionAt(at).centre;
    }
    filter = f;
    EndProcess(out, inPeaks, outPeaks, frames);
}
