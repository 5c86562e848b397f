#pragma once
#include "dsp/drive_eq_dynamics/DriveDSP.h"

// YU - Overdrive: the drive engine with the overdrive cabinet curve, the feedback added after
// the clipper and an output level.
class CBRVOverDriveDSP : public CBRVDriveDSP {
public:
    CBRVOverDriveDSP(double sampleRate, int maxBlockSize);
};
