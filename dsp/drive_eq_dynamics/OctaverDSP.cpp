#include "dsp/drive_eq_dynamics/OctaverDSP.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum { kClean, kLower, kUpper };

const struct {
    const char* name;
    std::vector<float> values;   // clean, lower, upper
} kPresets[] = {
    {"Default", {50, 50, 50}},
    {"Under Stand", {0, 100, 0}},
    {"Stand Up", {0, 0, 56}},
    {"Where Is", {0, 50, 50}},
    {"There Is", {100, 50, 50}},
};

constexpr int kOversampling = 6;
constexpr float kPi = 3.14159265358979f;
constexpr double kTwoPi = 2 * M_PI;
// Index scales of the lookup tables, in single precision as the tables are.
constexpr float kSinScale = 4096 / (4 * kPi);    // 325.9493
constexpr float kAtanScale = 4096 / (8 * kPi);   // 162.97466
constexpr float kAtanRange = 8 * kPi;

} // namespace

// ---- pitch shifter -----------------------------------------------------------

int CPitchShifter::FrameSize(int sampleRate)
{
    switch (sampleRate) {
    case 8000: return 256;
    case 11025: return 512;
    case 22050: return 1024;
    case 88200:
    case 96000: return 4096;
    case 176400:
    case 192000: return 8192;
    default: return 2048;
    }
}

CPitchShifter::CPitchShifter(int sampleRate, int blockCapacity, int oversampling, float semitones)
    : sampleRate(sampleRate), frameSize(FrameSize(sampleRate)), blockCapacity(blockCapacity),
      oversampling(oversampling), ratio(float(std::pow(2.0, semitones / 12.0))), step(frameSize / oversampling),
      latency(frameSize - step), binHz(float(double(sampleRate) / frameSize)),
      expectedAdvance(float(kTwoPi * step / frameSize)), fft(frameSize)
{
    const size_t n = size_t(frameSize);
    for (auto* v : {&inFifo, &outFifo, &work, &analysisFreq, &analysisMag, &synthesisFreq,
                    &synthesisMag, &window})
        v->resize(n);
    lastPhase.resize(n / 2);
    sumPhase.resize(n / 2);
    accumulator.resize(2 * n);
    sinTable.resize(kTableSize);
    cosTable.resize(kTableSize);
    atanTable.resize(kTableSize);
    // The tables take the double functions rounded to float: the float
    // functions of the C libraries differ by a unit in the last place here
    // and there, and the pitch analysis turns that into an audible
    // difference between the Linux and Windows builds.
    for (int i = 0; i < kTableSize; ++i) {
        const float angle = float(i) * (4 * kPi / kTableSize);
        sinTable[size_t(i)] = float(std::sin(double(angle)));
        cosTable[size_t(i)] = float(std::cos(double(angle)));
        atanTable[size_t(i)] = float(std::atan(double(float(i) * (8 * kPi / kTableSize))));
    }
    // Symmetric Hann: the second half mirrors the first, so w[n/2] = w[n/2 - 1].
    for (size_t i = 0; i < n / 2; ++i) {
        window[i] = 0.5f * (1 - float(std::cos(double(2 * kPi * float(i) / float(n)))));
        window[n - 1 - i] = window[i];
    }
    Reset();
}

void CPitchShifter::Reset()
{
    for (auto* v : {&inFifo, &outFifo, &work, &lastPhase, &sumPhase, &accumulator, &analysisFreq,
                    &analysisMag, &synthesisFreq, &synthesisMag})
        std::fill(v->begin(), v->end(), 0.0f);
    position = 0;
}

void CPitchShifter::Process(const float* in, float* out, int frames)
{
    if (position == 0)
        position = latency;
    for (int i = 0; i < frames; ++i) {
        inFifo[size_t(position)] = in[i];
        out[i] = outFifo[size_t(position - latency)];
        if (++position == frameSize) {
            position = latency;
            ProcessFrame();
        }
    }
}

void CPitchShifter::ProcessFrame()
{
    const int n = frameSize, half = n / 2;
    float* w = work.data();
    const float* win = window.data();
    const float* in = inFifo.data();
    for (int i = 0; i < n; ++i)
        w[i] = in[i] * win[i];
    fft.Transform(w, 1);

    // Analysis: true frequency of each bin from its phase advance over one hop.
    float* last = lastPhase.data();
    float* aFreq = analysisFreq.data();
    float* aMag = analysisMag.data();
    const float* atanT = atanTable.data();
    for (int k = 0; k < half; ++k) {
        const float re = w[2 * k], im = w[2 * k + 1];
        const float magnitude = float(2 * std::sqrt(double(re) * re + double(im) * im));
        float angle = kPi / 2;
        if (re != 0) {
            const float b = std::fabs(im / re);
            if (b <= kAtanRange)
                angle = atanT[std::min(int(b * kAtanScale), kTableSize - 1)];
        }
        if (re < 0)
            angle = kPi - angle;
        if (im < 0)
            angle = -angle;
        // The transform's sines carry the plus sign, so this angle runs
        // backwards in time; its negative advances by 2 pi f hop / fs per frame,
        // which the estimate below and the synthesis assume.
        const float phase = -angle;
        double d = double(phase) - last[k] - double(k) * expectedAdvance;
        last[k] = phase;
        long q = long(d / M_PI);
        if (q % 2 != 0)
            q += q >= 0 ? 1 : -1;
        d -= M_PI * double(q);
        aFreq[k] = float((d * oversampling / kTwoPi) * binHz + double(k) * binHz);
        aMag[k] = magnitude;
    }

    // Move the bins by the ratio; the bin n/2 takes part with its analysis values at 0.
    float* sFreq = synthesisFreq.data();
    float* sMag = synthesisMag.data();
    std::fill(sMag, sMag + half + 1, 0.0f);
    std::fill(sFreq, sFreq + half + 1, 0.0f);
    for (int m = 0; m <= half; ++m) {
        const int t = int(float(m) * ratio);
        if (t <= half) {
            sMag[t] += aMag[m];
            sFreq[t] = aFreq[m] * ratio;
        }
    }

    // Synthesis with the summed phases, in the transform's sign convention.
    float* sum = sumPhase.data();
    const float* sinT = sinTable.data();
    const float* cosT = cosTable.data();
    for (int m = 0; m < half; ++m) {
        double p = sum[m] + ((double(sFreq[m]) - double(m) * binHz) / binHz) * kTwoPi / oversampling +
                   double(m) * expectedAdvance;
        // Kept in [0, 2 pi): an ever-growing float phase loses its fraction
        // within minutes.
        p -= kTwoPi * std::floor(p / kTwoPi);
        const float wrapped = float(p) < float(kTwoPi) ? float(p) : 0.0f;
        sum[m] = wrapped;
        // The phase is already in [0, 2 pi), so the table's second turn is read.
        const int index = std::min(int(float(wrapped + kTwoPi) * kSinScale), kTableSize - 1);
        w[2 * m] = cosT[index] * sMag[m];
        w[2 * m + 1] = -sinT[index] * sMag[m];
    }
    fft.Transform(w, -1);

    float* acc = accumulator.data();
    const double scale = 1.0 / (double(half) * oversampling);
    for (int i = 0; i < n; ++i)
        acc[i] = float(acc[i] + double(win[i]) * 2 * w[i] * scale);
    std::copy(acc, acc + step, outFifo.begin());
    std::memmove(acc, acc + step, size_t(n) * sizeof(float));
    std::memmove(inFifo.data(), inFifo.data() + step, size_t(latency) * sizeof(float));
}

// ---- pedal -------------------------------------------------------------------

CBRVOctaverDSP::CBRVOctaverDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "IZ - Octaver";
    shortName = "IZ";
    fourCharId = FourCC("izu1");
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    parameters[ParamKey(kClean)] = new CParameter(this, "Clean Signal Level", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kLower)] = new CParameter(this, "Lower Octave Level", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kUpper)] = new CParameter(this, "Upper Octave Level", "%", 0, 100, 1, 50, kParamLinear);
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVOctaverDSP::~CBRVOctaverDSP() = default;

void CBRVOctaverDSP::UpdateParameters(bool full)
{
    cleanGain = float(GetParameter(ParamKey(kClean))->GetNormalized());
    lowerGain = float(GetParameter(ParamKey(kLower))->GetNormalized());
    upperGain = float(GetParameter(ParamKey(kUpper))->GetNormalized());
    if (full) {
        // The shifters are rebuilt only for a new rate or block size; a full
        // recomputation after a bad block clears them in place, without
        // allocating on the audio thread.
        const int rate = int(sampleRate);
        if (!lower || lower->SampleRate() != rate || lower->BlockCapacity() != maxBlockSize) {
            lower.reset(new CPitchShifter(rate, maxBlockSize, kOversampling, -12));
            upper.reset(new CPitchShifter(rate, maxBlockSize, kOversampling, 12));
        }
        for (auto* v : {&lowerVoice, &upperVoice, &mono})
            v->assign(size_t(std::max(maxBlockSize, 0)), 0.0f);
        Reset();
        fullUpdateNeeded = false;
    }
    parametersChanged = false;
}

void CBRVOctaverDSP::Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                             int frames)
{
    if (!OpenFrame(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    if (frames > lower->BlockCapacity() || frames > upper->BlockCapacity()) {
        maxBlockSize = frames;
        fullUpdateNeeded = true;
    }
    RunPendingUpdates();
    if (resetRequested.Exchange(false)) {
        lower->Reset();
        upper->Reset();
    }
    if (bypass) {
        CopyThrough(inputs, outputs, inputPeaks, outputPeaks, frames);
        return;
    }
    MeasurePeaks(inputs, frames, inputPeaks);

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    for (int i = 0; i < frames; ++i)
        mono[size_t(i)] = inL[i] + inR[i];
    // A voice at level 0 does not run: its shifter keeps its contents.
    if (upperGain > 0)
        upper->Process(mono.data(), upperVoice.data(), frames);
    else
        std::fill(upperVoice.begin(), upperVoice.begin() + frames, 0.0f);
    if (lowerGain > 0)
        lower->Process(mono.data(), lowerVoice.data(), frames);
    else
        std::fill(lowerVoice.begin(), lowerVoice.begin() + frames, 0.0f);

    const double clean = cleanGain, up = upperGain, down = lowerGain;
    float* outL = outputs[0];
    float* outR = outputs[1];
    for (int i = 0; i < frames; ++i) {
        const float m = float(up * upperVoice[size_t(i)] + down * lowerVoice[size_t(i)]);
        const double l = inL[i], r = inR[i];
        outL[i] = float(clean * l + m);
        outR[i] = float(clean * r + m);
    }
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
