#pragma once
// The controls the pedal panels put on top of the common frame, made one way
// for every panel, and the display line they write. User-interface thread only.
#include "core/Parameter.h"
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>
#include <string>

namespace brv {

// Images of the LED strip (bitmap 200) that a pedal lights while it acts on
// the signal: dark amber while idle, lit amber while acting.
constexpr float kActivityIdle = 2.f / 9;
constexpr float kActivityLit = 1.f / 3;


// A 45 x 45 knob (body 300, handle 302) at a layout entry, moved by (dx, dy).
CKnob* MakeSmallKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                     int32_t tag, int32_t entry, CCoord dx = 0, CCoord dy = 0);
// A 63 x 63 knob (body 301, handle 303) at a layout entry, moved by (dx, dy).
CKnob* MakeLargeKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                     int32_t tag, int32_t entry, CCoord dx = 0, CCoord dy = 0);
// A rotary selector drawn as one of `frames` images of a vertical strip, each
// `frameHeight` high.
CAnimKnob* MakeSelector(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                        int32_t tag, int32_t entry, int32_t bitmapId, int32_t frames, CCoord frameHeight);
// A horizontal slide with one position per image of its strip, moved right
// by `dx`.
CHorizontalSwitch* MakeSlideSwitch(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                                   int32_t tag, int32_t entry, int32_t bitmapId, int32_t positions,
                                   CCoord dx = 0);
// A lever of `positions` positions, top to bottom, on a strip of as many
// images.
CVerticalSwitch* MakeLever(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                           int32_t tag, int32_t entry, int32_t bitmapId, int32_t positions);
// One of the ten LED images of bitmap 200, its top-left corner at `where`,
// showing the idle image. It only displays.
CMovieBitmap* MakeActivityLed(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                              int32_t tag, const CPoint& where);

// Moves a selector of `positions` positions onto one of them: the lower third
// of the travel gives the first, the upper third the last, the middle third
// steps through them. The value becomes (k + nudge) / (positions - 1); a
// small nudge keeps a list parameter from truncating to the entry below.
void SnapSelector(CControl* selector, int32_t positions, float nudge);

// The parameter of `tag` when a change of `index` is one of it and there is
// an algorithm; null otherwise.
CParameter* ChangedParameter(const CBRVDSPAlgInterface* algorithm, int32_t index, int32_t tag);

// `v` with `decimals` fixed digits and a dot under any locale; empty if it
// does not fit.
std::string FixedText(double v, int decimals);

// The panel's display line.
void ShowOnDisplay(CBRVCtrlSetInterface* set, const std::string& text);

} // namespace brv
