/*
 * Supplies the fixed data of the guitar equaliser: control ranges, factory settings and band
 * frequencies. The constructor hands them to the shared base class, which does all the filtering
 * and reads the controls by their position here.
 */
#include "dsp/drive_eq_dynamics/GraphicEQGuitarDSP.h"

namespace {

// A control's position is also its band index in the engine, so the seven gains stay in frequency
// order with the output gain eighth.
const ParameterSpec kParameters[] = {
    {"Gain 100 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 200 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 400 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 800 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 1.6 kHz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 3.2 kHz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 6.4 kHz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Output", "dB", -18, 18, 0.1, 0, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {0, 0, 0, 0, 0, 0, 0, 0}},
    {"Guitar Clean", {-6.0f, 3.0f, 3.0f, 0, -4.0f, 3.0f, 9.0f, -2.0f}},
    {"Guitar Hard", {7.3f, 8.7f, 7.0f, -2.6f, 8.0f, 4.0f, -4.6f, -4.0f}},
    {"Brass", {0, 2.6f, -6.6f, 0, 2.6f, 6.0f, 6.5f, -2.0f}},
    {"Loudness", {4.0f, 1.5f, -1.0f, -2.0f, -3.0f, 0, 3.5f, -1.0f}},
    {"Hi-cut", {0, 0, 0, 0, 2.6f, 5.5f, -18.0f, 0}},
    {"Kick", {6.0f, 7.0f, 4.5f, -6.0f, -4.5f, -2.6f, 5.0f, -3.0f}},
};

// The 8 and 7 are the lengths of the two arrays above.
const GraphicEQTables kTables = {
    {"MYW - Guitar Graphic EQ", "MYW", FourCC("myw1"), kParameters, 8, kPresets, 7},
    // The lowest band sits at 85 Hz, below the 100 Hz its control names.
    {85, 200, 400, 800, 1600, 3200, 6400},
};

} // namespace

CBRVGraphicEQGuitarDSP::CBRVGraphicEQGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVGraphicEQDSP(sampleRate, maxBlockSize, kTables)
{
}
