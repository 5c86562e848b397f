/*
 * Builds a stereo chorus voice from delays swept around a fixed centre, and the effect that
 * presents it with presets and tempo sync. Resize turns the delay settings into samples for the
 * current rate; Configure then combines those with the parameters into gains, excursions and a
 * sweep rate, so it relies on Resize having set the centre and range.
 */
#include "dsp/modulation_time/ChorusDSP.h"
#include "dsp/modulation_time/Modulation.h"

namespace {

// The sync keys continue after the core's, in the column order of the preset rows; a new core
// parameter shifts them and needs a value in every row.
enum { kSyncCoeff = CChorusCore::kCount, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Mix, Rate, Depth, Stereo, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 1, 50, 10, 0, 0}},
    {"Light", {50, 0.603f, 50, 100, 0, 0}},
    {"Slow", {50, 0.162f, 100, 100, 0, 0}},
    {"Speed", {34, 6.166f, 48, 100, 0, 0}},
    {"Clean G", {50, 0.372f, 100, 100, 0, 0}},
    {"12 th", {50, 0.871f, 100, 100, 0, 0}},
    {"Vibrato 1", {100, 5.129f, 83, 100, 0, 0}},
    {"Vibrato 2", {65, 7.244f, 72, 85, 0, 0}},
};

// Delays in tenths of a millisecond.
constexpr int32_t kLineSetting = 81;
constexpr int32_t kCentreSetting = 60;
// At full depth and spread the left delay peaks at 60 + 1.74 x 10 = 77.4, inside the line's 81.
constexpr int32_t kRangeSetting = 10;
// Percent by which "Stereo" 100 widens the left excursion and narrows the right.
constexpr int32_t kStereoSpread = 74;

} // namespace

void CChorusCore::AddParameters(CBRVDSPAlgInterface& alg)
{
    alg.parameters[ParamKey(kMix)] = new CParameter(&alg, "Mix", "%", 0, 100, 1, 50, kParamLinear);
    alg.parameters[ParamKey(kRate)] = new CParameter(&alg, "Rate", "Hz", 0.1, 10, 0.1, 1, kParamLog);
    alg.parameters[ParamKey(kDepth)] = new CParameter(&alg, "Depth", "%", 0, 100, 1, 50, kParamLinear);
    alg.parameters[ParamKey(kStereo)] = new CParameter(&alg, "Stereo", "%", 0, 100, 1, 10, kParamLinear);
}

CChorusCore::CChorusCore()
{
    // Rising at the top of the ramp: the first step turns it, so the first
    // two frames read the centre delay.
    lfo.step = lfo.increment;
}

void CChorusCore::Resize(double sampleRate)
{
    const int32_t fs = brv::TruncToIndex(sampleRate);
    // Centre and range change only when Allocate returns true. At 48000 Hz they become 288 and 48
    // samples.
    if (lines.Allocate(brv::MulDiv(kLineSetting, fs, 10000))) {
        range = brv::MulDiv(kRangeSetting, fs, 10000);
        centre = brv::MulDiv(kCentreSetting, fs, 10000);
    }
    lfo.SetSampleRateKeepingPhase(float(sampleRate));
}

void CChorusCore::Configure(const CBRVDSPAlgInterface& alg, int syncPosition)
{
    const float mix = float(alg.GetParameter(ParamKey(kMix))->GetValue());
    const float rate = float(alg.GetParameter(ParamKey(kRate))->GetValue());
    const float depth = float(alg.GetParameter(ParamKey(kDepth))->GetValue());
    const float stereo = float(alg.GetParameter(ParamKey(kStereo))->GetValue());
    const int note = brv::NoteIndex(float(alg.GetParameter(ParamKey(syncPosition))->GetValue()));

    wetGain = float(double(mix) / 100.0);
    dryGain = 1.0f - wetGain;
    lines.SetCentreDelay(centre);
    const float e = float(double(range) * depth / 100.0);
    // The spread stays below 1, so the right excursion narrows but never changes sign. With a
    // range of 48, depth 50 and stereo 10, e = 24 and s = 0.074, giving about 25.8 left and 22.2
    // right before limiting.
    const double s = kStereoSpread / 100.0 * (double(stereo) / 100.0);
    excursion[0] = lines.LimitOffset(float((1.0 + s) * e));
    excursion[1] = lines.LimitOffset(float((1.0 - s) * e));
    brv::SetSweepRate(lfo, note, alg.tempo, rate);
}

CBRVChorusDSP::CBRVChorusDSP(double sampleRate, int maxBlockSize)
    : TSweptDelayDSP(sampleRate, maxBlockSize)
{
    longName = "XN - Chorus";
    shortName = "XN";
    fourCharId = FourCC("xnu1");
    CChorusCore::AddParameters(*this);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}
