/*
 * Supplies the names, speaker list and presets that turn the shared speaker simulator into the
 * bass pedal.
 */
#include "dsp/amp/SpeakerSimulatorBassDSP.h"

namespace {
const SpeakerSimulatorInfo& BassInfo()
{
    // Built on the first call and kept for the rest of the program. The last number of a preset
    // indexes the label list, so Default's 2 selects "210 Off Axis".
    static const SpeakerSimulatorInfo info = {
        "VYK - Bass Speaker Simulator", "VYK", FourCC("vyk1"),
        {"210 On Axis", "210 On Axis + Horn", "210 Off Axis", "210 Off Axis + Horn", "210 Far",
         "210 Far + Horn"},
        1, 2,
        {
            // name, Volume (dB), Speaker Type
            {"Default", 0, 2},
            {"On Axis", 0, 0},
            {"On Axis H", 0, 1},
            {"Off Axis", 0, 2},
            {"Off Axis H", 0, 3},
            {"Far", 0, 4},
            {"Far H", 0, 5},
        },
    };
    return info;
}
} // namespace

CBRVSpeakerSimulatorBassDSP::CBRVSpeakerSimulatorBassDSP(double sampleRate, int maxBlockSize)
    : CBRVSpeakerSimulatorDSP(sampleRate, maxBlockSize, BassInfo())
{
}
