#include "gui/panels/BassPreampGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/AmpPanelParts.h"

using namespace brv;

namespace {

enum {
    kGainPlace = 7,
    kUltraLowPlace = 25,   // "Ultra High" at the next entry
    kOutputPlace = 9,
};

} // namespace

CBRVBassPreampGUI::CBRVBassPreampGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                     CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(PanelTag(2), NewLargeKnob(container, kGainPlace, listener, PanelTag(2)));
    // The levers' first position is "On", the lists' first entry.
    for (int32_t lever : {0, 1}) {
        const int32_t tag = PanelTag(3 + lever);
        addControl(tag, NewSwitch<CVerticalSwitch>(container, kUltraLowPlace + lever, 401, 2, listener, tag));
    }
    addControl(PanelTag(5), NewLargeKnob(container, kOutputPlace, listener, PanelTag(5)));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVBassPreampGUI)
