/*
 * Adds the note-value menu and the tap button to the untouched common frame, then loads the
 * parameter values into the complete set of controls.
 */
#include "gui/panels/FlangerGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"

using namespace brv;

CBRVFlangerGUI::CBRVFlangerGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addSyncDivisionMenu(listener, PanelTag(6));
    addTapButton(listener, PanelTag(7));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVFlangerGUI)
