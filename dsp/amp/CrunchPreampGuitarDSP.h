#pragma once
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/PreampCurve.h"
#include "dsp/amp/StagePedal.h"

// One channel of the crunch preamp: first curve, mid peak, a fixed shaping
// filter, the second curve after the drive, the third curve at a fixed
// inverted gain, 100 Hz high-pass and the output level. Silence enters as a
// tiny offset, and named points flush subnormals.
class CCrunchPreampStage {
public:
    CCrunchPreampStage();

    // Each setter that redesigns redesigns all three sections, keeping the states.
    void SetSampleRate(float fs);
    void SetMidBoost(float db);
    void SetMidFrequency(float hz);
    void SetMidQ(float q);
    void SetInputGain(float g) { inputGain = g; }
    void SetDrive(float d) { drive = d; }
    void SetThirdStageGain(float g) { thirdStageGain = g; }
    void SetOutputGain(float g) { outputGain = g; }
    void Process(const float* in, float* out, int frames);

    static constexpr SaturatingCurve kFirstCurve =
        CubicCurve(-2.939192752, -0.37826452, 3.75, 0.99999911, 0.0234331, 0.0034624, 0.2274823);
    static constexpr SaturatingCurve kSecondCurve =
        CubicCurve(-1.876194887, -0.18074624, 3.75, 0.99999958, 0.0372926, 0.0037454, 0.179489);
    static constexpr SaturatingCurve kThirdCurve = {-3.92348276, -0.5513311, 3.85, 0.99999458,
                                                    0.1964888, 0.0041427, 0.0003329, 0.0007424};

    BiquadSection midFilter, shapeFilter, outputHighPass;
    SectionState midState, shapeState, outputState;
    float drive = 0;
    float inputGain = 0;
    float thirdStageGain = 0;
    float outputGain = 0;
    float midFrequency = 1700;
    float midQ = 0.3f;
    float sampleRate = 48000;
    float midBoost = 1.0f;

private:
    void DesignFilters();
};

class CBRVCrunchPreampGuitarDSP : public CBRVStagePedal<CCrunchPreampStage> {
public:
    CBRVCrunchPreampGuitarDSP(double sampleRate, int maxBlockSize);

    void UpdateParameters(bool full) override;

    float drive = 0;
    float midBoost = 0;
    float outputGain = 0;
};
