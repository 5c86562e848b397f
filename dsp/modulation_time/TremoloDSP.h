#pragma once
#include "core/ParRelations.h"
#include "dsp/modulation_time/LFO.h"

// Tremolo: both channels' amplitude follows one oscillator in one of five
// shapes, at a rate in BPM, tapped, or locked to the host tempo by a note value.
class CBRVTremoloDSP : public CBRVParRelations {
public:
    CBRVTremoloDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Restarts the oscillator cycle.
    void Reset() override;

    CLFO lfo;
    float baseGain = 1;   // gain at the centre of the swing
    float depthGain = 0;  // gain change per unit of oscillator output
};
