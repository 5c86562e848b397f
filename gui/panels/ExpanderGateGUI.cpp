/*
 * Adds an activity LED to the common frame and keeps it and the ratio text in step with the
 * expander. The constructor finds the expander behind the algorithm pointer once; idle calls then
 * pass its flag to FollowActivity, while parameter changes rewrite the display.
 */
#include "gui/panels/ExpanderGateGUI.h"

#include "dsp/drive_eq_dynamics/ExpanderGateDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/DynamicsControls.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {

constexpr int32_t kActivityLedPlace = 38;
constexpr int32_t kRatioTag = PanelTag(5);

} // namespace

CBRVExpanderGateGUI::CBRVExpanderGateGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                         CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId),
      expander(dynamic_cast<CBRVExpanderGateDSP*>(algorithm))
{
    ledTag = getMaxTag() + 1;
    // The remembered flag and ledValue both start idle, as MakeActivityLed leaves the lamp, so the
    // first active flag counts as a change.
    lastActivity = false;
    const CRect place = container->placeControl(kActivityLedPlace, 200, 10);
    CMovieBitmap* led = MakeActivityLed(container, listener, ledTag, CPoint(place.left, place.top));
    ledValue = kActivityIdle;
    addControl(ledTag, led);
    initControlsFromParameters();
}

void CBRVExpanderGateGUI::idleUpdate()
{
    if (expander)
        FollowActivity(this, ledTag, expander->IsBelowThreshold, lastActivity, ledValue);
}

void CBRVExpanderGateGUI::updateInfoText(int32_t index, float /*value*/)
{
    const CParameter* ratio = ChangedParameter(algorithm, index, kRatioTag);
    if (!ratio)
        return;
    // The ratio parameter runs from 1:1 at 0 to a closed gate at its
    // maximum: 1 / (1 - V / M) : 1, computed in single precision.
    const float v = float(ratio->GetValue());
    const float maximum = float(ratio->maximum);
    const float x = 1.f - v / maximum;
    // Ratios of maximum : 1 and beyond read as Inf, which also keeps the division away from zero.
    // With M = 20, V = 10 gives x = 0.5 and the text 2.00 : 1, while V = 19.5 gives 0.025, below
    // 0.05, and so Inf.
    const bool finite = x > 1.f / maximum;
    ShowOnDisplay(this, RatioText(ratio->GetName(), finite ? 1.f / x : 0.f, finite));
}

BRV_PANEL_CREATOR(CBRVExpanderGateGUI)
