/*
 * Scales both channels by one gain that swings with the oscillator. The constructor registers
 * parameters and presets, then runs a full UpdateParameters, which turns the parameter values into
 * the oscillator's rate and shape and into baseGain and depthGain. Process works from those two
 * gains and the oscillator, so a changed parameter is heard only once UpdateParameters has run.
 */
#include "dsp/modulation_time/TremoloDSP.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

enum { kTempo, kWaveShape, kDepth, kSyncCoeff, kTap };

struct PresetRow {
    const char* name;
    std::vector<float> values;  // Tempo, Wave shape, Depth, Sync coeff, Tap
};
const PresetRow kPresets[] = {
    {"Default", {300, 0, 21, 0, 0}},
    {"Light tremolo", {300, 0, 21, 0, 0}},
    {"Fast tremolo", {671, 4, 31, 0, 0}},
    {"Hard tremolo", {98.4f, 0, 100, 0, 0}},
    {"Gap", {240, 2, 100, 0, 0}},
};

// The swing centre sits 3 dB below unity; at depth 0 the gain is exactly 1.
constexpr float kCentre = 0.7071f;
constexpr float kAboveCentre = 1.0f - kCentre;

} // namespace

CBRVTremoloDSP::CBRVTremoloDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "NQ - Tremolo";
    shortName = "NQ";
    fourCharId = FourCC("nqu1");
    parameters[ParamKey(kTempo)] = new CParameter(this, "Tempo", "BPM", 10, 700, 1, 300, kParamLinear);
    parameters[ParamKey(kWaveShape)] = new CParameter(this, "Wave shape", brv::WaveShapeLabels(), 0, 4, 1, 0, kParamList);
    parameters[ParamKey(kDepth)] = new CParameter(this, "Depth", "%", 0, 100, 1, 21, kParamLinear);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    // The parameters and presets must be registered by now: UpdateParameters reads each parameter
    // by its key.
    LoadPresetByName("Default");
    UpdateParameters(true);
}

void CBRVTremoloDSP::Reset()
{
    lfo.ResetPhase();
}

void CBRVTremoloDSP::UpdateParameters(bool full)
{
    const float tempoBpm = float(GetParameter(ParamKey(kTempo))->GetValue());
    const float shape = float(GetParameter(ParamKey(kWaveShape))->GetValue());
    const float depth = float(GetParameter(ParamKey(kDepth))->GetValue());
    const int note = brv::NoteIndex(float(GetParameter(ParamKey(kSyncCoeff))->GetValue()));

    // A partial update leaves the phase alone, so the cycle runs on while a knob moves.
    if (full) {
        lfo.SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    // Note index 0 leaves the rate to the Tempo parameter.
    brv::SetTempoRate(lfo, note != 0 ? brv::NoteFactor(note) * tempo : double(tempoBpm));
    lfo.SetShape(brv::TruncToIndex(shape));

    const float d = float(double(depth) / 100.0);
    depthGain = kCentre * d;
    // Depth 100 gives base and swing 0.7071 each, so oscillator values -1 and 1 yield gains 0 and
    // 1.4142; depth 21 gives about 0.9385 and 0.1485.
    baseGain = float(double(kCentre) + double(kAboveCentre) * (1.0 - double(d)));
    parametersChanged = false;
}

void CBRVTremoloDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    // Measured before the loop writes, so the input peaks hold even where in and out share
    // buffers.
    MeasurePeaks(in, frames, inPeaks);
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    const float base = baseGain, depth = depthGain;
    lfo.Run(frames, [&](int i, float value) {
        const float g = base + value * depth;
        outL[i] = inL[i] * g;
        outR[i] = inR[i] * g;
    });
    EndProcess(out, inPeaks, outPeaks, frames);
}
