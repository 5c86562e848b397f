#include "dsp/modulation_time/BPMDelayDSP.h"
#include "dsp/modulation_time/DelayLines.h"
#include "dsp/modulation_time/Modulation.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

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

namespace {

// One block's buffers, lines and gains, read into locals so that the stores
// to the lines cannot make the loop reread them.
struct Frame {
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
    float* line[CBRVBPMDelayDSP::kLineCount];
    float g, dry, leftStage, leftLong, rightStage, rightLong;
};

enum InputMode { kAddInput, kReplaceInput, kKeepInput };

// `count` frames from frame n at stage index i and long index k, none of
// which wraps. Four frames at a time where they fit: the frames touch
// different positions, and each does the float operations of the scalar tail.
template <int Mode>
void RunFrames(const Frame& f, int n, int32_t i, int32_t k, int32_t count)
{
    float* const lf = f.line[CBRVBPMDelayDSP::kLeftFirst];
    float* const ls = f.line[CBRVBPMDelayDSP::kLeftSecond];
    float* const ll = f.line[CBRVBPMDelayDSP::kLeftLong];
    float* const rf = f.line[CBRVBPMDelayDSP::kRightFirst];
    float* const rs = f.line[CBRVBPMDelayDSP::kRightSecond];
    float* const rl = f.line[CBRVBPMDelayDSP::kRightLong];
    const float g = f.g, dry = f.dry, lsg = f.leftStage, llg = f.leftLong, rsg = f.rightStage,
                rlg = f.rightLong;
    int32_t m = 0;
    const __m128 vg = _mm_set1_ps(g), vdry = _mm_set1_ps(dry), vlsg = _mm_set1_ps(lsg),
                 vllg = _mm_set1_ps(llg), vrsg = _mm_set1_ps(rsg), vrlg = _mm_set1_ps(rlg);
    for (; m + 4 <= count; m += 4) {
        const int32_t p = i + m, q = k + m;
        // Both inputs are taken before either output is written (in place).
        const __m128 xL = _mm_loadu_ps(f.inL + n + m);
        const __m128 xR = _mm_loadu_ps(f.inR + n + m);
        const __m128 aL = _mm_loadu_ps(lf + p);
        __m128 nextL = _mm_mul_ps(vg, _mm_loadu_ps(ls + p));
        _mm_storeu_ps(ls + p, aL);
        const __m128 bL = _mm_loadu_ps(ll + q);
        __m128 longL = _mm_mul_ps(vg, bL);
        const __m128 aR = _mm_loadu_ps(rf + p);
        __m128 nextR = _mm_mul_ps(vg, _mm_loadu_ps(rs + p));
        _mm_storeu_ps(rs + p, aR);
        const __m128 bR = _mm_loadu_ps(rl + q);
        __m128 longR = _mm_mul_ps(vg, bR);
        if (Mode == kAddInput) {
            nextL = _mm_add_ps(nextL, xL);
            longL = _mm_add_ps(longL, xL);
            nextR = _mm_add_ps(nextR, xR);
            longR = _mm_add_ps(longR, xR);
        } else if (Mode == kReplaceInput) {
            nextL = longL = xL;
            nextR = longR = xR;
        }
        _mm_storeu_ps(lf + p, nextL);
        _mm_storeu_ps(ll + q, longL);
        _mm_storeu_ps(rf + p, nextR);
        _mm_storeu_ps(rl + q, longR);
        const __m128 oL = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vdry, xL), _mm_mul_ps(vlsg, aL)),
                                                           _mm_mul_ps(vllg, bL)),
                                                _mm_mul_ps(vlsg, aR)),
                                     _mm_mul_ps(vllg, bR));
        const __m128 oR = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vdry, xR), _mm_mul_ps(vrsg, aL)),
                                                           _mm_mul_ps(vrlg, bL)),
                                                _mm_mul_ps(vrsg, aR)),
                                     _mm_mul_ps(vrlg, bR));
        _mm_storeu_ps(f.outL + n + m, oL);
        _mm_storeu_ps(f.outR + n + m, oR);
    }
    for (; m < count; ++m) {
        const int32_t p = i + m, q = k + m;
        const float xL = f.inL[n + m];
        const float xR = f.inR[n + m];
        const float aL = lf[p];
        lf[p] = g * ls[p];
        ls[p] = aL;
        const float bL = ll[q];
        ll[q] = g * bL;
        const float aR = rf[p];
        rf[p] = g * rs[p];
        rs[p] = aR;
        const float bR = rl[q];
        rl[q] = g * bR;
        if (Mode == kAddInput) {
            lf[p] += xL;
            ll[q] += xL;
            rf[p] += xR;
            rl[q] += xR;
        } else if (Mode == kReplaceInput) {
            lf[p] = xL;
            ll[q] = xL;
            rf[p] = xR;
            rl[q] = xR;
        }
        f.outL[n + m] = dry * xL + lsg * aL + llg * bL + lsg * aR + llg * bR;
        f.outR[n + m] = dry * xR + rsg * aL + rlg * bL + rsg * aR + rlg * bR;
    }
}

} // namespace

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

    const Frame frame = {in[0], in[1], out[0], out[1],
                         {lines[kLeftFirst], lines[kLeftSecond], lines[kLeftLong],
                          lines[kRightFirst], lines[kRightSecond], lines[kRightLong]},
                         feedback, dryGain, leftStageGain, leftLongGain, rightStageGain, rightLongGain};
    int32_t i = stageIndex, k = longIndex;
    for (int n = 0; n < frames;) {
        // A run that no index wraps within; an index at or beyond its length
        // (one that shrank without reallocation) runs one frame and returns to 0.
        const int32_t run = std::min({frames - n, std::max(1, stageLength - i), std::max(1, longLength - k)});
        if (mode == 0)
            RunFrames<kAddInput>(frame, n, i, k, run);
        else if (mode == 2)
            RunFrames<kReplaceInput>(frame, n, i, k, run);
        else
            RunFrames<kKeepInput>(frame, n, i, k, run);
        n += run;
        i += run;
        k += run;
        if (i >= stageLength)
            i = 0;
        if (k >= longLength)
            k = 0;
    }
    stageIndex = i;
    longIndex = k;
    EndProcess(out, inPeaks, outPeaks, frames);
}
