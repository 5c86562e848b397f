#pragma once
#include "core/BiquadFilter.h"
#include "core/ParRelations.h"
#include "dsp/drive_eq_dynamics/PolyphaseResampler.h"

// Harmonic exciter: the driven input, high-passed at "Frequency", through a
// Chebyshev waveshaper that gives each of the first five harmonics of a
// full-scale sine its "Harmonic" amplitude, DC-blocked and mixed onto the dry
// input; optionally shaped at five times the host rate.
class CBRVExciterDSP : public CBRVParRelations {
public:
    CBRVExciterDSP(double sampleRate, int maxBlockSize);
    ~CBRVExciterDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

    static constexpr int kFactor = 5;
    static constexpr int kTaps = 25;

    float frequency = 1000;
    float dcFilterFrequency = 20;
    float drive = 0, mix = 0.5f;
    float c5 = 0, c4 = 0, c3 = 0, c2 = 0, c1 = 0, c0 = 0;
    float previousC0 = 0, previousDc = 0;
    bool oversampling = false;

    CBiquadFilter inputHighPass[4];         // two in series per channel: left pair, right pair
    CBiquadFilter outputHighPass[2];
    CBiquadFilter phaseInputHighPass[10];   // left phases 0..4, then right
    CBiquadFilter phaseOutputHighPass[10];  // left 0, right 0, left 1, right 1, ...
    CPolyphaseResampler resampler[2] = {{kFactor, kTaps, kFactor, kTaps}, {kFactor, kTaps, kFactor, kTaps}};
    float oversampled[2][kFactor] = {};
    float dry[2][kFactor] = {};

private:
    // A design frequency the filters can take: kept at or below 0.45 x the
    // rate, where the high-pass design is still stable.
    float SafeFrequency(float f) const;
    static void Prepare(CBiquadFilter& f, float rate, int type, float frequency);
};
