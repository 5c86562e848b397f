#include "dsp/amp/PowerAmpGuitarDSP.h"
#include "dsp/amp/BiquadSection.h"

#include <algorithm>
#include <cmath>

namespace {

// Soft-clipping output curve: odd, slope 3 at 0, +-1.3 at +-1; one eighth of
// an input unit per row.
const CurveRow kOutputRows[16] = {
    {0.086782143f, 0.75385267f, 1.5990119f, -0.36805856f},
    {0.086782143f, 0.75385267f, 1.5990119f, -0.36805856f},
    {-0.32139146f, -0.16453797f, 0.91021895f, -0.5402568f},
    {1.3126009f, 2.8991976f, 2.8250537f, -0.14133291f},
    {1.4511842f, 3.1070726f, 2.9289911f, -0.12401f},
    {8.5120668f, 11.050565f, 5.9078007f, 0.24834122f},
    {-7.7683549f, -1.1597509f, 2.855222f, -0.0060403692f},
    {-4.6756859f, -7.1054274e-15f, 3.0001907f, 0.0f},
    {-4.6756859f, 3.5527137e-15f, 3.0001907f, 0.0f},
    {-7.7683549f, 1.1597509f, 2.855222f, 0.0060403692f},
    {8.5120668f, -11.050565f, 5.9078007f, -0.24834122f},
    {1.4511842f, -3.1070726f, 2.9289911f, 0.12401f},
    {1.3126009f, -2.8991976f, 2.8250537f, 0.14133291f},
    {-0.32139146f, 0.16453797f, 0.91021895f, 0.5402568f},
    {0.086782143f, -0.75385267f, 1.5990119f, 0.36805856f},
    {0.086782143f, -0.75385267f, 1.5990119f, 0.36805856f},
};

struct AmpType {
    const CurveRow* tube;
    float typeGain, level, drive;
};
const AmpType kAmpTypes[4] = {
    {kTubeEL34Rows, 1.0f, 0.6f, 1.3f},   // "EL34 Amp 50 W"
    {kTubeEL34Rows, 1.0f, 1.2f, 0.6f},   // "EL34 Amp 100 W"
    {kTube6L6Rows, 0.92f, 0.8f, 0.9f},   // "6L6 Amp 50 W"
    {kTube6L6Rows, 0.92f, 1.2f, 0.1f},   // "6L6 Amp 100 W"
};

constexpr float kMaxDrive = 1.3f;
constexpr float kPresenceFrequency = 4100, kPresenceQ = 1.55f;
constexpr double kSplitterLowA = double(141.77133f), kSplitterLowB = double(-192.22488f);
constexpr double kSplitterHighA = double(-192.0067f), kSplitterHighB = double(141.77165f);

double TubeHigh(const CurveRow* t) { return t == kTubeEL34Rows ? double(0.84343332f) : double(0.89545482f); }
double TubeLow(const CurveRow* t) { return t == kTubeEL34Rows ? double(8.612871e-07f) : double(4.3225289e-05f); }

} // namespace

float CPowerAmpChannel::DrivePolynomial(float df)
{
    const double d = df;
    return float((((((1.1704899072647095 * d - 4.312889575958252) * d + 6.1597747802734375) * d -
                    3.736875295639038) * d + 0.9755793213844299) * d + 0.249567911028862) * d +
                 0.0019886582158505917);
}

double CPowerAmpChannel::OutputCurve(double v)
{
    return EvalCurve(kOutputRows, 16, CurveRowIndex(v, 256, 0, 5, 8, 16), v, double(-kMaxDrive), double(kMaxDrive));
}

CPowerAmpChannel::CPowerAmpChannel()
{
    for (CBiquadFilter* f : {&presenceFilter, &inputHighPass, &pushHighPass, &pullHighPass})
        f->SetSampleRate(48000);
    DesignFilters();
}

// The designers keep a corner as designed, so every rate designs them again
// from the nominal corners.
void CPowerAmpChannel::DesignFilters()
{
    presenceFilter.DesignPeak(DesignableFrequency(kPresenceFrequency, sampleRate),
                              float(13.0 * double(presence)), kPresenceQ);
    for (CBiquadFilter* f : {&inputHighPass, &pushHighPass, &pullHighPass})
        f->DesignHighPass(DesignableFrequency(20, sampleRate), true);
    CopyCoefficients();
}

void CPowerAmpChannel::CopyCoefficients()
{
    presenceSection.c = presenceFilter.GetCoefficients();
    inputSection.c = inputHighPass.GetCoefficients();
    pushSection.c = pushHighPass.GetCoefficients();
    pullSection.c = pullHighPass.GetCoefficients();
    pullSection.c.b0 = float(double(pullSection.c.b0) * 0.95);
}

void CPowerAmpChannel::SetSampleRate(float fs)
{
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    for (CBiquadFilter* f : {&presenceFilter, &inputHighPass, &pushHighPass, &pullHighPass})
        f->SetSampleRate(fs);
    DesignFilters();
}

void CPowerAmpChannel::SetType(uint32_t type)
{
    ampType = type;
    if (type >= 4)
        return;
    tubeCurve = kAmpTypes[type].tube;
    typeGain = kAmpTypes[type].typeGain;
    SetOutputLevel(kAmpTypes[type].level);
    SetOutputDrive(kAmpTypes[type].drive);
}

void CPowerAmpChannel::UpdateOutputStage()
{
    const float d = outputDrive;
    if (!(d > 0 && d <= kMaxDrive))
        return;
    clipperScale = DrivePolynomial(d);
    makeupGain = float(double(levelSetting) * double(float(1.0 / double(d))));
    if (ampType >= 2) {
        clipperScale = float(double(clipperScale) * double(0.9444444f));
        makeupGain = float(double(makeupGain) * double(1.0588236f));
    }
}

void CPowerAmpChannel::SetOutputLevel(float level)
{
    levelSetting = level;
    UpdateOutputStage();
}

void CPowerAmpChannel::SetOutputDrive(float drive)
{
    if (!(drive > 0 && drive <= kMaxDrive))
        return;
    outputDrive = drive;
    UpdateOutputStage();
}

void CPowerAmpChannel::SetPresence(float p)
{
    presence = p;
    presenceFilter.DesignPeak(DesignableFrequency(kPresenceFrequency, sampleRate), float(13.0 * double(p)), kPresenceQ);
    presenceSection.c = presenceFilter.GetCoefficients();
}

void CPowerAmpChannel::SetVolume(float percent)
{
    // Above 100 % the logarithm's argument reaches 0 and the drive turns
    // infinite or NaN, which would poison every filter state.
    const float v = std::clamp(percent, 0.0f, 100.0f);
    const float headroom = float(101.0 - double(v));
    const float num = float(std::log10(double(headroom)));
    const float den = float(std::log10(101.0));
    driveGain = float(10.0 * double(typeGain) * (1.0 - double(num) / double(den)));
}

void CPowerAmpChannel::Reset()
{
    presenceSection.Reset();
    inputSection.Reset();
    pushSection.Reset();
    pullSection.Reset();
}

void CPowerAmpChannel::Process(const float* in, float* out, int frames)
{
    const CurveRow* tube = tubeCurve;
    const double tubeLow = TubeLow(tube), tubeHigh = TubeHigh(tube);
    for (int n = 0; n < frames; ++n) {
        const float g = brv::FlushSubnormal(float(double(in[n]) * driveGain));
        const float y0 = brv::FlushSubnormal(presenceSection.Run(g));
        const float y1 = inputSection.Run(y0);

        float fA, fB;
        const int r = CurveRowIndex(y1, 32, 0, 5, 16, 32);
        if (r < 0) {
            fA = float(kSplitterLowA);
            fB = float(kSplitterLowB);
        } else if (r > 31) {
            fA = float(kSplitterHighA);
            fB = float(kSplitterHighB);
        } else {
            fA = float(EvalCurveRow(kPhaseSplitterRows[r].pathA, y1));
            fB = float(EvalCurveRow(kPhaseSplitterRows[r].pathB, y1));
        }
        const float yA = pushSection.Run(fA);
        const float yB = pullSection.Run(fB);
        const float tA = float(EvalCurve(tube, 64, CurveRowIndex(yA, 1, 56, 2, 0, 64), yA, tubeLow, tubeHigh));
        const float tB = float(EvalCurve(tube, 64, CurveRowIndex(yB, 1, 56, 2, 0, 64), yB, tubeLow, tubeHigh));
        const float v = float((double(tA) - double(tB)) * clipperScale);
        out[n] = float(double(makeupGain) * float(OutputCurve(v)));
    }
}

CBRVPowerAmpGuitarDSP::CBRVPowerAmpGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "JKW - Guitar Power Amp";
    shortName = "JKW";
    fourCharId = FourCC("jkw1");
    parameters[ParamKey(0)] = new CParameter(this, "Volume", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(1)] = new CParameter(this, "Presence", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(2)] = new CParameter(
        this, "Type", std::vector<std::string>{"EL34 Amp 50 W", "EL34 Amp 100 W", "6L6 Amp 50 W", "6L6 Amp 100 W"},
        0, 3, 1, 2, kParamList);
    // Volume, Presence, Type
    AddPreset(new CPresetRecord("Default", {50, 50, 2}, true));
    AddPreset(new CPresetRecord("Crunch", {60, 30, 0}, true));
    AddPreset(new CPresetRecord("Rock", {60, 50, 1}, true));
    AddPreset(new CPresetRecord("Clean", {50, 100, 2}, true));
    AddPreset(new CPresetRecord("Metal", {40, 75, 3}, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

void CBRVPowerAmpGuitarDSP::UpdateParameters(bool full)
{
    const double volume = GetParameter(ParamKey(0))->GetValue();
    const double presence = GetParameter(ParamKey(1))->GetValue();
    const double type = GetParameter(ParamKey(2))->GetValue();
    if (full) {
        Renew(leftChannel);
        Renew(rightChannel);
        leftChannel->SetSampleRate(float(sampleRate));
        rightChannel->SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    volumeSetting = float(volume);
    presenceSetting = float(presence / 100);
    // A list index is a small whole number; anything else selects no type.
    const uint32_t ampType = type >= 0 && type < 4 ? uint32_t(type) : 4;
    CPowerAmpChannel* channels[2] = {leftChannel.get(), rightChannel.get()};
    for (CPowerAmpChannel* c : channels)
        c->SetType(ampType);
    for (CPowerAmpChannel* c : channels)
        c->SetPresence(presenceSetting);
    for (CPowerAmpChannel* c : channels)
        c->SetVolume(volumeSetting);
    parametersChanged = false;
}

void CBRVPowerAmpGuitarDSP::Reset()
{
    if (leftChannel)
        leftChannel->Reset();
    if (rightChannel)
        rightChannel->Reset();
}

void CBRVPowerAmpGuitarDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);
    leftChannel->Process(in[0], out[0], frames);
    rightChannel->Process(in[1], out[1], frames);
    EndProcess(out, inPeaks, outPeaks, frames);
}
