#pragma once
#include "core/ParRelations.h"

// Level control: a gain in dB (muted at the bottom of its range) and an
// independent pan for each input channel; "Wide" mixes each output with a
// negative share of the other channel.
class CBRVLevelControlDSP : public CBRVParRelations {
public:
    CBRVLevelControlDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override {}

private:
    float a = 1;        // share of the left input in the left output
    float b = 1;        // share of the right input in the right output
    bool wide = false;
    float g = 1;        // linear gain, 0 when muted
};
