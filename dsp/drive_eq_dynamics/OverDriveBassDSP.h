#pragma once
#include "dsp/drive_eq_dynamics/DriveDSP.h"

// YUK - Bass Overdrive: the drive engine with the overdrive voicing and a mix of the clean input.
class CBRVOverDriveBassDSP : public CBRVDriveDSP {
public:
    CBRVOverDriveBassDSP(double sampleRate, int maxBlockSize);
};
