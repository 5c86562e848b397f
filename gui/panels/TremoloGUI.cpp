/*
 * Rearranges the common frame into two large knobs with a wave-shape selector between them, and
 * adds a tap button and a note-value menu. Only the selector needs handling after construction:
 * onControlChanged snaps its travel to a step.
 */
#include "gui/panels/TremoloGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {
constexpr int32_t kWaveShapeTag = PanelTag(3);
// Used for both the strip's images and the snap positions, which have to agree.
constexpr int32_t kWaveShapes = 5;
} // namespace

CBRVTremoloGUI::CBRVTremoloGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // The fourth knob's tag is the note-value menu's.
    removeControl(PanelTag(5));
    addControl(PanelTag(2), MakeLargeKnob(container, listener, PanelTag(2), 7));
    addTapButton(listener, PanelTag(6));
    addSyncDivisionMenu(listener, PanelTag(5));
    addControl(kWaveShapeTag, MakeSelector(container, listener, kWaveShapeTag, 10, 320, kWaveShapes, 45));
    addControl(PanelTag(4), MakeLargeKnob(container, listener, PanelTag(4), 9));
    initControlsFromParameters();
}

void CBRVTremoloGUI::onControlChanged(CControl* control)
{
    // Five positions give k / 4, so the second shape becomes 0.25.
    if (control->getTag() == kWaveShapeTag)
        SnapSelector(control, kWaveShapes, 0.f);
}

BRV_PANEL_CREATOR(CBRVTremoloGUI)
