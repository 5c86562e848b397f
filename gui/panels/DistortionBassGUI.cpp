/*
 * Keeps the base class's frame and leaves the knobs to the shared drive-row builder, which also
 * loads their values.
 */
#include "gui/panels/DistortionBassGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/DrivePanelParts.h"

CBRVDistortionBassGUI::CBRVDistortionBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                             CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    brv::BuildDriveKnobRow(this, listener);
}

BRV_PANEL_CREATOR(CBRVDistortionBassGUI)
