#include "platform/vstgui/PlatformWindow.h"

#include <atomic>

namespace {

// Editors of several plug-in instances may open on different threads.
std::atomic<PlatformWindowFactory> gFactory{nullptr};

} // namespace

IPlatformWindow* CreatePlatformWindow(void* parent, const CRect& size)
{
    PlatformWindowFactory factory = gFactory.load();
    return factory ? factory(parent, size) : CreateNativeWindow(parent, size);
}

PlatformWindowFactory SetPlatformWindowFactory(PlatformWindowFactory factory)
{
    return gFactory.exchange(factory);
}
