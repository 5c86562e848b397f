/*
 * Builds the auto pan's controls on top of the common set, and passes later changes of the
 * selector through SnapSelector to hold it on whole shapes.
 */
#include "gui/panels/AutoPanGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {
constexpr int32_t kWaveShapeTag = PanelTag(2);
constexpr int32_t kWaveShapes = 5;
} // namespace

CBRVAutoPanGUI::CBRVAutoPanGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addTapButton(listener, PanelTag(7));
    addSyncDivisionMenu(listener, PanelTag(6));
    container->loadBitmap(320);
    addControl(kWaveShapeTag, MakeSelector(container, listener, kWaveShapeTag, 1, 320, kWaveShapes, 45));
    initControlsFromParameters();
}

// Changes under other tags pass through untouched. The count must match the one the selector was
// built with.
void CBRVAutoPanGUI::onControlChanged(CControl* control)
{
    if (control->getTag() == kWaveShapeTag)
        SnapSelector(control, kWaveShapes, 0.f);
}

BRV_PANEL_CREATOR(CBRVAutoPanGUI)
