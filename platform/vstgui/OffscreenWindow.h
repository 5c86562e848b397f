#pragma once
// A window without a screen, for tests: it keeps its own copy of what the
// frame presented and replays queued mouse and keys through pumpEvents, the
// path a native window's input takes. Install it with
// SetPlatformWindowFactory(OffscreenWindow::create).
#include "platform/vstgui/PlatformWindow.h"
#include "platform/vstgui/View.h"

#include <deque>
#include <string>
#include <vector>

class OffscreenWindow : public IPlatformWindow {
public:
    OffscreenWindow(void* parent, const CRect& size);
    static IPlatformWindow* create(void* parent, const CRect& size);

    void present(const CDrawContext& buffer, const CRect& region) override;
    bool pumpEvents(CFrame& frame) override;
    void setKeyboardFocus(bool wanted) override { keyboardFocus = wanted; }
    void* getNativeHandle() const override { return const_cast<OffscreenWindow*>(this); }

    void* getParent() const { return parent; }
    // What the window shows: black until presented.
    const CDrawContext& getShown() const { return shown; }
    // Every region presented, in order; cleared by the caller at will.
    std::vector<CRect> presented;
    bool hasKeyboardFocus() const { return keyboardFocus; }

    // Input for the next pump, in order.
    void queueMouseDown(CCoord x, CCoord y, int32_t buttons = kLButton);
    void queueMouseMoved(CCoord x, CCoord y, int32_t buttons = kLButton);
    void queueMouseUp(CCoord x, CCoord y, int32_t buttons = kLButton);
    void queueClick(CCoord x, CCoord y, int32_t buttons = kLButton);
    void queueWheel(CCoord x, CCoord y, float distance, int32_t buttons = 0);
    void queueKey(int32_t key, const char* utf8 = nullptr);
    // Types text one character (UTF-8 sequence) at a time.
    void queueText(const char* utf8);
    // The parent went away: the next pump reports the window gone.
    void destroy() { gone = true; }

private:
    void* parent;
    CDrawContext shown;
    std::deque<CWindowInput> events;
    bool keyboardFocus = false;
    bool gone = false;
};
