#include "gui/panels/AmpPanelParts.h"

#include "gui/ControlTags.h"

namespace brv {

namespace {

enum {
    kFirstSmallKnobPlace = 1,
    kToneTypePlace = 30,
};

// The tone controls' knobs sit this much above the common row, to make room
// for the type switch under them.
constexpr CCoord kToneKnobRaise = 18;

} // namespace

CKnob* NewLargeKnob(const CBRVStompBoxGUIContainer* container, int32_t entry,
                    CControlListener* listener, int32_t tag)
{
    return new CKnob(container->placeControl(entry, 301, 1), listener, tag, container->getBitmap(301),
                     container->getBitmap(303), CPoint(0, 0), 0);
}

CKnob* NewSmallKnob(const CBRVStompBoxGUIContainer* container, int32_t entry,
                    CControlListener* listener, int32_t tag, CCoord raise)
{
    CRect place = container->placeControl(entry, 300, 1);
    place.offset(0, -raise);
    return new CKnob(place, listener, tag, container->getBitmap(300), container->getBitmap(302),
                     CPoint(0, 0), 0);
}

void AddToneControls(CBRVCtrlSetInterface* set, const CBRVStompBoxGUIContainer* container,
                     CControlListener* listener, int32_t switchBitmapId, int32_t positions)
{
    for (int32_t knob = 0; knob < 4; ++knob) {
        const int32_t tag = PanelTag(2 + knob);
        set->addControl(tag,
                        NewSmallKnob(container, kFirstSmallKnobPlace + knob, listener, tag, kToneKnobRaise));
    }
    set->addControl(PanelTag(6), NewSwitch<CHorizontalSwitch>(container, kToneTypePlace, switchBitmapId,
                                                               positions, listener, PanelTag(6)));
}

} // namespace brv
