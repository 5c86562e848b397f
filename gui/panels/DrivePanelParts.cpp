/*
 * Turns the common frame's four knobs into a large, small, large row, building each knob through
 * the panel parts and storing it under its parameter's tag.
 */
#include "gui/panels/DrivePanelParts.h"

#include "gui/ControlTags.h"
#include "gui/panels/PanelParts.h"

namespace brv {

namespace {

// Layout entries of the large-knob row.
enum {
    kLeftLargeKnobPlace = 7,
    kRightLargeKnobPlace = 9,
    kMiddleSmallKnobPlace = 10,
};

} // namespace

void BuildDriveKnobRow(CBRVStompBoxCtrlBaseSet* set, CControlListener* listener)
{
    const CBRVStompBoxGUIContainer* container = set->getContainer();
    set->removeControl(PanelTag(5));
    set->addControl(PanelTag(2), MakeLargeKnob(container, listener, PanelTag(2), kLeftLargeKnobPlace));
    set->addControl(PanelTag(3), MakeSmallKnob(container, listener, PanelTag(3), kMiddleSmallKnobPlace));
    set->addControl(PanelTag(4), MakeLargeKnob(container, listener, PanelTag(4), kRightLargeKnobPlace));
    // Comes last so that the three replacement knobs take their parameters' values too.
    set->initControlsFromParameters();
}

} // namespace brv
