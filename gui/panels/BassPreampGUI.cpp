/*
 * Builds the bass preamp's panel from two large knobs and two levers, with tags running from left
 * to right in step with the layout.
 */
#include "gui/panels/BassPreampGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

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
    addControl(PanelTag(2), MakeLargeKnob(container, listener, PanelTag(2), kGainPlace));
    // The levers' first position is "On", the lists' first entry.
    for (int32_t lever : {0, 1}) {
        // One index drives both tag and place: lever 0 is tag 3 at place 25, lever 1 is tag 4 at
        // place 26.
        const int32_t tag = PanelTag(3 + lever);
        addControl(tag, MakeLever(container, listener, tag, kUltraLowPlace + lever, 401, 2));
    }
    addControl(PanelTag(5), MakeLargeKnob(container, listener, PanelTag(5), kOutputPlace));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVBassPreampGUI)
