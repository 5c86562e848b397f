#pragma once
#include "core/BiquadFilter.h"
#include "core/ParRelations.h"
#include "dsp/modulation_time/LFO.h"
#include "dsp/modulation_time/PhaserChain.h"

// Bass phaser: the phaser's chain behind a first-order high-pass crossover;
// the band below the "Impact" frequency passes unprocessed. The top choice
// (20 Hz) switches the split off and leaves the plain phaser.
class CBRVPhaserBassDSP : public CBRVParRelations {
public:
    CBRVPhaserBassDSP(double sampleRate, int maxBlockSize);
    ~CBRVPhaserBassDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Clears the four filters, restarts the sweep, clears the chain.
    void Reset() override;

    float crossover = 400;          // Hz; 20 switches the split off
    CBiquadFilter inputFilter[2];   // split each input: high = HP(in), low = in - high
    CBiquadFilter outputFilter[2];  // high-pass of the chain output
    float dryGain = 1;
    float wetGain = 0;
    CLFO lfo;
    CPhaserChain chain;
};
