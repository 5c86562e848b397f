#pragma once
// The cabinets' section cascades for two channels at once. Each channel does
// the operations of ProcessSection, in the same order, with the same float
// roundings; only the schedule differs: both channels share one register, and
// at each step every section takes a different sample (section k the sample
// k steps behind the input), so the sections' chains overlap instead of
// waiting on each other. The cascade is empty again at the end of a block, so
// the states between blocks are those of a plain loop.
#include "dsp/amp/BiquadSection.h"

// One channel's share of a cabinet run.
struct CabinetLane {
    const BiquadSection* sections;
    SectionState* states;
    const float* input;
    float* output;
    float level;      // input gain, after the silence offset
    float volume;     // output gain
    float hornGain;   // weight of the horn chain's output, where it runs
};

constexpr int kMaxCabinetSections = 32;

// kWidest takes 256-bit registers where the processor has them; kNarrow keeps
// to 128-bit ones (the results are the same).
enum class CabinetLaneWidth { kNarrow, kWidest };

// Runs `speakerSections` sections on level * OffsetExactZero(input); with
// `hornSections` > 0 the next sections filter that output y into h and the
// output is volume * (y + hornGain * h), otherwise volume * y. Both lanes may
// be the same channel (then both compute the same values); input and output
// may be the same buffer. At most kMaxCabinetSections sections in all;
// frames <= 0 does nothing.
void RunCabinetLanes(const CabinetLane& left, const CabinetLane& right, int speakerSections,
                     int hornSections, int frames, CabinetLaneWidth width = CabinetLaneWidth::kWidest);
