#include "gui/panels/PhaserGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"

using namespace brv;

CBRVPhaserGUI::CBRVPhaserGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                             CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addSyncDivisionMenu(listener, PanelTag(6));
    addTapButton(listener, PanelTag(7));
    // Initialised like every panel, so that a double click returns a knob to
    // its parameter's default rather than to the middle.
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVPhaserGUI)
