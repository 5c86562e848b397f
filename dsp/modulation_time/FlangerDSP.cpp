#include "dsp/modulation_time/FlangerDSP.h"
#include "dsp/modulation_time/Modulation.h"

#include <algorithm>

namespace {

enum { kSyncCoeff = CFlangerCore::kCount, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Fx Tune, Rate, Depth, Regeneration, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 0.692f, 50, 50, 0, 0}},
    {"Clean G1", {33, 0.219f, 37, 78, 0, 0}},
    {"Clean G2", {0, 0.129f, 100, 86, 0, 0}},
    {"Wet & Slow", {0, 0.081f, 100, 91, 0, 0}},
    {"Big & High", {100, 0.151f, 16, 90, 0, 0}},
    {"Big & Low", {0, 0.23f, 44, 75, 0, 0}},
    {"Destroyer", {0, 9.33f, 88, 33, 0, 0}},
    {"Flatrix 1", {10, 2.455f, 0, 80, 0, 0}},
    {"Flatrix 2", {56, 2.455f, 0, 80, 0, 0}},
    {"Flatrix 3", {91, 2.455f, 0, 80, 0, 0}},
    {"Flatrix Low Detune", {0, 0.49f, 5, 85, 0, 0}},
};

// Delays in tenths of a millisecond; the line is 1 ms longer than the longest.
constexpr int32_t kLongestSetting = 120;
constexpr int32_t kShortestSetting = 11;
// Feedback in percent at "Regeneration" 0 and 100; fixed dry and wet gains.
constexpr int32_t kLeastFeedback = 10;
constexpr int32_t kMostFeedback = 88;
constexpr int32_t kDrySetting = 58;
constexpr int32_t kWetSetting = 50;

} // namespace

void CFlangerCore::AddParameters(CBRVDSPAlgInterface& alg)
{
    alg.parameters[ParamKey(kFxTune)] = new CParameter(&alg, "Fx Tune", "%", 0, 100, 1, 50, kParamLinear);
    alg.parameters[ParamKey(kRate)] = new CParameter(&alg, "Rate", "Hz", 0.05, 10, 0.05, 0.692, kParamLog);
    alg.parameters[ParamKey(kDepth)] = new CParameter(&alg, "Depth", "%", 0, 100, 1, 50, kParamLinear);
    alg.parameters[ParamKey(kRegeneration)] =
        new CParameter(&alg, "Regeneration", "%", 0, 100, 1, 50, kParamLinear);
}

CFlangerCore::CFlangerCore()
{
    // The left sweep waits at the top of its ramp, falling (value 0, heading
    // up); the right triangle starts at 0, rising.
    right.ramp = 0;
    right.step = right.increment;
}

void CFlangerCore::Resize(double sampleRate)
{
    const int32_t fs = brv::TruncToIndex(sampleRate);
    if (lines.Allocate(brv::MulDiv(kLongestSetting + 10, fs, 10000))) {
        longest = brv::MulDiv(kLongestSetting, fs, 10000);
        shortest = brv::MulDiv(kShortestSetting, fs, 10000);
    }
    left.SetSampleRateKeepingPhase(float(sampleRate));
    right.SetSampleRateKeepingPhase(float(sampleRate));
}

void CFlangerCore::Configure(const CBRVDSPAlgInterface& alg, int syncPosition)
{
    const float fxTune = float(alg.GetParameter(ParamKey(kFxTune))->GetValue());
    const float rate = float(alg.GetParameter(ParamKey(kRate))->GetValue());
    const float depth = float(alg.GetParameter(ParamKey(kDepth))->GetValue());
    const float regeneration = float(alg.GetParameter(ParamKey(kRegeneration))->GetValue());
    const int note = brv::NoteIndex(float(alg.GetParameter(ParamKey(syncPosition))->GetValue()));

    wetGain = float(kWetSetting / 100.0);
    dryGain = float(kDrySetting / 100.0);
    feedback = float((kLeastFeedback + (kMostFeedback - kLeastFeedback) * double(regeneration) / 100.0) / 100.0);

    // 64 bits: stored values far outside the knobs' ranges must not overflow.
    const int32_t r = longest - shortest;
    int64_t top = longest - int64_t(brv::TruncToIndex(double(fxTune) / 100.0 * r + 0.5));
    int64_t bottom = longest - int64_t(brv::TruncToIndex((double(depth) + fxTune) / 100.0 * r + 0.5));
    if (top < shortest)
        top = shortest;
    // A window that reaches past the short end keeps its width and rests against it.
    if (bottom < shortest) {
        top += shortest - bottom;
        bottom = shortest;
    }
    // Only such stored values get past the long end.
    bottom = std::min<int64_t>(bottom, longest);
    top = std::max(bottom, std::min<int64_t>(top, longest));
    sweepTop = int32_t(top);
    sweepBottom = int32_t(bottom);
    lines.SetCentreDelay((sweepBottom + sweepTop) / 2);
    excursion = lines.LimitOffset(float((sweepTop - sweepBottom) * 0.5));

    brv::SetSweepRate(left, note, alg.tempo, rate);
    brv::SetSweepRate(right, note, alg.tempo, rate);
}

CBRVFlangerDSP::CBRVFlangerDSP(double sampleRate, int maxBlockSize)
    : TSweptDelayDSP(sampleRate, maxBlockSize)
{
    longName = "WQ - Flanger";
    shortName = "WQ";
    fourCharId = FourCC("wqu1");
    CFlangerCore::AddParameters(*this);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}
