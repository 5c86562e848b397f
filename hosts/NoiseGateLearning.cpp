/*
 * Hands the values a noise gate has learned to the host as parameter changes, with the gate's
 * pending flag marking that there is something to send.
 */
#include "hosts/NoiseGateLearning.h"

#include "core/PlugInInterface.h"
#include "dsp/drive_eq_dynamics/NoiseGateDSP.h"

namespace {
constexpr int kNoiseGateEffectId = 105;
}

void SendNoiseGateLearning(CBRVPlugInInterface& host)
{
    // Effect id 105 is the noise gate in every build, so the cast is exact.
    if (host.currentEffectId != kNoiseGateEffectId || !host.currentAlgorithm)
        return;
    auto* gate = static_cast<CBRVNoiseGateDSP*>(host.currentAlgorithm);
    if (!gate->learnedValuesPending)
        return;
    const CParameter* threshold = gate->GetParameter(ParamKey(0));
    const CParameter* learn = gate->GetParameter(ParamKey(3));
    // The normalised value is sent, not the one in the parameter's own units.
    if (threshold)
        host.SetParameterAutomated(ParamKey(0), float(threshold->normalizedValue));
    if (learn)
        host.SetParameterAutomated(ParamKey(3), float(learn->normalizedValue));
    // Cleared once both values are sent, so the next block does not repeat them.
    gate->learnedValuesPending = false;
}
