/*
 * Runs one cabinet per channel behind two parameters, volume and speaker type. The constructor
 * registers parameters and presets, loads the default preset and asks for a full update, which
 * creates the cabinets; other updates just pass model and gain to them. Process first lets the
 * base class take over the block, then either copies the input through at unsupported rates or
 * filters both channels together.
 */
#include "dsp/amp/SpeakerSimulatorDSP.h"

#include "dsp/amp/SpeakerCabinetBass.h"
#include "dsp/amp/SpeakerCabinetGuitar.h"
#include "dsp/amp/StagePedal.h"

#include <cmath>

template <class Cabinet>
CBRVSpeakerSimulatorDSP<Cabinet>::CBRVSpeakerSimulatorDSP(double sampleRate, int maxBlockSize,
                                                          const SpeakerSimulatorInfo& info)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = info.longName;
    shortName = info.shortName;
    fourCharId = info.fourCharId;
    for (const auto& p : info.presets)
        AddPreset(new CPresetRecord(p.name, {p.volumeDb, p.speakerType}, true));
    parameters[ParamKey(0)] = new CParameter(this, "Volume", "dB", -40, 20, 0.5, 0, kParamLinear);
    parameters[ParamKey(1)] =
        new CParameter(this, "Speaker Type", info.speakerLabels, 0,
                       double(info.speakerLabels.size() - 1), info.speakerStep,
                       info.speakerDefault, kParamList);
    // The preset is loaded first so that the update works from its values; the update must be a
    // full one because that is what creates the cabinets.
    LoadPresetByName("Default");
    UpdateParameters(true);
}

template <class Cabinet>
void CBRVSpeakerSimulatorDSP<Cabinet>::UpdateParameters(bool full)
{
    const double volumeDb = GetParameter(ParamKey(0))->GetValue();
    const double speakerType = GetParameter(ParamKey(1))->GetValue();
    if (full) {
        // New cabinets: the state restarts and the designs follow the rate.
        Renew(leftCabinet);
        Renew(rightCabinet);
        // A renewed cabinet is default-constructed and has lost its rate, model and volume. The
        // rate is set here, the other two below on every update.
        leftCabinet->SetSampleRate(float(sampleRate));
        rightCabinet->SetSampleRate(float(sampleRate));
        wrongSampleRate = sampleRate < kLowestSampleRate;
        Reset();
        fullUpdateNeeded = false;
    }
    // Decibels to a linear factor: 20 dB gives 10, -40 dB gives 0.01.
    volumeGain = float(std::pow(10.0, volumeDb / 20.0));
    leftCabinet->SetModel(unsigned(int(speakerType)));
    rightCabinet->SetModel(unsigned(int(speakerType)));
    leftCabinet->SetVolume(volumeGain);
    rightCabinet->SetVolume(volumeGain);
    parametersChanged = false;
}

template <class Cabinet>
void CBRVSpeakerSimulatorDSP<Cabinet>::Process(float** inputs, float** outputs, float* inputPeaks,
                                               float* outputPeaks, int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    if (wrongSampleRate) {
        CopyThrough(inputs, outputs, inputPeaks, outputPeaks, frames);
        return;
    }
    // Measured before filtering, since the output may overwrite the input.
    MeasurePeaks(inputs, frames, inputPeaks);
    Cabinet::ProcessStereo(*leftCabinet, *rightCabinet, inputs[0], inputs[1], outputs[0], outputs[1],
                           frames);
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}

// The member bodies live in this source file, so a pedal with another cabinet class needs its own
// instantiation line or it will not link.
template class CBRVSpeakerSimulatorDSP<CSpeakerCabinetGuitar>;
template class CBRVSpeakerSimulatorDSP<CSpeakerCabinetBass>;
