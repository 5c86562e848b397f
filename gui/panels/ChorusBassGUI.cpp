/*
 * Extends the common set with a slide, a tap switch and a note-value menu, then initialises the
 * controls from the parameters.
 */
#include "gui/panels/ChorusBassGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

CBRVChorusBassGUI::CBRVChorusBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                     CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(PanelTag(6), MakeSlideSwitch(container, listener, PanelTag(6), 27, 402, 3));
    // Tap and menu use tags 8 and 7 because the slide occupies 6.
    addTapButton(listener, PanelTag(8));
    addSyncDivisionMenu(listener, PanelTag(7));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVChorusBassGUI)
