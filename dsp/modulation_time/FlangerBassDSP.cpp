#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/Crossover.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

enum { kImpact = CFlangerCore::kCount, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Fx Tune, Rate, Depth, Regeneration, Impact, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 0.692f, 50, 50, 0, 0, 0}},
    {"Stop flange", {17, 1, 35, 73, 2, 0, 0}},
    {"Slow flange", {40, 0.47f, 100, 84, 2, 0, 0}},
    {"Synth flange", {0, 0.79f, 100, 100, 2, 0, 0}},
    {"Space Flange", {50, 1, 100, 100, 2, 0, 0}},
};

// Crossover by "Impact"; the last switches the split off.
const float kCrossovers[] = {400, 120, 20};
constexpr float kLowestSplit = 120;

} // namespace

CBRVFlangerBassDSP::CBRVFlangerBassDSP(double sampleRate, int maxBlockSize)
    : TSweptDelayDSP(sampleRate, maxBlockSize)
{
    longName = "WQK - Bass Flanger";
    shortName = "WQK";
    fourCharId = FourCC("wqk1");
    CFlangerCore::AddParameters(*this);
    brv::AddImpactParameter(*this, kImpact);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

void CBRVFlangerBassDSP::UpdateParameters(bool full)
{
    const int impact = brv::TruncToIndex(float(GetParameter(ParamKey(kImpact))->GetValue()));
    if (full)
        brv::RebuildCrossover(highPass, sampleRate, 5, crossover);
    crossover = brv::ImpactCrossover(impact, kCrossovers, crossover);
    brv::SetCrossover(highPass, crossover);
    UpdateVoice(full, kSyncCoeff);
}

void CBRVFlangerBassDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    // The crossover is read at the first frame, after the block's pending
    // update, which may move it; both channels' sections then run as the two
    // lanes of local copies, which the stores to the lines and outputs cannot
    // touch.
    brv::CStereoSection sections;
    bool split = false, loaded = false;
    ProcessBlock(in, out, inPeaks, outPeaks, frames, [&](__m128d x, __m128d& direct) {
        if (!loaded) {
            loaded = true;
            split = crossover >= kLowestSplit;
            sections = brv::CStereoSection(highPass);
        }
        if (!split)
            return x;   // the sections keep their states
        const __m128d high = sections.Process(x);
        direct = brv::RoundToFloat(_mm_sub_pd(x, high));
        return high;
    });
    if (loaded)
        sections.Store(highPass);
}
