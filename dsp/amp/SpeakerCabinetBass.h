#pragma once
#include "dsp/amp/SpeakerCabinet.h"

// A miked bass cabinet: 6 models built from 3 speaker chains (slots 0-19) and
// 2 horn chains (slots 20-30); the horn chain filters the speaker chain's
// output and is mixed back onto it. Model 6 is flat. One object per mono
// channel.
class CSpeakerCabinetBass : public CSpeakerCabinetBank<CSpeakerCabinetBass, 31, 6> {
public:
    static constexpr int kSpeakerSections = 20;
    static constexpr int kHornSections = 11;

    // Model 1 at 48000 Hz, zero state, volume 0 (silent until SetVolume).
    CSpeakerCabinetBass();

    // In place allowed; frames <= 0 does nothing.
    void Process(const float* input, float* output, int frames);
    // Both channels' cabinets over one block, each as its own Process would.
    static void ProcessStereo(CSpeakerCabinetBass& left, CSpeakerCabinetBass& right,
                              const float* leftIn, const float* rightIn, float* leftOut,
                              float* rightOut, int frames);

    int hornSections = 0;   // 0 or kHornSections: whether the horn chain runs
    float hornGain = 1.4f;

private:
    friend class CSpeakerCabinetBank<CSpeakerCabinetBass, 31, 6>;
    void DesignModel();
    void DesignFlat();
};
