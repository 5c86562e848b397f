#pragma once
// What the dynamics and level panels build from: their knobs, the slide
// switch, the activity LED and the ratio line of the display. User-interface
// thread only.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>
#include <string>

namespace brv {

// Images of the LED strip that the dynamics pedals show: dark amber while
// idle, lit amber while acting on the signal.
constexpr float kActivityIdle = 2.f / 9;
constexpr float kActivityLit = 1.f / 3;

// Where a control goes: at a layout entry, moved by (dx, dy), as large as one
// of the bitmap's images.
CRect PlaceAt(const CBRVStompBoxGUIContainer* container, int32_t entry, int32_t bitmapId,
              int frames, CCoord dx = 0, CCoord dy = 0);

// A 45 x 45 knob (body 300, handle 302) at a layout entry.
CKnob* MakeSmallKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                     int32_t tag, int32_t entry, CCoord dx = 0, CCoord dy = 0);
// A 63 x 63 knob (body 301, handle 303).
CKnob* MakeLargeKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                     int32_t tag, int32_t entry);
// The two-position slide switch of bitmap 400.
CHorizontalSwitch* MakeSlideSwitch(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                                   int32_t tag, int32_t entry, CCoord dx = 0);
// One of the ten LED images of bitmap 200, its top-left corner at `where`,
// showing the idle image. It only displays.
CMovieBitmap* MakeActivityLed(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                              int32_t tag, const CPoint& where);

// The LED follows the pedal's activity flag, touched only when the flag
// changed since the last call.
void FollowActivity(CBRVCtrlSetInterface* set, int32_t ledTag, bool active, bool& lastActivity,
                    float& ledValue);

// " Ratio: 8.00 : 1" for a finite ratio, " Ratio: Inf : 1 " otherwise. The
// number keeps its dot under any locale.
std::string RatioText(const std::string& name, float ratio, bool finite);

// The panel's display line.
void ShowOnDisplay(CBRVCtrlSetInterface* set, const std::string& text);

} // namespace brv
