/*
 * Lays out the auto wah's panel by adding its own knobs, slide, menu and tap switch to the common
 * set, then initialises the controls from the parameters.
 */
#include "gui/panels/AutoWahGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

CBRVAutoWahGUI::CBRVAutoWahGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // Rate and depth sit raised between sensitivity and centre.
    addControl(PanelTag(3), MakeSmallKnob(container, listener, PanelTag(3), 5));
    addControl(PanelTag(4), MakeSmallKnob(container, listener, PanelTag(4), 6));
    addControl(PanelTag(6), MakeSlideSwitch(container, listener, PanelTag(6), 22, 400, 2));
    // The mode slide holds tag 6, so menu and tap sit one tag higher than on the auto pan.
    addSyncDivisionMenu(listener, PanelTag(7));
    addTapButton(listener, PanelTag(8));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVAutoWahGUI)
