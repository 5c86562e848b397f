#pragma once
#include "dsp/drive_eq_dynamics/DriveDSP.h"

// QDK - Bass Distortion: the drive engine with the distortion voicing and a mix of the clean input.
class CBRVDistortionBassDSP : public CBRVDriveDSP {
public:
    CBRVDistortionBassDSP(double sampleRate, int maxBlockSize);
};
