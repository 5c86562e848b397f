/*
 * Guitar version of the tone control pedal, which supplies guitar tone stacks to the shared frame.
 */
#pragma once
#include "dsp/amp/ToneControlDSP.h"

class CBRVToneControlGuitarDSP : public CBRVToneControlDSP {
public:
    CBRVToneControlGuitarDSP(double sampleRate, int maxBlockSize);

protected:
    CToneStack* NewStack() const override { return new CToneStackGuitar; }
};
