#pragma once
// What the cabinet, amp and tone panels add to the knobs and slide switches
// the other panels share: the vertical levers, and the tone controls' row of
// knobs over their circuit-type switch. User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

namespace brv {

// A lever of `positions` positions, top to bottom, on a strip of as many
// images, at a layout entry.
CVerticalSwitch* MakeLever(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                           int32_t tag, int32_t entry, int32_t bitmapId, int32_t positions);

// Both tone controls: "Volume", "Bass", "Mid" and "Treble" on small knobs
// raised over the circuit-type switch, which has one position per circuit.
void AddToneControls(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t switchBitmapId,
                     int32_t positions);

} // namespace brv
