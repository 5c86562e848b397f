#pragma once
#include "core/BiquadFilter.h"
#include "dsp/amp/PreampCurve.h"
#include "dsp/amp/StagePedal.h"

// One channel of the clean preamp: 40 Hz high-pass, first curve, 40 Hz
// high-pass, 2 kHz bright shelf, the inverting second curve after the drive,
// 30 Hz high-pass and the output level. The filters flush subnormals.
class CCleanPreampStage {
public:
    CCleanPreampStage();

    // Ignored unless designable (IsDesignableRate) and new; every filter clears its state.
    void SetSampleRate(float fs);
    // Redesigns the shelf when the gain is new.
    void SetBright(float db);
    void SetDrive(float d) { drive = d; }
    void SetOutputGain(float g) { outputGain = g; }
    void Process(const float* in, float* out, int frames);

    // Small-signal gains 0.2819 and 0.1556.
    static constexpr SaturatingCurve kFirstCurve =
        CubicCurve(-3.931192, -0.66659313, 3.5, 1.0, 0.01403408101, 0.003701060478, 0.2819329931);
    static constexpr SaturatingCurve kSecondCurve =
        CubicCurve(-2.425192775, -0.2077921, 5.0, 1.0, 0.02230833481, 0.00268454653, 0.1555719892);

    float drive = 0;
    float outputGain = 0;
    float sampleRate = 48000;
    float bright = 1.0f;
    CBiquadFilter interStageHighPass, outputHighPass, brightShelf, inputHighPass;

private:
    void DesignFilters();
};

class CBRVCleanPreampGuitarDSP : public CBRVStagePedal<CCleanPreampStage> {
public:
    CBRVCleanPreampGuitarDSP(double sampleRate, int maxBlockSize);

    void UpdateParameters(bool full) override;

    float drive = 0;
    float outputGain = 0;
    float bright = 0;
};
