#pragma once
// Controls that the modulation and delay panels put on top of the common
// frame, and the snapping of their rotary selectors. User-interface thread.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

namespace brv {

// A knob on `tag` at layout entry `entry`: the common frame's small knob, or
// the large one. Replaces a control the tag had.
void AddKnob(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t tag, int32_t entry,
             bool large);
// A knob drawn as one of `frames` images of a vertical strip, each
// `frameHeight` high.
void AddSelector(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t tag,
                 int32_t entry, int32_t bitmapId, int32_t frames, CCoord frameHeight);
// A horizontal slide with one position per image of its strip.
void AddSlideSwitch(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t tag,
                    int32_t entry, int32_t bitmapId, int32_t frames);

// Moves a selector of `positions` positions onto one of them: the lower third
// of the travel gives the first, the upper third the last, the middle third
// steps through them. The value becomes (k + nudge) / (positions - 1); a
// small nudge keeps a list parameter from truncating to the entry below.
void SnapSelector(CControl* selector, int32_t positions, float nudge);

} // namespace brv
