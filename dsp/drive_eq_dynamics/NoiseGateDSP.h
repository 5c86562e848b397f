#pragma once
#include "core/AtomicFlag.h"
#include "core/ParRelations.h"

#include <cstdint>

// Noise gate: a smoothed power detector against the squared threshold; the
// gain moves towards open (1) or practically closed (1e-7). "Learn" measures
// the input for one second and sets the threshold to the peak it found.
class CBRVNoiseGateDSP : public CBRVParRelations {
public:
    CBRVNoiseGateDSP(double sampleRate, int maxBlockSize);
    ~CBRVNoiseGateDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

private:
    float detectorCoeff = 0, detectorComplement = 1;
    float envelope = 0;
    float smoothCoeff = 0, smoothComplement = 1;
    float gain = 0;
    float openCoeff = 0, closeCoeff = 0;
    float previousTarget = 0;
    float squaredThreshold = 0;

public:
    // Read by the panel on the user-interface thread: the gain after the last
    // processed frame is below 0.001.
    brv::AtomicFlag gateClosed;
    brv::AtomicFlag& IsGateClosed = gateClosed;
    // Read by the panel: a level measurement is running.
    brv::AtomicFlag measuringInput;
    brv::AtomicFlag& IsLearning = measuringInput;

private:
    int32_t measureCount = 0;
    float measuredPeak = 0;

public:
    // Raised when a measurement has written "Threshold Level" and "Learn";
    // the host adapters push both to the host after the block and clear it.
    brv::AtomicFlag learnedValuesPending;
    brv::AtomicFlag& learnPending = learnedValuesPending;

private:
    void MeasureStep(float power);
};
