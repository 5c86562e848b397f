/*
 * Runs a stereo bass preamp in which two independent channels share one set of controls.
 * UpdateParameters reads the two knobs and two switches and pushes them into both channels, whose
 * setters redesign the tone filter only when a value has changed. Process then works from stored
 * coefficients: each sample passes the first curve and its high-pass, the tone filter, and the
 * second curve and its high-pass. Both high-passed results are remembered, because a small share
 * of each returns to its own curve's input one sample later.
 */
#include "dsp/amp/BassPreampDSP.h"
#include "dsp/amp/AnalogPrototype.h"
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/CurveTables.h"
#include "dsp/amp/StagePedal.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The list index is the parameter value, so 0 means On and 1 means Off; UpdateParameters therefore
// tests for 0, and a preset holding 0 switches the voicing on.
const std::vector<std::string> kSwitch = {"On", "Off"};

// Stage clamps: inputs above the table take the high value, below the low one.
constexpr double kStage1High = double(-226.10023f), kStage1Low = double(146.40207f);
// In both stages the high clamp is negative and the low one positive, so a driven stage inverts,
// and the unequal magnitudes make it clip asymmetrically.
constexpr double kStage2High = double(-281.785f), kStage2Low = double(82.548637f);

} // namespace

double CBassPreampChannel::Stage1(double v)
{
    // Half an input unit per row over -16..16.
    return EvalCurve(kBassStage1Rows, 64, CurveRowIndex(v, 32, 0, 4, 32, 64), v, kStage1Low, kStage1High);
}

double CBassPreampChannel::Stage2(double v)
{
    // One input unit per row over -32..32.
    return EvalCurve(kBassStage2Rows, 64, CurveRowIndex(v, 32, 0, 5, 32, 64), v, kStage2Low, kStage2High);
}

CBassPreampChannel::CBassPreampChannel()
{
    // Needed here because the coefficients start at zero, which would mute the tone filter, and
    // SetGain(0) or a switch set to its default returns early without designing.
    DesignToneFilter();
    for (CBiquadFilter* hp : {&highPass1, &highPass2}) {
        hp->SetSampleRate(48000);
        hp->DesignHighPass(20, true);
    }
}

void CBassPreampChannel::ClearTone()
{
    std::fill(std::begin(toneState), std::end(toneState), 0.0);
}

void CBassPreampChannel::SetSampleRate(float fs)
{
    // Also rejects a NaN rate, since its comparisons fail. A refused or repeated rate leaves
    // filters and history untouched.
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    // The history holds values produced by the old feedback coefficients, so it is dropped before
    // the new design. The two stage feedback values are kept.
    ClearTone();
    DesignToneFilter();
    for (CBiquadFilter* hp : {&highPass1, &highPass2}) {
        hp->SetSampleRate(fs);
        hp->DesignHighPass(DesignableFrequency(20, fs), true);
    }
}

void CBassPreampChannel::SetGain(float g)
{
    if (g == gain)
        return;
    gain = g;
    // Unlike the switches, a gain change keeps the tone history, so the signal carries on while
    // the knob moves.
    DesignToneFilter();
}

void CBassPreampChannel::SetUltraLow(bool on)
{
    if (on == ultraLowOn)
        return;
    ultraLowOn = on;
    ultraLow = on ? 1.0f : 0.0f;
    ClearTone();
    DesignToneFilter();
}

void CBassPreampChannel::SetUltraHigh(bool on)
{
    if (on == ultraHighOn)
        return;
    ultraHighOn = on;
    ultraHigh = on ? 1.0f : 0.0f;
    ClearTone();
    DesignToneFilter();
}

void CBassPreampChannel::DesignToneFilter()
{
    // The floor keeps Rb positive. At gain 0, m = 0.002 gives Ra of about 999618 and Rb of about
    // 382; with m = 0, log10(11) / 1.041 exceeds 1 and Rb would be about -377, flipping the sign
    // of the numerator.
    const double m = std::max(double(gain), 0.002);
    const double Ra = 1e6 * std::log10(1 + 10 * (1 - m)) / 1.041;
    const double Rb = 1e6 - Ra;
    // Each is exactly 0 or 1 and removes whole terms. With both off, N3, N4, D3 and D4 vanish and
    // the filter is second order; one switch on gives third order, and both give fourth as long as
    // Ra is not 0, as it is at full gain.
    const double UL = ultraLow, UH = ultraHigh;
    const double N4 = 5.34e-19 * UL * UH * Ra * Rb;
    const double N3 = 1.0e-17 * UL * UH * Ra * Rb + 3.4e-19 * UH * Ra * Rb + 1.068e-9 * UL * Rb;
    const double N12 = 5.0e-17 * UH * Ra * Rb + 2.0e-8 * UL * Rb + 6.8e-10 * Rb;
    const double D1 = 5.0e-10 * UH * Ra + 2.0e-7 * (Ra + Rb) + 2.2 * UL + 0.014387;
    const double D2 = 1.0e-16 * UH * Ra * Rb + 1.1e-9 * UL * UH * Ra + 7.1935e-12 * UH * Ra +
                      3.0e-8 * UL * (Ra + Rb) + 1.4387e-9 * (Ra + Rb) + 0.1265844 * UL + 5.15916e-5;
    const double D3 = 1.5e-17 * UL * UH * Ra * Rb + 7.1935e-19 * UH * Ra * Rb + 6.32922e-11 * UL * UH * Ra +
                      2.57958e-14 * UH * Ra + 1.14387e-9 * UL * (Ra + Rb) + 8.102916e-5 * UL;
    const double D4 = 5.71935e-19 * UL * UH * Ra * Rb + 4.051458e-14 * UL * UH * Ra;
    // One coefficient serves the s and s^2 terms; there is no constant term.
    const double B[5] = {0, N12, N12, N3, N4};
    const double A[5] = {1, D1, D2, D3, D4};
    BilinearTransform4(B, A, 2.0 * double(sampleRate), 1.0, toneB, toneA);
}

int CBassPreampChannel::ToneOrder() const
{
    // Relies on unused high coefficients being exactly zero. With both switches off, the scan
    // passes 4 and 3 and stops at 2.
    for (int i = 4; i > 1; --i)
        if (toneA[i] != 0 || toneB[i] != 0)
            return i;
    return 1;
}

void CBassPreampChannel::Process(const float* in, float* out, int frames)
{
    const double* a = toneA;
    const double* b = toneB;
    double* w = toneState;
    const double secondScale = double(0.1f);
    for (int n = 0; n < frames; ++n) {
        // With the drive at 1, inputGain is 7, so a full-scale sample reaches the curve as 7 plus
        // the feedback, inside its -16..16 table.
        const double x1 = double(in[n]) * inputGain + feedback1 * stage1Last;
        const float s1 = float(Stage1(x1));
        const float h1 = highPass1.ProcessSample(s1);
        // Taken after the high-pass, so the curve's steady offset does not build up through the
        // feedback.
        stage1Last = h1;
        // Direct form II: one history w serves both poles and zeros, newest value first. No
        // division is needed because a[0] is 1.
        const double w0 = h1 - a[1] * w[0] - a[2] * w[1] - a[3] * w[2] - a[4] * w[3];
        const double t = b[0] * w0 + b[1] * w[0] + b[2] * w[1] + b[3] * w[2] + b[4] * w[3];
        // The shift runs from the oldest value down; the other way round would copy w[0] into
        // every slot.
        w[3] = w[2];
        w[2] = w[1];
        w[1] = w[0];
        w[0] = w0;
        const double x2 = t + feedback2 * stage2Last;
        const float s2 = float(Stage2(x2) * secondScale);
        const float h2 = highPass2.ProcessSample(s2);
        stage2Last = h2;
        out[n] = float(double(outputGain) * h2);
    }
}

CBRVBassPreampDSP::CBRVBassPreampDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "ZUK - Bass Preamp";
    shortName = "ZUK";
    fourCharId = FourCC("zuk1");
    parameters[ParamKey(0)] = new CParameter(this, "Gain", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(1)] = new CParameter(this, "Ultra Low", kSwitch, 0, 1, 1, 0, kParamList);
    parameters[ParamKey(2)] = new CParameter(this, "Ultra High", kSwitch, 0, 1, 1, 0, kParamList);
    parameters[ParamKey(3)] = new CParameter(this, "Output", "%", 0, 100, 1, 50, kParamLinear);
    // Gain, Ultra Low, Ultra High, Output
    AddPreset(new CPresetRecord("Default", {50, 0, 0, 50}, true));
    AddPreset(new CPresetRecord("Low Bass", {50, 0, 1, 50}, true));
    AddPreset(new CPresetRecord("Hi Bass", {50, 1, 0, 64}, true));
    AddPreset(new CPresetRecord("Loudness", {53, 0, 0, 50}, true));
    AddPreset(new CPresetRecord("UltrAmp", {80, 0, 0, 25}, true));
    LoadPresetByName("Default");
    // Must be a full update: left and right are empty until then, and the setter loop dereferences
    // both.
    UpdateParameters(true);
}

void CBRVBassPreampDSP::UpdateParameters(bool full)
{
    const float gain = float(GetParameter(ParamKey(0))->GetNormalized());
    const double low = GetParameter(ParamKey(1))->GetValue();
    const double high = GetParameter(ParamKey(2))->GetValue();
    // At 50 % this becomes -30 dB, a factor of about 0.032. Such low levels suit a second stage
    // that can still reach about 28 after its 0.1 scale.
    const double output = GetParameter(ParamKey(3))->GetNormalized();
    if (full) {
        Renew(left);
        Renew(right);
        // The rate goes in before the settings below, which a fresh channel needs as well: it
        // starts with gain and output gain at 0.
        left->SetSampleRate(float(sampleRate));
        right->SetSampleRate(float(sampleRate));
        fullUpdateNeeded = false;
    }
    // -40 dB at 0 %, -20 dB at 100 %.
    outputGain = float(std::pow(10.0, double(float(20 * output - 40)) / 20));
    driveValue = 1.0f;
    ultraLowOn = low == 0;
    ultraHighOn = high == 0;
    for (CBassPreampChannel* c : {left.get(), right.get()}) {
        c->SetGain(gain);
        c->SetOutputGain(outputGain);
        c->SetUltraHigh(ultraHighOn);
        c->SetUltraLow(ultraLowOn);
        c->SetDrive(driveValue);
    }
    parametersChanged = false;
}

void CBRVBassPreampDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    // Input peaks are measured first, because processing would overwrite the samples if input and
    // output share buffers.
    MeasurePeaks(in, frames, inPeaks);
    left->Process(in[0], out[0], frames);
    right->Process(in[1], out[1], frames);
    EndProcess(out, inPeaks, outPeaks, frames);
}
