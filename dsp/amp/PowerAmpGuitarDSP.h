#pragma once
#include "core/BiquadFilter.h"
#include "core/ParRelations.h"
#include "dsp/amp/CurveTables.h"
#include "dsp/amp/StagePedal.h"

#include <cstdint>
#include <memory>

// One channel of the guitar power amp: drive, presence peak, DC blocker,
// phase splitter into two push-pull halves, a tube curve per half and the
// soft-clipped difference.
class CPowerAmpChannel {
public:
    // A biquad in transposed direct form II with the gain at the input; the
    // coefficients come from a CBiquadFilter used as a designer.
    struct Section {
        BiquadCoefficients c{0, 0, 0, 0, 1};
        float s1 = 0, s2 = 0;
        void Reset() { s1 = s2 = 0; }
    };

    CPowerAmpChannel();

    void SetSampleRate(float fs);
    void SetType(uint32_t type);
    void SetOutputLevel(float level);
    void SetOutputDrive(float drive);
    void SetPresence(float p);
    void SetVolume(float percent);
    void Reset();
    // Both channels of a block, each with its own settings and states.
    static void ProcessStereo(CPowerAmpChannel& left, CPowerAmpChannel& right, const float* inL, const float* inR,
                              float* outL, float* outR, int frames);

    static float DrivePolynomial(float d);
    static double OutputCurve(double v);

    float driveGain = 0;
    float levelSetting = 0;
    float makeupGain = 0;
    float presence = 0;
    uint32_t ampType = 0;
    float sampleRate = 48000;
    float outputDrive = 1.0f;
    float clipperScale = 0.5076357f;
    float typeGain = 1.0f;
    CBiquadFilter presenceFilter, inputHighPass, pushHighPass, pullHighPass;
    const CurveRow* tubeCurve = kTubeEL34Rows;
    Section presenceSection, inputSection, pushSection, pullSection;

private:
    void DesignFilters();
    void CopyCoefficients();
    void UpdateOutputStage();
};

class CBRVPowerAmpGuitarDSP : public CBRVParRelations {
public:
    CBRVPowerAmpGuitarDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

    float volumeSetting = 50;
    float presenceSetting = 0.5f;
    std::unique_ptr<CPowerAmpChannel> leftChannel, rightChannel;
};
