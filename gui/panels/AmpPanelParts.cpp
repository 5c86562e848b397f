#include "gui/panels/AmpPanelParts.h"

#include "gui/ControlTags.h"
#include "gui/panels/PanelParts.h"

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

void AddToneControls(CBRVStompBoxCtrlBaseSet* set, CControlListener* listener, int32_t switchBitmapId,
                     int32_t positions)
{
    const CBRVStompBoxGUIContainer* container = set->getContainer();
    for (int32_t knob = 0; knob < 4; ++knob) {
        const int32_t tag = PanelTag(2 + knob);
        set->addControl(tag, MakeSmallKnob(container, listener, tag, kFirstToneKnobPlace + knob, 0,
                                           -kToneKnobRaise));
    }
    set->addControl(PanelTag(6), MakeSlideSwitch(container, listener, PanelTag(6), kToneTypePlace,
                                                 switchBitmapId, positions));
}

} // namespace brv
