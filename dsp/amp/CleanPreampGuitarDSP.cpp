/*
 * Runs a clean guitar preamp through two fixed saturating curves with filters before, between and
 * after them. UpdateParameters converts the three controls to a drive, an output gain and a shelf
 * gain and hands them to both channel stages. Drive is applied only between the curves, so the
 * first curve's saturation depends on the input level alone. Block handling comes from the base
 * class CBRVStagePedal.
 */
#include "dsp/amp/CleanPreampGuitarDSP.h"
#include "dsp/amp/BiquadSection.h"
#include "core/PedalTables.h"

namespace {

// These indices pick parameters by position, so they must follow the order of the rows in
// kParameters; the preset values use that order too.
enum { kGain, kBright, kOutput };

const ParameterSpec kParameters[] = {
    {"Gain", "%", 0, 100, 1, 50, kParamLinear},
    {"Bright", "dB", 0, 15, 0.1, 5, kParamLinear},
    {"Output", "%", 0, 100, 1, 70, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {50, 5, 70}},
    {"Low Hot", {45, 0, 100}},
    {"Low Bright", {45, 15, 100}},
    {"High Hot", {85, 0, 71}},
    {"High Bright", {85, 15, 61}},
};

// The 3 and 5 are the row counts of the two tables above and must change with them.
const PedalTables kTables = {"ZPW - Guitar Clean Preamp", "ZPW", FourCC("zpw1"), kParameters, 3, kPresets, 5};

constexpr float kShelfFrequency = 2000;

} // namespace

CCleanPreampStage::CCleanPreampStage()
{
    // Matches the initial sampleRate, because SetSampleRate(48000) returns early on a new stage
    // and would not set the filters up.
    for (CBiquadFilter* f : {&interStageHighPass, &outputHighPass, &brightShelf, &inputHighPass})
        f->SetSampleRate(48000);
    DesignFilters();
}

// Each filter keeps its corner as designed, so every rate designs all four
// again from their nominal corners.
void CCleanPreampStage::DesignFilters()
{
    interStageHighPass.DesignHighPass(DesignableFrequency(40, sampleRate), true);
    inputHighPass.DesignHighPass(DesignableFrequency(40, sampleRate), true);
    outputHighPass.DesignHighPass(DesignableFrequency(30, sampleRate), true);
    brightShelf.DesignHighShelf(DesignableFrequency(kShelfFrequency, sampleRate), bright, true);
}

void CCleanPreampStage::SetSampleRate(float fs)
{
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    // All filters learn the new rate before DesignFilters runs, since the corners it passes are
    // limited for that rate.
    for (CBiquadFilter* f : {&interStageHighPass, &outputHighPass, &brightShelf, &inputHighPass})
        f->SetSampleRate(fs);
    DesignFilters();
}

void CCleanPreampStage::SetBright(float db)
{
    if (db == bright)
        return;
    // Stored so that a later rate change designs the shelf with the current gain.
    bright = db;
    brightShelf.DesignHighShelf(DesignableFrequency(kShelfFrequency, sampleRate), db, true);
}

void CCleanPreampStage::Process(const float* in, float* out, int frames)
{
    const double d = drive, level = outputGain;
    for (int n = 0; n < frames; ++n) {
        const float a = inputHighPass.ProcessSample(in[n]);
        const float c = interStageHighPass.ProcessSample(kFirstCurve(a));
        const float s = brightShelf.ProcessSample(c);
        // The sign is flipped ahead of the curve, and the product is rounded to float only once.
        const float e = kSecondCurve(float(-double(s) * d));
        out[n] = float(double(outputHighPass.ProcessSample(e)) * level);
    }
}

CBRVCleanPreampGuitarDSP::CBRVCleanPreampGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVStagePedal(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    UpdateParameters(true);
}

void CBRVCleanPreampGuitarDSP::UpdateParameters(bool full)
{
    const double gain = GetParameter(ParamKey(kGain))->GetValue();
    const double brightValue = GetParameter(ParamKey(kBright))->GetValue();
    const double output = GetParameter(ParamKey(kOutput))->GetValue();
    // Comes before the setter loop, which dereferences both stages and gives new ones their
    // settings; hence the constructor's full update.
    if (full)
        ReplaceStages();
    // Spans a factor of 0.01 at 0 % to 10 at 100 %.
    outputGain = DbToGain(float(PercentToDb(output, -40, 20)));
    // 0.05 at 0 %, 50 at 100 %.
    drive = float(5.0 * double(DbToGain(float(PercentToDb(gain, -40, 20)))));
    bright = float(brightValue);
    for (CCleanPreampStage* s : {leftStage.get(), rightStage.get()}) {
        s->SetDrive(drive);
        s->SetOutputGain(outputGain);
        s->SetBright(bright);
    }
    parametersChanged = false;
}
