#pragma once
#include "core/ParRelations.h"
#include "dsp/modulation_time/LFO.h"
#include "dsp/modulation_time/WahFilter.h"

// Auto wah: a band-pass swept by an oscillator around "Center". An envelope
// follower gates the sweep: mode "A" sweeps while the input is quieter than
// "Sensitivity" and settles at the centre while it is louder; mode "B" the
// other way round.
class CBRVAutoWahDSP : public CBRVParRelations {
public:
    CBRVAutoWahDSP(double sampleRate, int maxBlockSize);
    ~CBRVAutoWahDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Clears the filter, the envelope and the gate; the sweep keeps its phase.
    void Reset() override;

private:
    template <bool kModeB>
    void Run(float** in, float** out, int frames);

public:
    CLFO lfo;                     // parabolic sine, read directly
    float envelopeCoeff = 0, envelopeKeep = 1;
    float envelope = 0;           // smoothed power of the louder channel
    float smoothCoeff = 0, smoothKeep = 1;   // attack or release in force
    float gateLevel = 0;          // smoothed gate, 0..1
    float attackCoeff = 0, releaseCoeff = 0;
    float previousGate = 0;       // last gate value (1 or 1e-7)
    CWahFilter filter;
    bool modeB = false;
    float wetGain = 0, dryGain = 0;
    float threshold = 1;          // mean-square level
    float sweepBase = 0, sweepQuarter = 0;   // f = base + (1 + m) x quarter
    float bandwidthFactor = 0;    // pi / (5.2 x rate): bandwidth = f / 5.2
    float angleFactor = 0;        // 2 pi / rate
};
