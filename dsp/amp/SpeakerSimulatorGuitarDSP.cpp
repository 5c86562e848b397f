#include "dsp/amp/SpeakerSimulatorGuitarDSP.h"

namespace {
const SpeakerSimulatorInfo& GuitarInfo()
{
    static const SpeakerSimulatorInfo info = {
        "VYW - Guitar Speaker Simulator", "VYW", FourCC("vyw1"),
        {"Combo 8 Near", "Combo 8 Far", "Combo 10 Near", "Combo 10 Far", "Combo 12V Near",
         "Combo 12V Far", "Cabinet 112V On Axis", "Cabinet 112V Off Axis", "Cabinet 112V Far",
         "Cabinet 412 On Axis", "Cabinet 412 Off Axis", "Cabinet 412 Far",
         "Cabinet 412V On Axis", "Cabinet 412V Off Axis", "Cabinet 412V Far"},
        // The step is 7 although the values are 0 to 14; only the host's
        // parameter properties see it.
        7, 7,
        {
            // name, Volume (dB), Speaker Type
            {"Default", 0, 7},
            {"Small Combo", 0, 2},
            {"Vintage Combo", 0, 5},
            {"Vintage Cabinet", 0, 13},
            {"Standard Cabinet", 0, 10},
        },
    };
    return info;
}
} // namespace

CBRVSpeakerSimulatorGuitarDSP::CBRVSpeakerSimulatorGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVSpeakerSimulatorDSP(sampleRate, maxBlockSize, GuitarInfo())
{
}
