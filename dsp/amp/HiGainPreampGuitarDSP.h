#pragma once
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/PreampCurve.h"
#include "dsp/amp/StagePedal.h"

// One channel of the high-gain preamp: input curve, "Low Cut" high-pass, the
// first saturating curve after the gain, the second at 17 dB, the first again
// at 20 dB inverted, a 50 Hz high-pass and the output level. Silence enters
// as a tiny offset; both sections flush subnormals at their input and output.
class CHiGainPreampStage {
public:
    static constexpr float kLowestLowCut = 50;

    CHiGainPreampStage();

    // Ignored unless designable (IsDesignableRate) and new; clears the states and redesigns both sections.
    void SetSampleRate(float fs);
    // A new value (raised to at least 50 Hz) redesigns the low cut only, keeping its state.
    void SetLowCut(float hz);
    void SetStage1Gain(float g) { stage1Gain = g; }
    void SetStage2Gain(float g) { stage2Gain = g; }
    void SetStage3Gain(float g) { stage3Gain = g; }
    void SetOutputGain(float g) { outputGain = g; }
    void Process(const float* in, float* out, int frames);

    // The constants are single-precision values.
    static constexpr SaturatingCurve kInputCurve =
        CubicCurve(-INFINITY, 0, INFINITY, 0, 0.13882418f, 0.0077849273f, 0.86896074f);
    static constexpr SaturatingCurve kFirstCurve =
        CubicCurve(-3.5331914f, -0.5189148f, 3.75f, 0.9999989f, 0.0171963f, 0.003449f, 0.2506818f);
    static constexpr SaturatingCurve kSecondCurve = {-2.9487593f, -0.34767684f, 3.85f, 0.9999912f,
                                                     0.1629542f, 0.0031404f, 0.0001475f, 0.0014458f};

    BiquadSection lowCutFilter, outputHighPass;
    SectionState lowCutState, outputState;
    float lowCutFrequency = 330;
    float lastLowCut = 0;
    float stage1Gain = 10, stage2Gain = 10, stage3Gain = 0;
    float sampleRate = 48000;
    float outputGain = 0;
};

class CBRVHiGainPreampGuitarDSP : public CBRVStagePedal<CHiGainPreampStage> {
public:
    CBRVHiGainPreampGuitarDSP(double sampleRate, int maxBlockSize);

    void UpdateParameters(bool full) override;

    float stage1Gain = 0;
    float stage2Gain = 0;
    float stage3Gain = 0;
    float lowCut = 0;
    float outputGain = 0;
};
