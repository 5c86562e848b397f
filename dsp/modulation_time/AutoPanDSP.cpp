/*
 * Pans the signal with an oscillator that sets a new left gain for each sample, the right gain
 * being 2 minus it. UpdateParameters converts the parameters into the oscillator's rate and shape
 * and into baseGain and swingGain, which Process then holds constant over a block. The phase lives
 * in lfo and runs on from block to block until Reset or a full update restarts it.
 */
#include "dsp/modulation_time/AutoPanDSP.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

// The order is also the column order of the preset values, so both must change together.
enum { kWaveShape, kTempo, kCenter, kStereo, kSyncCoeff, kTap };

struct PresetRow {
    const char* name;
    std::vector<float> values;  // Wave shape, Tempo, Center, Stereo, Sync coeff, Tap
};
const PresetRow kPresets[] = {
    {"Default", {0, 100, 0, 100, 0, 0}},
    {"Slow song", {0, 100, 0, 62, 0, 0}},
    {"Leslie rotary", {1, 240, 0, 78, 0, 0}},
    {"Slow pan", {3, 100, 0, 100, 0, 0}},
    {"Stereo gap", {2, 200, 0, 100, 0, 0}},
};

} // namespace

CBRVAutoPanDSP::CBRVAutoPanDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "QV - Auto Pan";
    shortName = "QV";
    fourCharId = FourCC("qvu1");
    parameters[ParamKey(kWaveShape)] = new CParameter(this, "Wave shape", brv::WaveShapeLabels(), 0, 4, 1, 0, kParamList);
    parameters[ParamKey(kTempo)] = new CParameter(this, "Tempo", "BPM", 10, 700, 1, 100, kParamLinear);
    parameters[ParamKey(kCenter)] = new CParameter(this, "Center", std::vector<std::string>{"% Left", "% Right"}, -40, 40, 1, 0, kParamTwoLabels);
    parameters[ParamKey(kStereo)] = new CParameter(this, "Stereo", "%", 0, 100, 1, 100, kParamLinear);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    // Gains, rate and shape follow at the first recomputation, which the first
    // block with the pedal on performs.
    LoadPresetByName("Default");
}

void CBRVAutoPanDSP::Reset()
{
    lfo.ResetPhase();
}

void CBRVAutoPanDSP::UpdateParameters(bool full)
{
    const float shape = float(GetParameter(ParamKey(kWaveShape))->GetValue());
    const float tempoBpm = float(GetParameter(ParamKey(kTempo))->GetValue());
    const float center = float(GetParameter(ParamKey(kCenter))->GetValue());
    const float stereo = float(GetParameter(ParamKey(kStereo))->GetValue());
    const int note = brv::NoteIndex(float(GetParameter(ParamKey(kSyncCoeff))->GetValue()));

    if (full) {
        lfo.SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    // A sync note other than 0 replaces the "Tempo" parameter with the note's factor times the
    // inherited tempo.
    brv::SetTempoRate(lfo, note != 0 ? brv::NoteFactor(note) * tempo : double(tempoBpm));
    lfo.SetShape(brv::TruncToIndex(shape));

    // Negative "Center" favours the left: -40 gives a base of 1.4, +40 gives 0.6. With -40 and
    // "Stereo" at 100, an oscillator value of 1 makes the left gain 2.4 and the right gain -0.4,
    // which inverts the right side.
    baseGain = float(1.0 - double(center) / 100.0);
    swingGain = float(double(stereo) / 100.0);
    parametersChanged = false;
}

void CBRVAutoPanDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    // Measured before the outputs are written, so the peaks stay right even if input and output
    // share buffers.
    MeasurePeaks(in, frames, inPeaks);
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    const float swing = swingGain, base = baseGain;
    // Linear pan law: the gains add up to 2 and are not limited.
    if (stereoMode) {
        lfo.Run(frames, [&](int i, float value) {
            const float g = value * swing + base;
            outL[i] = inL[i] * g;
            outR[i] = inR[i] * (2.0f - g);
        });
    } else {
        lfo.Run(frames, [&](int i, float value) {
            const float g = value * swing + base;
            // Halving the sum keeps the level of a signal that is equal on both inputs. The sum is
            // taken before either output is written, since both outputs need both inputs.
            const float s = (inL[i] + inR[i]) * 0.5f;
            outL[i] = s * g;
            outR[i] = s * (2.0f - g);
        });
    }
    EndProcess(out, inPeaks, outPeaks, frames);
}
