/*
 * Takes the common frame and has the shared drive-row builder swap its knobs; nothing here is
 * particular to the bass version.
 */
#include "gui/panels/OverDriveBassGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/DrivePanelParts.h"

CBRVOverDriveBassGUI::CBRVOverDriveBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                           CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    brv::BuildDriveKnobRow(this, listener);
}

BRV_PANEL_CREATOR(CBRVOverDriveBassGUI)
