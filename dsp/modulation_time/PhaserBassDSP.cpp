/*
 * Phases only the upper band of a bass signal: a high-pass per channel feeds the swept allpass
 * chain, and what it leaves out is added back at full level. The constructor files parameters and
 * presets, then runs a full update, which turns the knob values into crossover, mix gains,
 * oscillator rate and chain settings. Process works from those results, not from the parameters.
 * Filters, oscillator and chain carry their states from block to block, and a full update clears
 * them through Reset.
 */
#include "dsp/modulation_time/PhaserBassDSP.h"
#include "dsp/modulation_time/Crossover.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

// The preset rows below list their values in this order, and kTap has to follow kSyncCoeff
// directly, because AddTempoSyncParameters files both from one position.
enum { kMix, kRate, kDepth, kResonance, kImpact, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Mix, Rate, Depth, Resonance, Impact, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 0.5f, 50, 50, 2, 0, 0}},
    // A rate of 0 Hz, below the knob's range, holds the sweep where it is.
    {"Stop Phase", {73, 0, 100, 100, 0, 0, 0}},
    {"Slow Phase", {82, 0.13f, 73, 63, 3, 0, 0}},
    {"Fast Phase", {100, 0.86f, 100, 67, 1, 0, 0}},
    {"Helico Phase", {100, 1, 100, 100, 3, 0, 0}},
};

// Crossover by "Impact"; the last switches the split off.
const float kCrossovers[] = {400, 160, 100, 20};
constexpr float kNoSplit = 20;

} // namespace

CBRVPhaserBassDSP::CBRVPhaserBassDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "ZJK - Bass Phaser";
    shortName = "ZJK";
    fourCharId = FourCC("zjk1");
    parameters[ParamKey(kMix)] = new CParameter(this, "Mix", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kRate)] = new CParameter(this, "Rate", "Hz", 0.05, 10, 0.05, 0.5, kParamLog);
    parameters[ParamKey(kDepth)] = new CParameter(this, "Depth", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kResonance)] = new CParameter(this, "Resonance", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kImpact)] = new CParameter(
        this, "Impact",
        std::vector<std::string>{"Gentle |=== Full", "Gentle =|== Full", "Gentle ==|= Full", "Gentle ===| Full"},
        0, 3, 1, 2, kParamList);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    // Loaded after the presets are added, so that the name can be found, and before the full
    // update, which reads the loaded values.
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVPhaserBassDSP::~CBRVPhaserBassDSP()
{
    Reset();
}

void CBRVPhaserBassDSP::Reset()
{
    for (int c = 0; c < 2; ++c) {
        inputFilter[c].Reset();
        outputFilter[c].Reset();
    }
    lfo.ResetPhase();
    chain.Clear();
}

void CBRVPhaserBassDSP::UpdateParameters(bool full)
{
    const float mix = float(GetParameter(ParamKey(kMix))->GetValue());
    const float rate = float(GetParameter(ParamKey(kRate))->GetValue());
    const float depth = float(GetParameter(ParamKey(kDepth))->GetValue());
    const float resonance = float(GetParameter(ParamKey(kResonance))->GetValue());
    // Cut to a whole number, as is the note below, not rounded: 2.7 selects entry 2.
    const int impact = brv::TruncToIndex(float(GetParameter(ParamKey(kImpact))->GetValue()));
    const int note = brv::TruncToIndex(float(GetParameter(ParamKey(kSyncCoeff))->GetValue()));

    if (full) {
        // Fresh filters at the new rate, on the crossover in force so far.
        brv::RebuildCrossover(inputFilter, sampleRate, 4, crossover);
        brv::RebuildCrossover(outputFilter, sampleRate, 4, crossover);
        lfo.SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    // Applied after the full branch, which rebuilds on the old crossover, so both kinds of update
    // end on the chosen one.
    crossover = brv::ImpactCrossover(impact, kCrossovers, crossover);
    // A new crossover keeps the filter states.
    brv::SetCrossover(inputFilter, crossover);
    brv::SetCrossover(outputFilter, crossover);
    // A Mix of 73 gives 0.73 wet and 0.27 dry.
    wetGain = float(double(mix) / 100.0);
    dryGain = 1.0f - wetGain;
    brv::SetSyncedRate(lfo, note, tempo, rate);
    chain.Configure(sampleRate, depth, resonance);
    parametersChanged = false;
}

void CBRVPhaserBassDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    // Measured before the chain writes, so an output buffer that is also an input cannot falsify
    // the input peaks.
    MeasurePeaks(in, frames, inPeaks);
    const __m128 wet = _mm_set1_ps(wetGain), dry = _mm_set1_ps(dryGain);
    if (crossover > kNoSplit) {
        // Both channels' filters as the two lanes of local copies.
        brv::CStereoSection split(inputFilter), wetFilter(outputFilter);
        const __m128d dryWide = _mm_set1_pd(double(dryGain));
        chain.Process(
            in, out, frames, lfo, [&](__m128 x) { return split.Process(_mm_cvtps_pd(x)); },
            [&](__m128 x, __m128d high, __m128d u) {
                // The complement of the high band: low + high gives the input back, so at Mix 0
                // the output equals the input apart from rounding.
                const __m128 low = _mm_sub_ps(x, _mm_cvtpd_ps(high));
                const __m128 wetPart = _mm_mul_ps(_mm_cvtpd_ps(wetFilter.Process(u)), wet);
                // The dry gain scales the high band alone; the low band keeps its level at every
                // Mix.
                return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_mul_pd(high, dryWide), _mm_cvtps_pd(low)),
                                               _mm_cvtps_pd(wetPart)));
            });
        // Without these stores the next block would resume from the states before this one, and
        // the waveform could jump at the boundary.
        split.Store(inputFilter);
        wetFilter.Store(outputFilter);
    } else {
        // The filters keep their states.
        chain.Process(
            in, out, frames, lfo, [](__m128 x) { return _mm_cvtps_pd(x); },
            [&](__m128 x, __m128d, __m128d u) { return CPhaserChain::Mix(u, x, wet, dry); });
    }
    EndProcess(out, inPeaks, outPeaks, frames);
}
