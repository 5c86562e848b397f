#pragma once
#include "dsp/drive_eq_dynamics/GraphicEQDSP.h"

// MYW - Guitar Graphic EQ: seven guitar bands of -18 to +18 dB and an output gain.
class CBRVGraphicEQGuitarDSP : public CBRVGraphicEQDSP {
public:
    CBRVGraphicEQGuitarDSP(double sampleRate, int maxBlockSize);
};
