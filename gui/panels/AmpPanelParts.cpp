#include "gui/panels/AmpPanelParts.h"

#include "gui/ControlTags.h"
#include "gui/panels/DynamicsControls.h"
#include "gui/panels/ModulationPanelParts.h"

namespace brv {

namespace {

enum {
    kFirstToneKnobPlace = 1,
    kToneTypePlace = 30,
};

// The tone controls' knobs sit this much above the common row, to make room
// for the type switch under them.
constexpr CCoord kToneKnobRaise = 18;

} // namespace

CVerticalSwitch* MakeLever(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                           int32_t tag, int32_t entry, int32_t bitmapId, int32_t positions)
{
    CBitmap* strip = container->getBitmap(bitmapId);
    return new CVerticalSwitch(container->placeControl(entry, bitmapId, positions), listener, tag, positions,
                               strip ? strip->getHeight() / positions : 0, positions, strip, CPoint(0, 0));
}

void AddToneControls(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t switchBitmapId,
                     int32_t positions)
{
    for (int32_t knob = 0; knob < 4; ++knob) {
        const int32_t tag = PanelTag(2 + knob);
        set.addControl(tag, MakeSmallKnob(set.getContainer(), listener, tag, kFirstToneKnobPlace + knob, 0,
                                          -kToneKnobRaise));
    }
    AddSlideSwitch(set, listener, PanelTag(6), kToneTypePlace, switchBitmapId, positions);
}

} // namespace brv
