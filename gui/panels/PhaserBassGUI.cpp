/*
 * Extends the common frame with a slide, a note-value menu and a tap button, then initialises the
 * controls from the parameters. The slide takes tag 6, so menu and button sit one tag higher than
 * on the plain phaser.
 */
#include "gui/panels/PhaserBassGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

CBRVPhaserBassGUI::CBRVPhaserBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                     CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(PanelTag(6), MakeSlideSwitch(container, listener, PanelTag(6), 28, 403, 4));
    addSyncDivisionMenu(listener, PanelTag(7));
    addTapButton(listener, PanelTag(8));
    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVPhaserBassGUI)
