/*
 * Hands the panel's layout to the shared BuildDriveKnobRow once the base set is constructed, so a
 * change to that row reaches this panel too.
 */
#include "gui/panels/BluesDriveGuitarGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/DrivePanelParts.h"

CBRVBluesDriveGuitarGUI::CBRVBluesDriveGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                                 CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    brv::BuildDriveKnobRow(this, listener);
}

BRV_PANEL_CREATOR(CBRVBluesDriveGuitarGUI)
