#include "dsp/amp/BluesDriveGuitarDSP.h"
#include "dsp/amp/PreampCurve.h"
#include "core/PedalTables.h"

#include <cmath>

namespace {

enum { kGain, kColor, kOutput };

const ParameterSpec kParameters[] = {
    {"Gain", "%", 0, 100, 1, 50, kParamLinear},
    {"Color", "%", 0, 100, 1, 50, kParamLinear},
    {"Output", "%", 0, 100, 1, 50, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {50, 50, 50}},
    {"Light Blues", {33, 12, 50}},
    {"Overdrive", {45, 8, 50}},
    {"Full Drive", {85, 12, 45}},
    {"Kick the Amp", {5, 90, 85}},
};

const PedalTables kTables = {"KRW - Guitar Blues Drive", "KRW", FourCC("krw1"), kParameters, 3, kPresets, 5};

// The gain stage's denominator 1.551e-9 (s^2 + 81882.65635074144 s + 644745325.5963893),
// by its roots (sqrt(4125788108.6680603) -+ 81882.65635074144) / 2.
constexpr double kDriveLeading = 1.551e-9;
constexpr double kDrivePole1 = -8825.179166390593;
constexpr double kDrivePole2 = -73057.47718435085;

constexpr double kKnee = 0.85193;

} // namespace

QuadraticImage ImageOfRoots(double r1, double r2, double c)
{
    const double q = (c - r1) * (c - r2);
    return {q, -(2 * c * c - 2 * r1 * r2), (c + r1) * (c + r2)};
}

QuadraticImage ImageOfMonic(double p1, double p0, double c)
{
    const double disc = p1 * p1 - 4 * p0;
    if (disc >= 0) {
        const double root = std::sqrt(disc);
        return ImageOfRoots((-p1 + root) / 2, (-p1 - root) / 2, c);
    }
    const double re = -p1 / 2, im = std::sqrt(-disc) / 2;
    const double m = re * re + im * im;
    return {c * c - 2 * c * re + m, -(2 * c * c - 2 * re * re - 2 * im * im), c * c + 2 * c * re + m};
}

CBluesDriveStage::CBluesDriveStage()
{
    DesignFilters();
}

void CBluesDriveStage::SetSampleRate(float fs)
{
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    DesignFilters();
}

void CBluesDriveStage::SetDrive(float d)
{
    if (d == drive)
        return;
    drive = d;
    DesignFilters();
}

void CBluesDriveStage::SetColor(float c)
{
    if (c == color)
        return;
    color = c;
    DesignFilters();
}

void CBluesDriveStage::DesignFilters()
{
    const double c = float(2.0 * double(sampleRate));
    designUnscaledHighPassSection(DesignableFrequency(70, sampleRate), sampleRate, &highPass);

    // Gain stage: N(s) / D(s), N = n2 s^2 + n1 s + 1 with R = drive * 1e5.
    const double r = double(drive) * 1e5;
    const double n2 = 1.551e-9 + 4.7e-13 * r + 3.3e-13 * r;
    const double n1 = 0.000127 + 1e-8 * r;
    const QuadraticImage num = ImageOfMonic(n1 / n2, 1 / n2, c);
    const QuadraticImage den = ImageOfRoots(kDrivePole1, kDrivePole2, c);
    const double k = float(n2 / kDriveLeading);
    driveFilter.gain = float(k * num.Q / den.Q);
    driveFilter.b1 = float(num.n1 / num.Q);
    driveFilter.b2 = float(num.n2 / num.Q);
    driveFilter.a1 = float(den.n1 / den.Q);
    driveFilter.a2 = float(den.n2 / den.Q);

    // Colour: (e1 s + e0) / (D2 s^2 + D1 s + D0), a pot of 25 kOhm split at `color`.
    const double r1 = double(color) * 25000, r2 = 25000 - r1;
    const double e1 = 1e-3 * r1, e0 = 1e5;
    const double d2 = 6.8e-5 + 6.8e-8 * r1 + 6.8e-8 * r2 + 1e-8 * r1 + 1e-11 * r1 * r2;
    const double d1 = 8.868 + 1.078e-3 * r1 + 2.068e-3 * r2 + 1e-8 * r1 * r2;
    const double d0 = 107800 + r2;
    const QuadraticImage cd = ImageOfMonic(d1 / d2, d0 / d2, c);
    // The numerators are rounded to float before the division.
    colorFilter.a1 = float(RoundedToFloat(cd.n1) / cd.Q);
    colorFilter.a2 = float(RoundedToFloat(cd.n2) / cd.Q);
    // The numerator maps only its own zero: the (1 + z^-1) factor the
    // transform adds for the missing order is held at its DC value 2.
    if (e1 == 0) {
        colorFilter.gain = float(4 * e0 / (cd.Q * d2));
        colorFilter.b1 = 0;
    } else {
        const double z0 = -e0 / e1;
        colorFilter.gain = float(2 * RoundedToFloat((c - z0) * (e1 / d2) / cd.Q));
        colorFilter.b1 = float(-(c + z0) / (c - z0));
    }
    colorFilter.b2 = 0;
}

float CBluesDriveStage::Clip(float y)
{
    const double v = y;
    if (v > kKnee) {
        const float e = float(std::exp(double(float(-16.0 * double(float(v - kKnee))))));
        return float(double(e) * 0.04664 - 1);
    }
    if (v < -kKnee) {
        const float e = float(std::exp(double(float(16.0 * double(float(kKnee + v))))));
        return float(1 - double(e) * 0.04664);
    }
    return float(-1.11906 * v);
}

void CBluesDriveStage::Process(const float* in, float* out, int frames)
{
    const double driveGain = driveFilter.gain, scale = driveScale, d = drive, level = outputGain;
    for (int n = 0; n < frames; ++n) {
        // Each section takes the general biquad's flush: without it a tail
        // after a loud input leaves the states among subnormals for good.
        const float y1 = ProcessSectionFlushed(highPass, highPassState, in[n]);
        const float u = float(driveGain * y1 * scale * d);
        const float y2 = ProcessScaledSectionFlushed(driveFilter, driveState, u);
        const float y3 = ProcessSectionFlushed(colorFilter, colorState, Clip(y2));
        out[n] = float(double(y3) * level);
    }
}

CBRVBluesDriveGuitarDSP::CBRVBluesDriveGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVStagePedal(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    // The first ramp starts from the default level, so the pedal does not
    // glide in from an arbitrary one.
    levelStart = levelTarget = levelCurrent = float(kParameters[kOutput].defaultValue);
    UpdateParameters(true);
}

void CBRVBluesDriveGuitarDSP::ApplyLevel(float level)
{
    levelCurrent = level;
    outputGain = DbToGain(PercentToDb(level, -40, 20));
}

void CBRVBluesDriveGuitarDSP::UpdateParameters(bool full)
{
    const double gain = GetParameter(ParamKey(kGain))->GetValue();
    const double colorValue = GetParameter(ParamKey(kColor))->GetValue();
    const double output = GetParameter(ParamKey(kOutput))->GetValue();
    if (full) {
        rampPending = false;
        rampSteps = 3;
        ReplaceStages();
    }
    drive = float(gain / 100);
    color = float(colorValue / 100);

    // Each step covers 1/3, 1/2 and all of what is left from where the ramp
    // started, so a change mid-ramp restarts from the level last applied.
    if (parametersChanged) {
        levelTarget = float(output);
        levelStart = levelCurrent;
        ApplyLevel(float((double(levelTarget) - levelStart) / rampSteps + levelStart));
        rampStep = 1;
        rampPending = true;
    } else if (rampStep < rampSteps) {
        ApplyLevel(float((double(levelTarget) - levelStart) / (rampSteps - rampStep) + levelStart));
        ++rampStep;
        rampPending = true;
    } else {
        rampPending = false;
    }

    for (CBluesDriveStage* s : {leftStage.get(), rightStage.get()}) {
        s->SetDrive(drive);
        s->SetOutputGain(outputGain);
        s->SetColor(color);
    }
    parametersChanged = false;
}

void CBRVBluesDriveGuitarDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (!OpenFrame(in, out, inPeaks, outPeaks, frames))
        return;
    if (bypass) {
        CopyThrough(in, out, inPeaks, outPeaks, frames);
        return;
    }
    if (fullUpdateNeeded)
        UpdateParameters(true);
    if (parametersChanged || rampPending)
        UpdateParameters(false);
    RunStages(in, out, inPeaks, outPeaks, frames);
}
