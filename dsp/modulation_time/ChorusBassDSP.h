#pragma once
#include "core/BiquadFilter.h"
#include "dsp/modulation_time/ChorusDSP.h"

// Bass chorus: the chorus voice behind a first-order low-pass crossover; the
// band below the "Impact" frequency passes dry, undelayed and centred. The
// top choice switches the split off and leaves the plain chorus.
class CBRVChorusBassDSP : public TSweptDelayDSP<CChorusCore> {
public:
    CBRVChorusBassDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;

    float crossover = 150;         // Hz; below 120 the split is off
    CBiquadFilter lowPass[2];      // low = LP(in), high = in - low; Reset leaves them
};
