// The bundle's exports. Compiled into the bundle itself, so that they are
// the only symbols it shows.
#include "platform/protools/EffectSDK.h"

#define BRV_PT_EXPORT __attribute__((visibility("default")))

extern "C" BRV_PT_EXPORT ComponentResult NewPlugIn(CEffectGroup** group)
{
    if (!group)
        return kErrNoGroup;
    *group = nullptr;
    CEffectGroup* made = createEffectGroup();
    if (!made)
        return kErrNoGroup;
    made->initialize();
    *group = made;
    return kNoErr;
}

extern "C" BRV_PT_EXPORT void DeletePlugIn(CEffectGroup* group)
{
    delete group;
}
