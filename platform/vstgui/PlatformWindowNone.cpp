// Builds without a native window back end: frames stay offscreen.
#include "platform/vstgui/PlatformWindow.h"

IPlatformWindow* CreateNativeWindow(void*, const CRect&)
{
    return nullptr;
}
