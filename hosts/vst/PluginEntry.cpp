// The factory of one plug-in module, compiled once per pedal with
// BRV_PEDAL_CLASS, BRV_PEDAL_HEADER and BRV_EFFECT_ID.
#include "hosts/vst/OmniPlugIn.h"

#include BRV_PEDAL_HEADER

namespace {

CBRVDSPAlgInterface* CreatePedal(double sampleRate, int maxBlockSize)
{
    return new BRV_PEDAL_CLASS(sampleRate, maxBlockSize);
}

} // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    static const BRVPedalFactory pedal = {BRV_EFFECT_ID, CreatePedal};
    return new CBRVOmniPlugIn(audioMaster, CBRVOmniPlugIn::ReadPrivateInstall(), pedal);
}
