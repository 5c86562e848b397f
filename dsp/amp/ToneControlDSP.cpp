/*
 * Turns five parameters into settings for one tone stack per channel and runs both stacks over
 * each block. A derived constructor calls Build, which registers parameters and presets and then
 * forces a full update; that update creates the stacks through NewStack. Other updates hand the
 * values to the existing stacks, which redesign their filters when a rate, knob or type has
 * changed. Process dereferences the stacks, so Build must have run first.
 */
#include "dsp/amp/ToneControlDSP.h"

#include <cmath>

CBRVToneControlDSP::CBRVToneControlDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
}

void CBRVToneControlDSP::Build(const std::vector<std::string>& typeLabels,
                               const std::vector<Preset>& presetTable)
{
    // The first preset doubles as the table of parameter defaults, so it must exist and hold five
    // values in parameter order.
    const std::vector<float>& d = presetTable.front().values;
    const double lastType = double(typeLabels.size() - 1);
    parameters[ParamKey(0)] = new CParameter(this, "Volume", "dB", -40, 20, 0.5, d[0], kParamLinear);
    parameters[ParamKey(1)] = new CParameter(this, "Bass", "%", 0, 100, 1, d[1], kParamLinear);
    parameters[ParamKey(2)] = new CParameter(this, "Mid", "%", 0, 100, 1, d[2], kParamLinear);
    parameters[ParamKey(3)] = new CParameter(this, "Treble", "%", 0, 100, 1, d[3], kParamLinear);
    parameters[ParamKey(4)] = new CParameter(this, "Type", typeLabels, 0, lastType, 1, d[4], kParamList);
    for (const Preset& p : presetTable)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

void CBRVToneControlDSP::UpdateParameters(bool full)
{
    const double volumeDb = GetParameter(ParamKey(0))->GetValue();
    const double bassPct = GetParameter(ParamKey(1))->GetValue();
    const double midPct = GetParameter(ParamKey(2))->GetValue();
    const double treblePct = GetParameter(ParamKey(3))->GetValue();
    const double type = GetParameter(ParamKey(4))->GetValue();
    if (full) {
        for (std::unique_ptr<CToneStack>* s : {&leftStack, &rightStack}) {
            // Restart puts the stack back to its initial knobs, type and empty history without
            // freeing it, so the setters below must all run again afterwards.
            if (*s)
                (*s)->Restart();
            else
                s->reset(NewStack());
        }
        leftStack->SetSampleRate(float(sampleRate));
        rightStack->SetSampleRate(float(sampleRate));
        fullUpdateNeeded = false;
    }
    bassPosition = float(bassPct / 100);
    midPosition = float(midPct / 100);
    treblePosition = float(treblePct / 100);
    volumeGain = float(std::pow(10.0, volumeDb / 20));
    CToneStack* stacks[2] = {leftStack.get(), rightStack.get()};
    // After a full update this changes nothing: the stack returns early on an unchanged rate.
    for (CToneStack* s : stacks)
        s->SetSampleRate(float(sampleRate));
    // The setters redesign on a change only. At 48000 Hz a restarted stack with the bass pedal's
    // Default preset is designed for the rate, keeps its 0.5 knobs here, and is designed again for
    // type 3 below.
    for (CToneStack* s : stacks)
        s->SetControls(bassPosition, midPosition, treblePosition);
    for (CToneStack* s : stacks)
        s->SetVolume(volumeGain);
    // Guarded truncation: a list value is always a small whole number, but a
    // stray value must not reach an unsigned conversion undefined.
    const uint32_t circuit = type >= 0 && type <= double(CToneStack::kPassThrough) ? uint32_t(type) : 0;
    for (CToneStack* s : stacks)
        s->SetType(circuit);
    parametersChanged = false;
}

void CBRVToneControlDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);
    CToneStack::ProcessStereo(*leftStack, *rightStack, in[0], in[1], out[0], out[1], frames);
    EndProcess(out, inPeaks, outPeaks, frames);
}
