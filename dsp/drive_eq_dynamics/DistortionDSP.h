#pragma once
#include "dsp/drive_eq_dynamics/DriveDSP.h"

// QD - Distortion: the drive engine with the distortion cabinet curve, the feedback added
// before the clipper and an output level.
class CBRVDistortionDSP : public CBRVDriveDSP {
public:
    CBRVDistortionDSP(double sampleRate, int maxBlockSize);
};
