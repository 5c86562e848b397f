#pragma once
#include "dsp/amp/SpeakerCabinetBass.h"
#include "dsp/amp/SpeakerSimulatorDSP.h"

// Bass speaker simulator: the 6 bass cabinet models, with or without horn.
class CBRVSpeakerSimulatorBassDSP : public CBRVSpeakerSimulatorDSP<CSpeakerCabinetBass> {
public:
    CBRVSpeakerSimulatorBassDSP(double sampleRate, int maxBlockSize);
};
