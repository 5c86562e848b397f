/*
 * Builds the pedal list once, on the first call, by expanding the generated entries into factory
 * lambdas.
 */
#include "tests/kit/registry.h"

#include "brv_pedal_includes.inc"

namespace kit {

const std::vector<PedalInfo>& RegisteredPedals()
{
    static const std::vector<PedalInfo> pedals = {
#define BRV_PEDAL(id, name, Class) \
    {id, #name, [](double rate, int block) -> CBRVDSPAlgInterface* { return new Class(rate, block); }},
#include "brv_pedals.inc"
#undef BRV_PEDAL
    };
    return pedals;
}

std::unique_ptr<CBRVDSPAlgInterface> Create(const PedalInfo& info, double rate, int block)
{
    // The factory returns a raw pointer from new, so ownership is taken here at once.
    std::unique_ptr<CBRVDSPAlgInterface> alg(info.create(rate, block));
    alg->fullUpdateNeeded = true;
    return alg;
}

} // namespace kit
