// The entry point of a plug-in module: the only symbols it exports.
#include "platform/vst/AudioEffect.h"

// Windows DLLs export what their module-definition file names, where "main"
// is a second name of the entry point.
#ifdef _WIN32
#define BRV_VST_EXPORT
#else
#define BRV_VST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

BRV_VST_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster)
        return nullptr;
    try {
        // A host that answers 0 speaks no VST at all.
        if (!audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0))
            return nullptr;
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

#ifndef _WIN32
// Older hosts look the entry point up as "main"; C++ keeps that name for the
// program's own main, so the symbol is named through the assembler.
BRV_VST_EXPORT AEffect* VSTPluginMainLegacy(audioMasterCallback audioMaster) __asm__("main");
AEffect* VSTPluginMainLegacy(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
#endif

} // extern "C"
