/*
 * Reshapes the common frame through the shared drive-row builder, so a change to that row reaches
 * this panel and the other drive panels alike.
 */
#include "gui/panels/HiGainPreampGuitarGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/DrivePanelParts.h"

CBRVHiGainPreampGuitarGUI::CBRVHiGainPreampGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                                     CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    brv::BuildDriveKnobRow(this, listener);
}

BRV_PANEL_CREATOR(CBRVHiGainPreampGuitarGUI)
