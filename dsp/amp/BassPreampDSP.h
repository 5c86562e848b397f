#pragma once
#include "core/BiquadFilter.h"
#include "core/ParRelations.h"

#include <memory>

// One channel of the bass preamp: fixed-drive first stage, a tone network
// following "Gain" and the two voicing switches, a second stage; each stage a
// transfer curve with a little feedback and a 20 Hz DC blocker.
class CBassPreampChannel {
public:
    CBassPreampChannel();

    void SetSampleRate(float fs);
    void SetGain(float g);
    void SetUltraLow(bool on);
    void SetUltraHigh(bool on);
    void SetDrive(float d) { inputGain = float(1.0 + 6.0 * double(d)); }
    void SetOutputGain(float g) { outputGain = g; }
    void Process(const float* in, float* out, int frames);
    // Tone filter order after the last design (1 to 4).
    int ToneOrder() const;

    static double Stage1(double v);
    static double Stage2(double v);

    float gain = 0;
    float outputGain = 0;
    float inputGain = 1.0f;
    float sampleRate = 48000;
    double toneState[5] = {};
    double toneB[5] = {};
    double toneA[5] = {};
    float ultraLow = 0;
    float ultraHigh = 0;
    bool ultraLowOn = false, ultraHighOn = false;
    double feedback1 = double(-0.0075f), feedback2 = double(-0.0075f);
    double stage1Last = 0, stage2Last = 0;
    CBiquadFilter highPass1, highPass2;

private:
    void DesignToneFilter();
    void ClearTone();
};

class CBRVBassPreampDSP : public CBRVParRelations {
public:
    CBRVBassPreampDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override {}

    float driveValue = 1.0f;
    float outputGain = 0;
    bool ultraLowOn = false, ultraHighOn = false;
    std::unique_ptr<CBassPreampChannel> left, right;
};
