#pragma once
#include "core/ParRelations.h"
#include "dsp/drive_eq_dynamics/DriveEQBand.h"
#include "core/PedalTables.h"

// A gain that rises linearly in dB with a 0..100 % control:
// 10^((slope * percent + offset) / 200), i.e. slope and offset in tenths of a dB.
struct DriveGainLaw {
    double slope, offset;
    double Gain(double percent) const;
};

// What tells the four drive pedals apart.
struct DriveVoicing {
    int cabinetCurve;        // index into kDriveEQCurves
    bool clipBeforeFeedback; // overdrive: the feedback is added after the clipper
    DriveGainLaw drive;      // from the third control
    DriveGainLaw output;     // from the first control ("Level", or each half of "Mix")
    bool mixesCleanSignal;   // bass: the clean input is mixed back in
    double wetScale, dryScale;
};

struct DrivePedalTables {
    PedalTables pedal;
    DriveVoicing voicing;
};

// The shared engine of the distortion and overdrive pedals: drive gain,
// pre-EQ, a hard clipper at +-1 inside a short fractional-delay feedback loop,
// a three-stage Butterworth tone low-pass set by "Color", the output level or
// clean/distorted mix, and the cabinet curve.
class CBRVDriveDSP : public CBRVParRelations {
public:
    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

protected:
    CBRVDriveDSP(double sampleRate, int maxBlockSize, const DrivePedalTables& tables);

    // Set where the processor has the wider registers; a test clears it to
    // run the two-lane path alone.
    bool wideLanes = false;

private:
    // Every state and ring slot before the cabinet a zero.
    bool FrontAtRest() const;
    // The cabinet on +0 in, or zeros out when its states are zeros too.
    void RunCabinetOnSilence(float** outputs, int frames);

    static constexpr int kRingSize = 3;
    static constexpr int kToneStages = 3;

    const DriveVoicing voicing;
    float driveGain = 1, wetGain = 1, dryGain = 0;
    float nearWeight = 1, farWeight = 0;
    int delaySamples = 1;
    // Each channel keeps its own ring and positions, so the loop delay does
    // not depend on how the host splits its blocks.
    int readPosition[2] = {0, 0};
    int writePosition[2] = {0, 0};
    float ring[2][kRingSize] = {};
    // The tone stages share one design; each keeps its own state.
    DriveEQFilter tone[2][kToneStages];
    DriveEQFilter preEQ[2][kDriveEQBandsPerCurve];
    DriveEQFilter cabinet[2][kDriveEQBandsPerCurve];
};
