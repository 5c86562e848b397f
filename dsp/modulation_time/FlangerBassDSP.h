#pragma once
#include "core/BiquadFilter.h"
#include "dsp/modulation_time/FlangerDSP.h"

// Bass flanger: the flanger voice behind a second-order high-pass crossover;
// the band below the "Impact" frequency passes dry and at full level. The top
// choice (20 Hz) switches the split off and leaves the plain flanger.
class CBRVFlangerBassDSP : public TSweptDelayDSP<CFlangerCore> {
public:
    CBRVFlangerBassDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;

    float crossover = 400;         // Hz; below 120 the split is off
    CBiquadFilter highPass[2];     // flanged = HP(in), direct = in - flanged; Reset leaves them
};
