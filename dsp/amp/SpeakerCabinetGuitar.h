#pragma once
#include "dsp/amp/SpeakerCabinet.h"

// A miked guitar cabinet: 15 models, each a cascade of 20 sections designed
// from a fixed table at the cabinet's sample rate, plus an input level; model
// 15 is flat. One object per mono channel.
class CSpeakerCabinetGuitar : public CSpeakerCabinetBank<CSpeakerCabinetGuitar, 20, 15> {
public:
    // Model 1 at 48000 Hz, zero state, volume 0 (silent until SetVolume).
    CSpeakerCabinetGuitar();

    // In place allowed; frames <= 0 does nothing.
    void Process(const float* input, float* output, int frames);
    // Both channels' cabinets over one block, each as its own Process would.
    static void ProcessStereo(CSpeakerCabinetGuitar& left, CSpeakerCabinetGuitar& right,
                              const float* leftIn, const float* rightIn, float* leftOut,
                              float* rightOut, int frames);

private:
    friend class CSpeakerCabinetBank<CSpeakerCabinetGuitar, 20, 15>;
    void DesignModel();
    void DesignFlat();
};
