#pragma once
// The native window that shows a frame: a child of the host's window that
// displays regions of the frame's back buffer and hands the user's mouse and
// keys to the frame. The frame makes it through the factory when it is given
// a system window and deletes it with itself. Everything here runs on the
// user-interface thread.
#include "platform/vstgui/Geometry.h"

#include <cstdint>
#include <string>

class CDrawContext;
class CFrame;

// One input event as a window takes it from the system; the window hands it
// to the frame in pumpEvents, where the frame may open menus and change focus.
struct CWindowInput {
    enum Kind { kDown, kUp, kMoved, kWheel, kKey } kind = kDown;
    CPoint where;
    int32_t buttons = 0;   // buttons and modifiers
    float distance = 0;    // wheel notches, up positive
    int32_t key = 0;
    std::string text;      // UTF-8 of a character key

    void deliverTo(CFrame& frame) const;
};

class IPlatformWindow {
public:
    virtual ~IPlatformWindow() = default;
    // Shows that region (panel pixels) of the buffer.
    virtual void present(const CDrawContext& buffer, const CRect& region) = 0;
    // Delivers the input that is waiting to the frame, without waiting for
    // more; false once the window is gone (its parent was destroyed).
    virtual bool pumpEvents(CFrame& frame) = 0;
    // Takes the keyboard to this window (true), or hands it back (false).
    virtual void setKeyboardFocus(bool wanted) = 0;
    // The native window (an X11 window id as a pointer-sized integer).
    virtual void* getNativeHandle() const = 0;
};

typedef IPlatformWindow* (*PlatformWindowFactory)(void* parent, const CRect& size);

// A window of the size at (0, 0) in parent, made by the installed factory;
// null where none can be made (no display, a parent that is not a window, a
// build without a native window).
IPlatformWindow* CreatePlatformWindow(void* parent, const CRect& size);
// Installs a factory (tests install the offscreen window); null puts the
// platform's own back. Returns the one it replaces.
PlatformWindowFactory SetPlatformWindowFactory(PlatformWindowFactory factory);
// The platform's own factory: XCB on Linux, none elsewhere.
IPlatformWindow* CreateNativeWindow(void* parent, const CRect& size);
