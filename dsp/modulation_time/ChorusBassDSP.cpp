#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/Crossover.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

enum { kImpact = CChorusCore::kCount, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Mix, Rate, Depth, Stereo, Impact, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 1, 50, 10, 0, 0, 0}},
    {"Light wide chorus", {88, 0.282f, 90, 100, 0, 0, 0}},
    {"Medium chorus", {80, 1, 88, 50, 1, 0, 0}},
    {"Hard chorus", {88, 1.66f, 90, 100, 2, 0, 0}},
    {"Ultra vibe chorus", {100, 5.89f, 35, 73, 2, 0, 0}},
};

// Crossover by "Impact"; 0 leaves the sections' last design and switches the split off.
const float kCrossovers[] = {400, 140, 0};
constexpr float kLowestSplit = 120;

} // namespace

CBRVChorusBassDSP::CBRVChorusBassDSP(double sampleRate, int maxBlockSize)
    : TSweptDelayDSP(sampleRate, maxBlockSize)
{
    longName = "XNK - Bass Chorus";
    shortName = "XNK";
    fourCharId = FourCC("xnk1");
    CChorusCore::AddParameters(*this);
    brv::AddImpactParameter(*this, kImpact);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

void CBRVChorusBassDSP::UpdateParameters(bool full)
{
    const int impact = brv::TruncToIndex(float(GetParameter(ParamKey(kImpact))->GetValue()));
    if (full)
        brv::RebuildCrossover(lowPass, sampleRate, 2, crossover);
    crossover = brv::ImpactCrossover(impact, kCrossovers, crossover);
    brv::SetCrossover(lowPass, crossover);
    UpdateVoice(full, kSyncCoeff);
}

void CBRVChorusBassDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    // The crossover is read inside: the block's pending update may move it.
    ProcessBlock(in, out, inPeaks, outPeaks, frames, [this](int c, float x, float& low) {
        if (crossover < kLowestSplit)
            return x;   // the sections keep their states
        low = lowPass[c].ProcessSample(x);
        return float(double(x) - low);
    });
}
