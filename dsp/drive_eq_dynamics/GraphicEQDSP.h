#pragma once
#include "core/ParRelations.h"
#include "core/PedalTables.h"

constexpr int kGraphicEQBands = 7;

struct GraphicEQTables {
    PedalTables pedal;                       // seven band gains, then "Output"
    float bandFrequencies[kGraphicEQBands];  // six peaks, then the high shelf
};

// The shared engine of the graphic equalisers: per channel a cascade of six
// peaking sections and a second-order high shelf, one per band, with every
// section's b0 and the output gain folded into one gain after the cascade.
// A band at exactly 0 dB is left out.
class CBRVGraphicEQDSP : public CBRVParRelations {
public:
    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

protected:
    CBRVGraphicEQDSP(double sampleRate, int maxBlockSize, const GraphicEQTables& tables);

private:
    float bandFrequencies[kGraphicEQBands];
    // Per band: b1/b0, b2/b0, a1, a2.
    float bandCoefficients[kGraphicEQBands][4] = {};
    float totalGain = 1.0f;
    int activeBands[kGraphicEQBands] = {};
    int activeCount = 0;
    // Per channel and band: s0, s1. An inactive band keeps its words.
    float channelState[2][kGraphicEQBands][2] = {};
};
