#pragma once
#include "core/AtomicFlag.h"
#include "core/ParRelations.h"

// Compressor: one peak detector for both channels (the larger magnitude), a
// power-law gain above the threshold smoothed with a rise and a fall
// coefficient, and an optional make-up gain derived from threshold and ratio.
class CBRVCompressorDSP : public CBRVParRelations {
public:
    CBRVCompressorDSP(double sampleRate, int maxBlockSize);
    ~CBRVCompressorDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

private:
    float decay = 1;
    float envelope = 0;
    float smoothCoeff = 0, smoothComplement = 1;
    float smoothedGain = 1;
    float riseCoeff = 0, fallCoeff = 0;
    float previousTarget = 0;
    float reciprocalThreshold = 1;
    float exponent = 0;
    float makeUp = 1;
    bool autoGain = false;

public:
    // Read by the panel on the user-interface thread: some sample of the last
    // processed block was above the threshold.
    brv::AtomicFlag overThreshold;
    brv::AtomicFlag& IsAboveThreshold = overThreshold;

private:
    float threshold = 0;
};
