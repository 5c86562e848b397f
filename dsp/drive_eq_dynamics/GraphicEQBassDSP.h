#pragma once
#include "dsp/drive_eq_dynamics/GraphicEQDSP.h"

// MYK - Bass Graphic EQ: seven bass bands of -18 to +18 dB and an output gain.
class CBRVGraphicEQBassDSP : public CBRVGraphicEQDSP {
public:
    CBRVGraphicEQBassDSP(double sampleRate, int maxBlockSize);
};
