/*
 * Supplies the parameters, presets and band frequencies of a seven-band bass equalizer as constant
 * tables and passes them to the CBRVGraphicEQDSP constructor.
 */
#include "dsp/drive_eq_dynamics/GraphicEQBassDSP.h"

namespace {

// The band gains stand in the order of the frequencies in kTables; the output level comes last and
// has none.
const ParameterSpec kParameters[] = {
    {"Gain 50 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 120 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 400 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 500 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 800 Hz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 4.5 kHz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Gain 10 kHz", "dB", -18, 18, 0.1, 0, kParamLinear},
    {"Output", "dB", -18, 18, 0.1, 0, kParamLinear},
};

// Eight values each, in the order of kParameters.
const FactoryPreset kPresets[] = {
    {"Default", {0, 0, 0, 0, 0, 0, 0, 0}},
    {"Old School", {9.4f, -6.0f, 5.3f, 10.0f, 6.0f, 2.7f, -4.0f, 0}},
    {"Modern", {5.3f, 0, -5.4f, -10.7f, -4.6f, 2.7f, 10.7f, 0}},
    {"Slap", {4.0f, -0.6f, -8.7f, 8.0f, 1.3f, 8.0f, 14.0f, 0}},
    {"Chaos", {1.3f, 6.7f, -8.7f, 3.3f, 15.3f, -6.6f, 9.3f, -1.0f}},
};

// The counts 8 and 5 must follow the lengths of the two arrays.
const GraphicEQTables kTables = {
    {"MYK - Bass Graphic EQ", "MYK", FourCC("myk1"), kParameters, 8, kPresets, 5},
    {50, 120, 400, 500, 800, 4500, 10000},
};

} // namespace

CBRVGraphicEQBassDSP::CBRVGraphicEQBassDSP(double sampleRate, int maxBlockSize)
    : CBRVGraphicEQDSP(sampleRate, maxBlockSize, kTables)
{
}
