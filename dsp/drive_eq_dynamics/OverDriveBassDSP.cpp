/*
 * Supplies the parameters, factory presets and voicing of one bass pedal as constant tables; the
 * constructor hands them to the drive engine, which does all the signal work.
 */
#include "dsp/drive_eq_dynamics/OverDriveBassDSP.h"

namespace {

const ParameterSpec kParameters[] = {
    {"Mix", "%", 0, 100, 1, 74, kParamLinear},
    {"Color", "%", 0, 100, 1, 45, kParamLinear},
    {"Drive", "%", 0, 100, 1, 80, kParamLinear},
};

const FactoryPreset kPresets[] = {
    {"Default", {74, 45, 80}},
    {"Cabinet", {80, 80, 80}},
    {"Light", {45, 80, 50}},
    {"Crunch", {55, 80, 55}},
    {"SuperDrive", {70, 50, 70}},
};

// The counts 3 and 5 must match the rows of kParameters and kPresets.
const DrivePedalTables kTables = {
    {"YUK - Bass Overdrive", "YUK", FourCC("yuk1"), kParameters, 3, kPresets, 5},
    // Distorted part -72 to -22 dB, clean part -4 down to -54 dB.
    {kOverdriveCabinetCurve, true, {5.5, 100}, {10, -600}, true, 0.25, 2},
};

} // namespace

CBRVOverDriveBassDSP::CBRVOverDriveBassDSP(double sampleRate, int maxBlockSize)
    : CBRVDriveDSP(sampleRate, maxBlockSize, kTables)
{
}
