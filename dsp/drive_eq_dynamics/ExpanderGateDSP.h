#pragma once
#include "core/AtomicFlag.h"
#include "core/ParRelations.h"

#include <cstdint>

// Downward expander: below the threshold the gain falls as a power of the
// distance below it, from 1:1 through 2:1 to a practically closed gate. One
// detector follows the channel with the larger block RMS; the smoothing
// coefficient is re-chosen once per 20-sample window.
class CBRVExpanderGateDSP : public CBRVParRelations {
public:
    CBRVExpanderGateDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override {}

private:
    template <bool kOneToOne>
    bool RunBlock(float** inputs, float** outputs, const float* detector, int frames);
    float Target(float env) const;
    bool HoldOnSilence(float** inputs, float** outputs, int frames);

    float envelopeDecay = 0.01f, envelopeRise = 0.4f;
    float threshold = 0, logThreshold = 0;
    float oneMinusX = 1, exponent = 0;
    float attackCoeff = 1, releaseCoeff = 1;
    float envelope = 0;
    float target = 0, previousTarget = 0;
    float smoothedGain = 0;
    int32_t windowLength = 20;
    float smoothCoeff = 1;
    int32_t windowCounter = 0;
    bool windowChosen = false;

public:
    // Read by the panel on the user-interface thread: in some sample of the
    // last processed block the expander was attenuating.
    brv::AtomicFlag underThreshold;
    brv::AtomicFlag& IsBelowThreshold = underThreshold;
};
