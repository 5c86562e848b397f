/*
 * Describes one overdrive pedal as constant tables and passes them to the shared drive engine; no
 * signal code of its own is added.
 */
#include "dsp/drive_eq_dynamics/OverDriveDSP.h"

namespace {

const ParameterSpec kParameters[] = {
    {"Level", "%", 0, 100, 1, 74, kParamLinear},
    {"Color", "%", 0, 100, 1, 45, kParamLinear},
    {"Drive", "%", 0, 100, 1, 80, kParamLinear},
};

// Values stand in the row order of kParameters, so {76, 45, 100} is Level 76, Color 45, Drive 100.
const FactoryPreset kPresets[] = {
    {"Default", {74, 45, 80}},
    {"Full drive", {76, 45, 100}},
    {"Ready to rock", {76, 46, 76}},
    {"Crunch", {78, 48, 42}},
    {"Tube preamp", {94, 40, 13}},
};

const DrivePedalTables kTables = {
    {"YU - Overdrive", "YU", FourCC("yuu1"), kParameters, 3, kPresets, 5},
    // 10 to 65 dB of drive; "Level" -60 to -10 dB.
    {kOverdriveCabinetCurve, true, {5.5, 100}, {5, -600}, false, 1, 0},
};

} // namespace

CBRVOverDriveDSP::CBRVOverDriveDSP(double sampleRate, int maxBlockSize)
    : CBRVDriveDSP(sampleRate, maxBlockSize, kTables)
{
}
