#include "gui/panels/AutoWahGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/ModulationPanelParts.h"

using namespace brv;

CBRVAutoWahGUI::CBRVAutoWahGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // Rate and depth sit raised between sensitivity and centre.
    AddKnob(*this, listener, PanelTag(3), 5, false);
    AddKnob(*this, listener, PanelTag(4), 6, false);
    AddSlideSwitch(*this, listener, PanelTag(6), 22, 400, 2);
    addSyncDivisionMenu(listener, PanelTag(7));
    addTapButton(listener, PanelTag(8));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVAutoWahGUI)
