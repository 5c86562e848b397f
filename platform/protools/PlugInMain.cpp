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

#ifdef _WIN32
namespace {
// The handle the host opened the bundle with; null while it is closed.
void* openedInstance = nullptr;
} // namespace

extern "C" BRV_PT_EXPORT ComponentResult WinPlugInOpen(void* moduleInstance)
{
    if (!moduleInstance)
        return kErrNotOpened;
    openedInstance = moduleInstance;
    return kNoErr;
}

extern "C" BRV_PT_EXPORT ComponentResult WinPlugInClose()
{
    const bool wasOpen = openedInstance != nullptr;
    openedInstance = nullptr;
    return wasOpen ? kNoErr : kErrNotOpened;
}

extern "C" BRV_PT_EXPORT NewPlugInFunction _PI_GetRoutineDescriptor()
{
    return &NewPlugIn;
}
#endif
