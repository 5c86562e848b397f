/*
 * Builds the pedal wah's panel by laying the shared drive knob row over the common frame, adding
 * no state or callbacks.
 */
#include "gui/panels/PedalWahGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/DrivePanelParts.h"

CBRVPedalWahGUI::CBRVPedalWahGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                 CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    brv::BuildDriveKnobRow(this, listener);
}

BRV_PANEL_CREATOR(CBRVPedalWahGUI)
