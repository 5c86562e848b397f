/*
 * Bass version of the tone control pedal, which supplies bass tone stacks to the shared frame.
 */
#pragma once
#include "dsp/amp/ToneControlDSP.h"

class CBRVToneControlBassDSP : public CBRVToneControlDSP {
public:
    CBRVToneControlBassDSP(double sampleRate, int maxBlockSize);

protected:
    CToneStack* NewStack() const override { return new CToneStackBass; }
};
