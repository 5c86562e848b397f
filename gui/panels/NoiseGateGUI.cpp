/*
 * Replaces the common knobs with the gate's own and polls the gate on idle calls. The constructor
 * builds the controls and loads their values. Afterwards idleUpdate compares the learning flag
 * with the remembered one, so the end of a measurement is handled once, and sets the LED from the
 * gate's state on each call.
 */
#include "gui/panels/NoiseGateGUI.h"

#include "dsp/drive_eq_dynamics/NoiseGateDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {

enum {
    kThresholdPlace = 7,
    kReleasePlace = 9,
    kAttackPlace = 10,
    kLearnPlace = 37,
    kActivityLedPlace = 38,
};

constexpr int32_t kThresholdTag = PanelTag(2);
constexpr int32_t kAttackTag = PanelTag(3);
constexpr int32_t kReleaseTag = PanelTag(4);
constexpr int32_t kLearnTag = PanelTag(5);

} // namespace

CBRVNoiseGateGUI::CBRVNoiseGateGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                   CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // Starts as not learning, so the first idle call cannot mistake the initial state for a
    // finished measurement.
    lastLearning = false;
    // The common frame has its fourth knob on this tag; the LEARN button takes the tag over below.
    removeControl(kLearnTag);

    addControl(kThresholdTag, MakeLargeKnob(container, listener, kThresholdTag, kThresholdPlace));
    addControl(kAttackTag, MakeSmallKnob(container, listener, kAttackTag, kAttackPlace));
    addControl(kReleaseTag, MakeLargeKnob(container, listener, kReleaseTag, kReleasePlace));

    // Off and on images of the word LEARN.
    addControl(kLearnTag, new COnOffButton(container->placeControl(kLearnPlace, 115, 2), listener, kLearnTag,
                                           container->getBitmap(115), 0));

    // Taken after the other controls are in, so that the LED's tag lies above theirs and cannot
    // collide with a parameter's.
    ledTag = getMaxTag() + 1;
    const CRect place = container->placeControl(kActivityLedPlace, 200, 10);
    addControl(ledTag, MakeActivityLed(container, listener, ledTag, CPoint(place.left, place.top)));

    initControlsFromParameters();
}

void CBRVNoiseGateGUI::idleUpdate()
{
    auto* gate = dynamic_cast<CBRVNoiseGateDSP*>(algorithm);
    if (!gate)
        return;
    // Read once, so that the comparison and the remembered value agree even if the flag changes
    // during this call.
    const bool learning = gate->IsLearning;
    if (learning != lastLearning) {
        if (lastLearning) {
            // A measurement has just ended: the threshold holds what it found.
            const CParameter* threshold = gate->GetParameter(kThresholdTag);
            ShowOnDisplay(this, threshold->GetValueText(true, true));
            // The measurement ended in the gate and not by a click, so the button has to be
            // released and the knob moved from here.
            if (CControl* learn = getControl(kLearnTag))
                learn->setValue(0.f);
            if (CControl* knob = getControl(kThresholdTag))
                knob->setValue(float(threshold->GetNormalized()));
        }
        // Stored on both edges: the start must be remembered for the end to be noticed, and the
        // end must be stored or the result would be shown again on the next call.
        lastLearning = learning;
    }
    if (CControl* led = getControl(ledTag))
        led->setValue(gate->IsGateClosed ? kActivityLit : kActivityIdle);
}

BRV_PANEL_CREATOR(CBRVNoiseGateGUI)
