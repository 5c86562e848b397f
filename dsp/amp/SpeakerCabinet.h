#pragma once
// What the guitar and bass cabinet models share: the section bank with its
// states, gains and sample rate, the model and rate setters, and the peak
// record of their design tables.
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/SpeakerCabinetLanes.h"

#include <algorithm>

// One peak of a cabinet's table: gain in dB, centre in Hz, quality.
struct PeakSpec {
    float gainDb;
    float frequency;
    float q;
};

// A fixed bank of sections with models 0 .. ModelCount-1 and a flat model
// ModelCount. Cabinet supplies DesignModel (the current model at the stored
// rate) and DesignFlat. A new bank is flat at 48000 Hz with zero state and
// volume 0. The owner calls every operation on the audio thread.
template <class Cabinet, int Capacity, unsigned ModelCount>
class CSpeakerCabinetBank {
public:
    static constexpr int kCapacity = Capacity;
    static constexpr unsigned kModelCount = ModelCount;
    static constexpr unsigned kFlatModel = ModelCount;

    // Zeroes the state of every section.
    void ClearState() { std::fill(states, states + Capacity, SectionState{}); }
    // Every section becomes the identity; the state is untouched.
    void ResetSections() { std::fill(sections, sections + Capacity, BiquadSection{}); }
    void SetVolume(float linearGain) { volume = linearGain; }
    // This channel's share of a run of both channels' cascades.
    CabinetLane Lane(const float* input, float* output, float hornGain = 1)
    {
        return {sections, states, input, output, level, volume, hornGain};
    }

    // A new designable rate redesigns the current model and keeps the state.
    void SetSampleRate(float rate)
    {
        if (!IsDesignableRate(rate) || rate == sampleRate)
            return;
        sampleRate = rate;
        Design();
    }

    // A new model clears the state (a click is possible) and designs it;
    // the current model or one past the flat model changes nothing.
    void SetModel(unsigned newModel)
    {
        if (newModel > kFlatModel || newModel == model)
            return;
        ClearState();
        model = newModel;
        Design();
    }

    float sampleRate = 48000;
    unsigned model = ModelCount;
    int sectionCount = 0;   // informative: 20 after every model design
    BiquadSection sections[Capacity];
    SectionState states[Capacity];
    float level = 1;        // input gain of the current model
    float volume = 0;       // output gain

private:
    void Design()
    {
        Cabinet& self = static_cast<Cabinet&>(*this);
        if (model < ModelCount)
            self.DesignModel();
        else
            self.DesignFlat();
    }
};
