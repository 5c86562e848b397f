/*
 * Builds the bass tone control's panel from the tone controls shared with the guitar version,
 * which differs only in strip and position count.
 */
#include "gui/panels/ToneControlBassGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/AmpPanelParts.h"

CBRVToneControlBassGUI::CBRVToneControlBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                                   CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // One switch position per circuit, Classic to American Tube.
    brv::AddToneControls(this, listener, 403, 4);
    // Comes after the controls are added, so that they are there to initialise.
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVToneControlBassGUI)
