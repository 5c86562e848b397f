#include "dsp/modulation_time/BPMDelayDSP.h"
#include "dsp/modulation_time/DelayLines.h"
#include "dsp/modulation_time/Modulation.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kEffectLevel, kTempo, kDecay, kStereo, kMode, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Effect Level, Tempo, Decay, Stereo, Mode, Sync coeff, Tap
} kPresets[] = {
    {"Default", {50, 160, 1.62f, 50, 0, 0, 0}},
    {"U2 Rhythm", {36, 160, 0.1f, 50, 0, 0, 0}},
    {"Slow solo", {23, 160, 0.1f, -18, 0, 0, 0}},
    {"Double sound", {54, 1200.0001f, 0.02f, 50, 0, 0, 0}},
    {"Hold on", {57, 100, 20.01f, 50, 0, 0, 0}},
};

// Slowest beat the lines are sized for: a tapped tempo from taps seconds
// apart, or a host reporting a crawl, would otherwise ask for gigabytes.
constexpr double kTempoFloorBpm = 10;
// The lines hold the slowest beat at rates up to this one (37 MB a pedal);
// above it they stay that long and the slowest beats are shortened to them.
constexpr double kLongestSizedRate = 192000;

} // namespace

CBRVBPMDelayDSP::CBRVBPMDelayDSP(double sampleRate, int maxBlockSize)
    : CBRVBPMParRelations(sampleRate, maxBlockSize)
{
    longName = "JM - BPM Delay";
    shortName = "JM";
    fourCharId = FourCC("jmu1");
    parameters[ParamKey(kEffectLevel)] = new CParameter(this, "Effect Level", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kTempo)] = new CParameter(this, "Tempo", "BPM", 20, 1200, 1, 160, kParamLinear);
    parameters[ParamKey(kDecay)] = new CParameter(this, "Decay", "s", 0.02, 20, 1, 1.62, kParamLog);
    parameters[ParamKey(kStereo)] = new CParameter(this, "Stereo", "", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kMode)] = new CParameter(this, "Mode", std::vector<std::string>{"Mono", "Stereo"}, 0, 1, 1, 0, kParamList);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVBPMDelayDSP::~CBRVBPMDelayDSP()
{
    brv::FreeLineSet(lines, kLineCount);
}

void CBRVBPMDelayDSP::Reset()
{
    clearPending = true;
}

bool CBRVBPMDelayDSP::SetLoopMode(float mode)
{
    const int32_t m = brv::TruncToIndex(mode);
    // The request is raised before the mode is published, so a block that
    // sees sampling also sees the request.
    if (m == 2)
        samplingClearPending = true;
    loopMode.store(m, std::memory_order_release);
    bypass = (m == 1);
    return m == 1;
}

void CBRVBPMDelayDSP::ZeroLines(bool allSix)
{
    // Nothing was written beyond the longest delay used since the last clear.
    const int64_t used = std::min(usedLength, capacity);
    for (int l = 0; l < kLineCount; ++l) {
        const bool isLong = l == kLeftLong || l == kRightLong;
        const bool isFirst = l == kLeftFirst || l == kRightFirst;
        if (allSix || isLong || isFirst)
            brv::ZeroLine(lines[l], isLong ? 2 * used : used);
    }
    if (allSix)
        usedLength = 0;
}

// Full recomputation: lines for the slowest beat at this rate, so that no
// tempo, note value or host tempo reallocates them; at an unchanged rate the
// present ones are cleared in place. A failed allocation keeps the present
// lines, cleared.
void CBRVBPMDelayDSP::SizeLines()
{
    const double rate = std::min(sampleRate, kLongestSizedRate);
    const double size = std::max(1.0, std::trunc(rate * 60.0 / kTempoFloorBpm));
    const double sizes[kLineCount] = {size, size, 2 * size, size, size, 2 * size};
    if (brv::KeepOrReplaceLineSet(lines, lineSizes, sizes, kLineCount))
        capacity = int32_t(size);
    ZeroLines(true);
    stageIndex = 0;
    longIndex = 0;
}

// Stage length from the beat, within the lines.
void CBRVBPMDelayDSP::SetLength(double beatBpm, bool atMaximum)
{
    // At the "Tempo" maximum a 20 ms delay in place of the 50 ms of 1200 BPM.
    double length = atMaximum ? std::floor(std::trunc(sampleRate * 60.0) / 3000.0)
                              : std::trunc(sampleRate * 60.0 / beatBpm);
    ClampLength(length);
}

void CBRVBPMDelayDSP::ClampLength(double length)
{
    if (!(length >= 1))
        length = 1;
    if (length > double(capacity))
        length = double(capacity);
    stageLength = int32_t(length);
    longLength = 2 * stageLength;
}

void CBRVBPMDelayDSP::UpdateParameters(bool full)
{
    const float level = float(GetParameter(ParamKey(kEffectLevel))->GetValue());
    const CParameter* tempoParam = GetParameter(ParamKey(kTempo));
    const float bpm = float(tempoParam->GetValue());
    const CParameter* decayParam = GetParameter(ParamKey(kDecay));
    const float decay = float(decayParam->GetValue());
    const float mode = float(GetParameter(ParamKey(kMode))->GetValue());
    const CParameter* stereoParam = GetParameter(ParamKey(kStereo));
    const float balance = float(stereoParam->GetValue());
    const int32_t note = brv::TruncToIndex(GetParameter(ParamKey(kSyncCoeff))->GetValue());

    if (full) {
        SizeLines();
        fullUpdateNeeded = false;
    }
    const bool synced = note >= 1 && note <= 8;
    const float beat = synced ? float(brv::NoteFactor(note) * tempo) : bpm;
    if (std::isfinite(beat) && beat > 0)
        SetLength(std::max(double(beat), kTempoFloorBpm), beat == float(tempoParam->maximum));
    else
        // No usable tempo: the length stays, within the lines.
        ClampLength(stageLength);

    dryGain = 1.0f;
    stereo = mode != 0;
    wetGain = float(double(level) / 100.0 * 0.5);

    if (decay == float(decayParam->maximum)) {
        feedback = 1.0f;
    } else {
        // Recirculation periods within the decay time; the echoes fall by
        // 60 dB over it.
        const double periods = double(decay) * 1000.0 / ((2.0 * stageLength / sampleRate) * 1000.0);
        feedback = stageLength >= 1 && periods >= 1 ? float(std::pow(10.0, -60.0 / periods / 20.0)) : 0.0f;
    }

    const double v = balance;
    double left, right, leftLong, rightLong;
    if (!stereo) {
        if (v >= 47 && v <= 53) {
            left = right = 0.5;
        } else {
            right = v / 100.0;
            left = 1.0 - v / 100.0;
        }
        leftLong = left;
        rightLong = right;
    } else {
        const double u = stereoParam->maximum;
        left = float((u - v) / (2 * u));
        right = float(1.0 - left);
        leftLong = float((v + u) / (2 * u));
        rightLong = float(1.0 - right);
    }
    leftStageGain = float(float(left) * double(wetGain));
    rightStageGain = float(float(right) * double(wetGain));
    leftLongGain = float(float(leftLong) * double(wetGain));
    rightLongGain = float(float(rightLong) * double(wetGain));
    parametersChanged = false;
}

void CBRVBPMDelayDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (!OpenFrame(in, out, inPeaks, outPeaks, frames))
        return;
    RunPendingUpdates();
    // The mode is read before the clear requests (see SetLoopMode).
    const int32_t mode = loopMode.load(std::memory_order_acquire);
    if (clearPending.Exchange(false))
        ZeroLines(true);
    if (samplingClearPending.Exchange(false))
        ZeroLines(false);

    if (bypass || mode == 1 || !lines[0]) {
        // Coming back from bypass starts with empty lines.
        if (processing) {
            clearPending = true;
            processing = false;
        }
        CopyThrough(in, out, inPeaks, outPeaks, frames);
        return;
    }
    processing = true;
    // Every position this block writes lies below this.
    usedLength = std::max({usedLength, stageLength, stageIndex + 1, longIndex / 2 + 1});
    MeasurePeaks(in, frames, inPeaks);

    float* const lf = lines[kLeftFirst];
    float* const ls = lines[kLeftSecond];
    float* const ll = lines[kLeftLong];
    float* const rf = lines[kRightFirst];
    float* const rs = lines[kRightSecond];
    float* const rl = lines[kRightLong];
    const float g = feedback;
    const bool addInput = mode == 0;
    const bool replaceInput = mode == 2;
    int32_t i = stageIndex, k = longIndex;
    for (int n = 0; n < frames; ++n) {
        // Both inputs are taken before either output is written (in place).
        const float xL = in[0][n];
        const float xR = in[1][n];
        const float aL = lf[i];
        lf[i] = g * ls[i];
        ls[i] = aL;
        const float bL = ll[k];
        ll[k] = g * bL;
        const float aR = rf[i];
        rf[i] = g * rs[i];
        rs[i] = aR;
        const float bR = rl[k];
        rl[k] = g * bR;
        if (addInput) {
            lf[i] += xL;
            ll[k] += xL;
            rf[i] += xR;
            rl[k] += xR;
        } else if (replaceInput) {
            lf[i] = xL;
            ll[k] = xL;
            rf[i] = xR;
            rl[k] = xR;
        }
        out[0][n] = dryGain * xL + leftStageGain * aL + leftLongGain * bL + leftStageGain * aR +
                    leftLongGain * bR;
        out[1][n] = dryGain * xR + rightStageGain * aL + rightLongGain * bL + rightStageGain * aR +
                    rightLongGain * bR;
        // >= rather than ==: a length that shrank without reallocation
        // brings a position beyond it straight back.
        if (++i >= stageLength)
            i = 0;
        if (++k >= longLength)
            k = 0;
    }
    stageIndex = i;
    longIndex = k;
    EndProcess(out, inPeaks, outPeaks, frames);
}
