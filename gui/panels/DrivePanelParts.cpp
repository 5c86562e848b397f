#include "gui/panels/DrivePanelParts.h"

#include "gui/ControlTags.h"

namespace brv {

namespace {

// Layout entries of the large-knob row.
enum {
    kLeftLargeKnobPlace = 7,
    kRightLargeKnobPlace = 9,
    kMiddleSmallKnobPlace = 10,
};

} // namespace

CKnob* NewPanelKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                    int32_t tag, int32_t entry, bool large, const CPoint& shift)
{
    const int32_t body = large ? 301 : 300;
    const int32_t handle = large ? 303 : 302;
    CRect rect = container->placeControl(entry, body, 1);
    rect.offset(shift.x, shift.y);
    return new CKnob(rect, listener, tag, container->getBitmap(body), container->getBitmap(handle),
                     CPoint(0, 0), 0);
}

void BuildDriveKnobRow(CBRVStompBoxCtrlBaseSet* set, CControlListener* listener)
{
    const CBRVStompBoxGUIContainer* container = set->getContainer();
    set->removeControl(PanelTag(5));
    set->addControl(PanelTag(2), NewPanelKnob(container, listener, PanelTag(2), kLeftLargeKnobPlace, true));
    set->addControl(PanelTag(3), NewPanelKnob(container, listener, PanelTag(3), kMiddleSmallKnobPlace, false));
    set->addControl(PanelTag(4), NewPanelKnob(container, listener, PanelTag(4), kRightLargeKnobPlace, true));
    set->initControlsFromParameters();
}

} // namespace brv
