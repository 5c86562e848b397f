#pragma once
// Controls the cabinet, amp and tone panels build alike: knobs on the two
// knob bitmaps, switches on a strip with one image per position, and the
// tone controls' row of knobs over their circuit-type switch.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

namespace brv {

// A 63 x 63 knob (body 301, handle 303) at a layout entry.
CKnob* NewLargeKnob(const CBRVStompBoxGUIContainer* container, int32_t entry,
                    CControlListener* listener, int32_t tag);
// A 45 x 45 knob (body 300, handle 302) at a layout entry, `raise` pixels
// above it.
CKnob* NewSmallKnob(const CBRVStompBoxGUIContainer* container, int32_t entry,
                    CControlListener* listener, int32_t tag, CCoord raise = 0);
// A switch of `positions` positions on a strip of as many images, at a
// layout entry; Switch is CHorizontalSwitch or CVerticalSwitch.
template <class Switch>
Switch* NewSwitch(const CBRVStompBoxGUIContainer* container, int32_t entry, int32_t bitmapId,
                  int32_t positions, CControlListener* listener, int32_t tag)
{
    CBitmap* strip = container->getBitmap(bitmapId);
    const CCoord imageHeight = strip ? strip->getHeight() / positions : 0;
    return new Switch(container->placeControl(entry, bitmapId, positions), listener, tag, positions,
                      imageHeight, positions, strip, CPoint(0, 0));
}

// Both tone controls: "Volume", "Bass", "Mid" and "Treble" on small knobs
// raised over the circuit-type switch, which has one position per circuit.
void AddToneControls(CBRVCtrlSetInterface* set, const CBRVStompBoxGUIContainer* container,
                     CControlListener* listener, int32_t switchBitmapId, int32_t positions);

} // namespace brv
