/*
 * Builds the compressor's panel and keeps an activity LED in step with the algorithm. The
 * constructor sets the LED's starting state, which each idle pass hands to FollowActivity with the
 * threshold flag. Ratio changes go to the display through updateInfoText.
 */
#include "gui/panels/CompressorGUI.h"

#include "dsp/drive_eq_dynamics/CompressorDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/DynamicsControls.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {

enum {
    kCommonLedPlace = 14,
    kRaisedLeftPlace = 5,
    kRaisedRightPlace = 6,
    kSwitchPlace = 22,
    kActivityLedPlace = 38,
};

constexpr int32_t kRatioTag = PanelTag(5);

} // namespace

CBRVCompressorGUI::CBRVCompressorGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                     CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(PanelTag(3), MakeSmallKnob(container, listener, PanelTag(3), kRaisedLeftPlace));
    addControl(PanelTag(4), MakeSmallKnob(container, listener, PanelTag(4), kRaisedRightPlace));
    addControl(PanelTag(6), MakeSlideSwitch(container, listener, PanelTag(6), kSwitchPlace, 400, 2));

    // In the common LED's column, between the two raised knobs.
    ledTag = getMaxTag() + 1;
    const CLayoutGrid* grid = container->layoutGrid;
    // The column comes from one layout place and the row, 12 pixels lower, from another.
    CPoint where(grid->getLayoutRect(kCommonLedPlace).left, grid->getLayoutRect(kActivityLedPlace).top + 12);
    CMovieBitmap* led = MakeActivityLed(container, listener, ledTag, where);
    ledValue = kActivityIdle;
    addControl(ledTag, led);

    lastActivity = false;
    initControlsFromParameters();
}

void CBRVCompressorGUI::idleUpdate()
{
    // Any other algorithm, or null, fails the cast and leaves the LED as it is.
    auto* compressor = dynamic_cast<CBRVCompressorDSP*>(algorithm);
    if (!compressor)
        return;
    FollowActivity(this, ledTag, compressor->IsAboveThreshold, lastActivity, ledValue);
}

void CBRVCompressorGUI::updateInfoText(int32_t index, float /*value*/)
{
    const CParameter* ratio = ChangedParameter(algorithm, index, kRatioTag);
    if (!ratio)
        return;
    // The stored value, not the argument: the text follows what the
    // algorithm holds.
    const float v = float(ratio->GetValue());
    // Both sides are narrowed to float alike, so a ratio stored at its maximum makes the flag
    // false, and a lower one such as 4 of 20 makes it true.
    const float maximum = float(ratio->maximum);
    ShowOnDisplay(this, RatioText(ratio->GetName(), v, v < maximum));
}

BRV_PANEL_CREATOR(CBRVCompressorGUI)
