#pragma once
// Crossover of the bass pedals ("Impact"): one section per channel splits the
// input in front of the effect; the band below the crossover passes dry and
// undelayed. The pedals differ in design, choices and switch-off point.
#include "core/BiquadFilter.h"

#include <cstddef>
#include <cstdint>

class CBRVDSPAlgInterface;

namespace brv {

// Files the three-way "Impact" list of the bass chorus and bass flanger
// (strongest split first, no split last) at `position`.
void AddImpactParameter(CBRVDSPAlgInterface& alg, int position);

// Fresh sections (states 0) of design `type` at the sample rate truncated to
// whole hertz, on `frequency`; one the design rejects leaves its default,
// brought below the rate's limit where it lies past half the rate.
void RebuildCrossover(CBiquadFilter* sections, int count, double sampleRate, int type, float frequency);

template <size_t N>
void RebuildCrossover(CBiquadFilter (&sections)[N], double sampleRate, int type, float frequency)
{
    RebuildCrossover(sections, int(N), sampleRate, type, frequency);
}

// Every section to `frequency`, states kept; one the design rejects (0, or
// half the sample rate and up) leaves the last design in place.
template <size_t N>
void SetCrossover(CBiquadFilter (&sections)[N], float frequency)
{
    for (CBiquadFilter& s : sections)
        s.SetFrequency(frequency);
}

// Crossover of "Impact" choice `choice` (whole part of its value) from the
// pedal's table; any other choice keeps `current`.
template <size_t N>
float ImpactCrossover(int32_t choice, const float (&table)[N], float current)
{
    return choice >= 0 && size_t(choice) < N ? table[choice] : current;
}

} // namespace brv
