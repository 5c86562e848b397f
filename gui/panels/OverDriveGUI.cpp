/*
 * Leaves both the knob layout and the loading of values to the builder shared by the drive panels.
 */
#include "gui/panels/OverDriveGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/DrivePanelParts.h"

CBRVOverDriveGUI::CBRVOverDriveGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                   CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    brv::BuildDriveKnobRow(this, listener);
}

BRV_PANEL_CREATOR(CBRVOverDriveGUI)
