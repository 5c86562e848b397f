/*
 * Phases the full band of both channels and mixes the result with the dry input. Parameter values
 * reach the audio only through UpdateParameters, which derives the two gains, the oscillator's
 * rate and the chain's settings; Process then hands oscillator and chain a whole block. Both keep
 * their states between blocks, and a full update restarts them.
 */
#include "dsp/modulation_time/PhaserDSP.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

enum { kMix, kRate, kDepth, kResonance, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Mix, Rate, Depth, Resonance, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 0.5f, 50, 50, 0, 0}},
    {"Rhythm", {50, 0.5f, 50, 50, 0, 0}},
    {"Funky", {52, 1.84f, 72, 19, 0, 0}},
    {"Dream on", {37, 3.16f, 18, 50, 0, 0}},
    {"Hard", {50, 3.82f, 100, 100, 0, 0}},
};

} // namespace

CBRVPhaserDSP::CBRVPhaserDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "ZJ - Phaser";
    shortName = "ZJ";
    fourCharId = FourCC("zju1");
    parameters[ParamKey(kMix)] = new CParameter(this, "Mix", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kRate)] = new CParameter(this, "Rate", "Hz", 0.05, 10, 0.05, 0.5, kParamLog);
    parameters[ParamKey(kDepth)] = new CParameter(this, "Depth", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kResonance)] = new CParameter(this, "Resonance", "%", 0, 100, 1, 50, kParamLinear);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVPhaserDSP::~CBRVPhaserDSP()
{
    Reset();
}

void CBRVPhaserDSP::Reset()
{
    lfo.ResetPhase();
    chain.Clear();
}

void CBRVPhaserDSP::UpdateParameters(bool full)
{
    const float mix = float(GetParameter(ParamKey(kMix))->GetValue());
    const float rate = float(GetParameter(ParamKey(kRate))->GetValue());
    const float depth = float(GetParameter(ParamKey(kDepth))->GetValue());
    const float resonance = float(GetParameter(ParamKey(kResonance))->GetValue());
    // Rounded rather than truncated: a stored 2.7 selects note 3.
    const int note = brv::NoteIndex(float(GetParameter(ParamKey(kSyncCoeff))->GetValue()));

    if (full) {
        // The oscillator learns the new sample rate before SetSyncedRate below gives it a sweep
        // rate.
        lfo.SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    wetGain = float(double(mix) / 100.0);
    dryGain = 1.0f - wetGain;
    // At 120 BPM, note 1 has the factor 0.25 and gives 30 cycles a minute, or 0.5 Hz; note 0 takes
    // the knob's rate.
    brv::SetSyncedRate(lfo, note, tempo, rate);
    chain.Configure(sampleRate, depth, resonance);
    parametersChanged = false;
}

void CBRVPhaserDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);
    const __m128 wet = _mm_set1_ps(wetGain), dry = _mm_set1_ps(dryGain);
    // The input goes to the chain unfiltered, merely widened to double, so the mix ignores its
    // second argument and takes the dry part from x.
    chain.Process(
        in, out, frames, lfo, [](__m128 x) { return _mm_cvtps_pd(x); },
        [&](__m128 x, __m128d, __m128d u) { return CPhaserChain::Mix(u, x, wet, dry); });
    EndProcess(out, inPeaks, outPeaks, frames);
}
