#include "gui/panels/FlangerBassGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/ModulationPanelParts.h"

using namespace brv;

CBRVFlangerBassGUI::CBRVFlangerBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                       CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    AddSlideSwitch(*this, listener, PanelTag(6), 27, 402, 3);
    addSyncDivisionMenu(listener, PanelTag(7));
    addTapButton(listener, PanelTag(8));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVFlangerBassGUI)
