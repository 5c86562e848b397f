#pragma once
#include "dsp/amp/SpeakerCabinetGuitar.h"
#include "dsp/amp/SpeakerSimulatorDSP.h"

// Guitar speaker simulator: the 15 guitar cabinet models behind an amp.
class CBRVSpeakerSimulatorGuitarDSP : public CBRVSpeakerSimulatorDSP<CSpeakerCabinetGuitar> {
public:
    CBRVSpeakerSimulatorGuitarDSP(double sampleRate, int maxBlockSize);
};
