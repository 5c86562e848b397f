/*
 * Builds the cabinet's filter cascade from fixed tables and runs audio through it. A model number
 * selects a speaker chain and possibly a horn chain, and the base class's model and rate setters
 * call the design methods here, which rewrite the sections and the horn count. Processing only
 * reads that design and advances the filter states, so a change made between two blocks takes
 * effect from the next one.
 */
#include "dsp/amp/SpeakerCabinetBass.h"

namespace {

// A second-order Butterworth band-limiting section.
struct BandSpec {
    bool highPass;
    float frequency;
};

// A chain fills consecutive slots: its band sections first, then its peaks.
// Unused entries stay zero.
struct ChainSpec {
    // A frequency of 0 ends the list, so entries must be contiguous: the horns' three bands leave
    // the fourth at 0.
    BandSpec bands[4];
    PeakSpec peaks[16];
};

const ChainSpec kSpeakers[] = {
    // on axis
    {{{true, 60}, {false, 4700}, {true, 70}, {false, 5300}},
     {{-3, 240, 2}, {-9, 460, 14}, {-8, 630, 9}, {-8, 800, 12}, {-9, 1000, 9},
      {-4, 1500, 8}, {-9, 2200, 25}, {-13, 3220, 23}, {-9.5, 3800, 6}, {5.5, 4600, 14},
      {-8, 5450, 34}, {-32, 6800, 32}, {-16, 8500, 14}, {-11, 6100, 54}, {-8, 11500, 5},
      {3, 2500, 13}}},
    // off axis
    {{{true, 60}, {false, 4500}, {true, 50}, {false, 4600}},
     {{-2.5, 240, 2}, {-7.5, 460, 12}, {-7, 630, 3}, {-5, 1000, 12}, {-8, 1550, 6},
      {-8, 1900, 18}, {3, 2150, 23}, {-11, 2400, 25}, {-23, 3000, 26}, {-11.5, 3600, 14},
      {-19, 4400, 44}, {-18, 4800, 82}, {-27, 5700, 14}, {-16, 7500, 13}, {-18, 8500, 55},
      {-10, 11500, 13}}},
    // far
    {{{true, 60}, {false, 4500}, {true, 50}, {false, 4900}},
     {{-5.5, 80, 9}, {-5.5, 300, 2}, {-7, 460, 18}, {-4, 660, 9}, {-10, 1050, 19},
      {-5, 1570, 10}, {-18, 2200, 25}, {-14, 3200, 26}, {-15.5, 4100, 14}, {-31, 5700, 38},
      {-24, 7300, 26}, {-6, 2600, 11}, {-17, 8600, 43}, {-9, 11300, 25}, {-7, 3500, 28},
      {-8, 840, 15}}},
};

const ChainSpec kHorns[] = {
    // horn 1
    {{{true, 1700}, {false, 10000}, {true, 1600}},
     {{4, 1500, 5}, {-6.5, 2550, 7}, {-7, 3150, 18}, {-9, 7000, 3}, {-18, 10300, 55},
      {-10, 12100, 15}, {-15, 15500, 13}, {-14, 18000, 14}}},
    // horn 2
    {{{true, 1500}, {false, 10000}, {true, 1600}},
     {{6, 2000, 15}, {-13, 2500, 8}, {-9, 3350, 13}, {-4, 8500, 9}, {-3.5, 6200, 11},
      {-7, 13500, 9}, {-5, 11000, 13}, {-14, 16300, 44}}},
};

constexpr int kNoHorn = -1;

struct BassModelSpec {
    int speaker;
    int horn;
};

// Indexed by model number; model 5, {2, 1}, joins the third speaker chain to the second horn
// chain.
const BassModelSpec kModels[CSpeakerCabinetBass::kModelCount] = {
    {0, kNoHorn},   // "210 On Axis"
    {0, 0},         // "210 On Axis + Horn"
    {1, kNoHorn},   // "210 Off Axis"
    {1, 0},         // "210 Off Axis + Horn"
    {2, kNoHorn},   // "210 Far"
    {2, 1},         // "210 Far + Horn"
};

// Writes one section per used entry from slot onward, without a bounds check, so a chain must fit
// its range. A speaker chain takes 4 + 16 = 20 slots, a horn chain 3 + 8 = 11.
void DesignChain(const ChainSpec& chain, float sampleRate, BiquadSection* slot)
{
    for (const BandSpec& b : chain.bands) {
        if (b.frequency == 0)
            break;
        if (b.highPass)
            designButterworthHighPassSection(b.frequency, sampleRate, slot++);
        else
            designButterworthLowPassSection(b.frequency, sampleRate, slot++);
    }
    for (const PeakSpec& p : chain.peaks) {
        // Quality marks the end, not gain.
        if (p.q == 0)
            break;
        designPeakingSection(p.gainDb, p.frequency, p.q, sampleRate, slot++);
    }
}

} // namespace

// Member initialisers run before this body, so the horn count of 11 set by the design survives.
CSpeakerCabinetBass::CSpeakerCabinetBass()
{
    // From flat to model 1.
    SetModel(1);
}

void CSpeakerCabinetBass::DesignFlat()
{
    ResetSections();
    // The flat model runs no horn, whatever model came before.
    hornSections = 0;
}

void CSpeakerCabinetBass::DesignModel()
{
    const BassModelSpec& m = kModels[model];
    sectionCount = kSpeakerSections;
    // Without a horn, slots 20-30 stay at the identity and are not run.
    hornSections = m.horn == kNoHorn ? 0 : kHornSections;
    ResetSections();
    level = 1.0f;
    DesignChain(kSpeakers[m.speaker], sampleRate, sections);
    if (m.horn != kNoHorn)
        DesignChain(kHorns[m.horn], sampleRate, sections + kSpeakerSections);
}

void CSpeakerCabinetBass::Process(const float* input, float* output, int frames)
{
    // Both lanes the same channel: they compute the same values.
    ProcessStereo(*this, *this, input, input, output, output, frames);
}

void CSpeakerCabinetBass::ProcessStereo(CSpeakerCabinetBass& left, CSpeakerCabinetBass& right,
                                        const float* leftIn, const float* rightIn, float* leftOut,
                                        float* rightOut, int frames)
{
    // Both lanes must run equally many sections, so model 0 (no horn) beside model 1 (11 horn
    // sections) is processed one channel at a time. Process passes one object twice, so its counts
    // match and the recursion ends there.
    if (left.hornSections != right.hornSections) {
        left.Process(leftIn, leftOut, frames);
        right.Process(rightIn, rightOut, frames);
        return;
    }
    // The counts are equal here, so the left one serves both; horn gains may differ.
    RunCabinetLanes(left.Lane(leftIn, leftOut, left.hornGain), right.Lane(rightIn, rightOut, right.hornGain),
                    kSpeakerSections, left.hornSections, frames);
}
