/*
 * Builds the guitar tone control's panel from the tone controls shared with the bass version,
 * using a strip with one more position.
 */
#include "gui/panels/ToneControlGuitarGUI.h"

#include "gui/PanelFactory.h"
#include "gui/panels/AmpPanelParts.h"

CBRVToneControlGuitarGUI::CBRVToneControlGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                                   CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // One switch position per circuit, American Clean to American Higain.
    brv::AddToneControls(this, listener, 404, 5);
    // Comes after the controls are added, so that they are there to initialise.
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVToneControlGuitarGUI)
