/*
 * Adds a tap switch and a note-value menu to the common set, then initialises the controls from
 * the parameters; the knobs come from the base class.
 */
#include "gui/panels/ChorusGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"

using namespace brv;

CBRVChorusGUI::CBRVChorusGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                             CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addTapButton(listener, PanelTag(7));
    addSyncDivisionMenu(listener, PanelTag(6));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVChorusGUI)
