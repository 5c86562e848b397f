/*
 * Makes windows through an installed factory or else natively, and turns stored input into the
 * matching call on a frame.
 */
#include "platform/vstgui/PlatformWindow.h"

#include "platform/vstgui/View.h"

#include <atomic>

namespace {

// Editors of several plug-in instances may open on different threads.
std::atomic<PlatformWindowFactory> gFactory{nullptr};

} // namespace

IPlatformWindow* CreatePlatformWindow(void* parent, const CRect& size)
{
    // Loaded once, so the test and the call see the same factory even if another thread swaps it.
    PlatformWindowFactory factory = gFactory.load();
    return factory ? factory(parent, size) : CreateNativeWindow(parent, size);
}

PlatformWindowFactory SetPlatformWindowFactory(PlatformWindowFactory factory)
{
    // Returns the previous factory so the caller can restore it; null selects native windows.
    return gFactory.exchange(factory);
}

void CWindowInput::deliverTo(CFrame& frame) const
{
    CPoint at = where;
    const CButtonState state(buttons);
    switch (kind) {
    case kDown: frame.onMouseDown(at, state); break;
    case kUp: frame.onMouseUp(at, state); break;
    case kMoved: frame.onMouseMoved(at, state); break;
    case kWheel: frame.onWheel(at, distance, state); break;
    case kKey: frame.onKeyDown(key, key == kKeyCharacter ? text.c_str() : nullptr); break;
    }
}
