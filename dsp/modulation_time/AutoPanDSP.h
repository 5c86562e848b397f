#pragma once
#include "core/ParRelations.h"
#include "dsp/modulation_time/LFO.h"

// Auto pan: one oscillator moves the signal between left and right around an
// adjustable centre; the two gains always add up to 2.
class CBRVAutoPanDSP : public CBRVParRelations {
public:
    CBRVAutoPanDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Restarts the oscillator cycle.
    void Reset() override;

    // Set: each input keeps its side and is weighted. Clear: the inputs are
    // summed to mono and the sum is panned. Nothing in the pedal changes it.
    bool stereoMode = false;
    CLFO lfo;
    float baseGain = 1;   // left gain at the centre of the swing
    float swingGain = 0;  // left gain change per unit of oscillator output
};
