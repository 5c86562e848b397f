/*
 * Extends the common frame with the slide on tag 6, which moves the note-value menu and tap button
 * to tags 7 and 8. Values are loaded once all of them exist.
 */
#include "gui/panels/FlangerBassGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

CBRVFlangerBassGUI::CBRVFlangerBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                       CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(PanelTag(6), MakeSlideSwitch(container, listener, PanelTag(6), 27, 402, 3));
    addSyncDivisionMenu(listener, PanelTag(7));
    addTapButton(listener, PanelTag(8));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVFlangerBassGUI)
