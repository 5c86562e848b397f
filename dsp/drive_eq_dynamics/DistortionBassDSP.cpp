/*
 * Feeds the shared drive engine the tables that make it a bass pedal; the constructor only passes
 * them on to the base class.
 */
#include "dsp/drive_eq_dynamics/DistortionBassDSP.h"

namespace {

const ParameterSpec kParameters[] = {
    {"Mix", "%", 0, 100, 1, 69, kParamLinear},
    {"Color", "%", 0, 100, 1, 45, kParamLinear},
    {"Distortion", "%", 0, 100, 1, 90, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {69, 45, 90}},
    {"Cabinet", {90, 90, 90}},
    {"Light", {40, 90, 35}},
    {"50:50 Mix", {50, 50, 50}},
    {"Super Distortion", {70, 75, 75}},
};

// At Mix 69 the distorted part is already at its full -29 dB, while the clean part uses 100 - 69 =
// 31 and sits near -15 dB.
const DrivePedalTables kTables = {
    {"QDK - Bass Distortion", "QDK", FourCC("qdk1"), kParameters, 3, kPresets, 5},
    // Distorted part -54 to -29 dB, clean part -5.5 down to -30.5 dB.
    {kDistortionCabinetCurve, false, {4, 200}, {5, -400}, true, 1.0 / 5.0, 3},
};

} // namespace

CBRVDistortionBassDSP::CBRVDistortionBassDSP(double sampleRate, int maxBlockSize)
    : CBRVDriveDSP(sampleRate, maxBlockSize, kTables)
{
}
