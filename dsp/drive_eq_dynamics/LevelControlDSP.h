#pragma once
#include "core/AtomicFlag.h"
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

    // For the panel's meters on the user-interface thread: the linear peaks
    // of the last processed block, input left and right, then output left
    // and right. False, and nothing written, before the first block.
    bool GetMeterPeaks(float peaks[4]) const;

private:
    // Copies of the block's peaks that the panel may read while the next
    // block runs; the host's own peak arrays are not shared with it.
    void PublishPeaks(const float* inputPeaks, const float* outputPeaks);
    brv::RelaxedAtomic<float> meterPeaks[4];
    brv::AtomicFlag meterPeaksReady;

    float a = 1;        // share of the left input in the left output
    float b = 1;        // share of the right input in the right output
    bool wide = false;
    float g = 1;        // linear gain, 0 when muted
};
