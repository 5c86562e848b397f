/*
 * Creates the "Impact" list parameter and rebuilds the filter sections that split the bass pedals'
 * input.
 */
#include "dsp/modulation_time/Crossover.h"
#include "core/DSPAlgInterface.h"
#include "dsp/modulation_time/Modulation.h"

#include <cmath>

namespace brv {

void AddImpactParameter(CBRVDSPAlgInterface& alg, int position)
{
    alg.parameters[ParamKey(position)] = new CParameter(
        &alg, "Impact", std::vector<std::string>{"Gentle |==== Full", "Gentle ==|== Full", "Gentle ====| Full"},
        0, 2, 1, 0, kParamList);
}

void RebuildCrossover(CBiquadFilter* sections, int count, double sampleRate, int type, float frequency)
{
    for (int i = 0; i < count; ++i) {
        CBiquadFilter& s = sections[i];
        s = CBiquadFilter();
        s.SetSampleRate(float(std::trunc(sampleRate)));
        s.SetType(type);
        // Must precede SetFrequency: if that rejects `frequency`, the section stays on its default
        // design, which by now lies below half the rate.
        KeepDesignBelowHalfRate(s);
        s.SetFrequency(frequency);
    }
}

} // namespace brv
