#pragma once
#include "core/ParRelations.h"
#include "dsp/modulation_time/LFO.h"
#include "dsp/modulation_time/PhaserChain.h"

// Phaser: each channel through six swept allpass stages with feedback, mixed
// with the dry signal so that the phase differences become moving notches.
class CBRVPhaserDSP : public CBRVParRelations {
public:
    CBRVPhaserDSP(double sampleRate, int maxBlockSize);
    ~CBRVPhaserDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Restarts the sweep and clears the stages and feedback memories.
    void Reset() override;

    float dryGain = 1;
    float wetGain = 0;
    CLFO lfo;
    CPhaserChain chain;
};
