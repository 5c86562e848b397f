#include "gui/panels/OctaverGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {

enum {
    kCleanKnobPlace = 7,
    kLowerKnobPlace = 2,
    kUpperKnobPlace = 3,
};

} // namespace

CBRVOctaverGUI::CBRVOctaverGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    removeControl(PanelTag(5));
    addControl(PanelTag(2), MakeLargeKnob(container, listener, PanelTag(2), kCleanKnobPlace));
    // The small knobs sit a pixel higher than the common row, spread to fill
    // the room beside the large knob.
    addControl(PanelTag(3),
               MakeSmallKnob(container, listener, PanelTag(3), kLowerKnobPlace, 25, -1));
    addControl(PanelTag(4),
               MakeSmallKnob(container, listener, PanelTag(4), kUpperKnobPlace, 33, -1));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVOctaverGUI)
