/*
 * Gives the shared drive engine its tables for a pedal without a clean signal path; all processing
 * stays in the base class.
 */
#include "dsp/drive_eq_dynamics/DistortionDSP.h"

namespace {

// The order is fixed: the engine reads output gain, tone corner and drive by position.
const ParameterSpec kParameters[] = {
    {"Level", "%", 0, 100, 1, 69, kParamLinear},
    {"Color", "%", 0, 100, 1, 45, kParamLinear},
    {"Distortion", "%", 0, 100, 1, 90, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {69, 45, 90}},
    {"Razor", {60, 78, 100}},
    {"Lead", {71, 45, 100}},
    {"Heavy Metal", {66, 51, 90}},
    {"Blues", {76, 65, 16}},
};

// Distortion at 90 gives (4 * 90 + 200) / 10 = 56 dB of drive.
const DrivePedalTables kTables = {
    {"QD - Distortion", "QD", FourCC("qdu1"), kParameters, 3, kPresets, 5},
    // 20 to 60 dB of drive; "Level" -40 to -15 dB.
    {kDistortionCabinetCurve, false, {4, 200}, {2.5, -400}, false, 1, 0},
};

} // namespace

CBRVDistortionDSP::CBRVDistortionDSP(double sampleRate, int maxBlockSize)
    : CBRVDriveDSP(sampleRate, maxBlockSize, kTables)
{
}
